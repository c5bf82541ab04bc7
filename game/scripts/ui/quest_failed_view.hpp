#pragma once
// `ui.quest_failed_view`: the notice that a quest has expired, in its first form until the
// quests subsystem brings the full one: a modal with the title "KEY_QUEST_FAILED_MODAL_TITILE",
// the quest giver's picture (the "modal" quest character of `ui::config()`) and name, and a
// close button. The close button and Back end it with RESULT_CANCEL, its only result; `show` shows
// it as a dialog, so it is closed and then the handler hears the result, once (not after the
// full reset). The opening is recorded (`record_opened`) as "ui.quest_failed_view".

#include <functional>
#include <memory>

#include "game/scripts/ui/core/dialog.hpp"
#include "native/core/quests.hpp"

namespace ui {

enum class quest_failed_view_result { RESULT_CANCEL = 0 };

class quest_failed_view : public core::dialog<quest_failed_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.quest_failed_view";

    using result_code = quest_failed_view_result;
    using enum result_code;
    static constexpr std::string_view title_key = "KEY_QUEST_FAILED_MODAL_TITILE";

    static std::shared_ptr<quest_failed_view> show(velmora2::quests::QuestPtr quest,
                                                   core::result_handler<quest_failed_view> handler = {});

    engine::widget_ptr build_ui(velmora2::quests::QuestPtr quest);
    void back() override { done(RESULT_CANCEL); }

    velmora2::quests::QuestPtr quest;
};

}  // namespace ui
