#pragma once
// `ui.quest_failed_view`: the notice that a quest has expired, in its first form until the
// quests subsystem brings the full one: a modal with the title "KEY_QUEST_FAILED_MODAL_TITILE",
// the quest giver's picture (the "modal" quest character of `ui::config()`) and name, and a
// close button. The close button and Back finish it; `show` closes it as a modal view when it
// finishes and then runs the handler, once. The opening is recorded
// (`record_opened`) as "ui.quest_failed_view".

#include <functional>
#include <memory>

#include "game/scripts/ui/core/view.hpp"
#include "native/core/quests.hpp"

namespace ui {

class quest_failed_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.quest_failed_view";
    static constexpr std::string_view title_key = "KEY_QUEST_FAILED_MODAL_TITILE";

    static std::shared_ptr<quest_failed_view> show(velmora2::quests::QuestPtr quest, std::function<void()> handler = {});

    engine::widget_ptr build_ui(velmora2::quests::QuestPtr quest);
    void back() override { finalize(); }

    velmora2::quests::QuestPtr quest;
};

}  // namespace ui
