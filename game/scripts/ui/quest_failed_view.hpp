#pragma once
// `ui.quest_failed_view`: the notice that a timed quest ran out before it was completed ("Job
// Expired!", "KEY_QUEST_FAILED_MODAL_TITILE"): the quest giver's picture (the "modal" quest
// character of `ui::config()` for the story's character id; an unknown one takes the default
// picture) above the frame with the giver's name and the story's failed text (mark-up allowed).
//
// The close button and Back end it with RESULT_CANCEL, its only result; `show` shows it as a
// dialog, so it is closed first and then the handler hears it, once (not after the full
// reset). The opening is recorded (`record_opened`) as "ui.quest_failed_view". A quest without
// a story (or no quest) shows the default picture and empty texts.

#include <functional>
#include <memory>

#include "game/scripts/ui/advisor_dialog.hpp"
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
    // The share of the screen height the failed text takes.
    static constexpr double text_height = 0.15;

    static std::shared_ptr<quest_failed_view> show(velmora2::quests::QuestPtr quest,
                                                   core::result_handler<quest_failed_view> handler = {});

    engine::widget_ptr build_ui(velmora2::quests::QuestPtr quest);
    void back() override { done(RESULT_CANCEL); }

    velmora2::quests::QuestPtr quest;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::rich_text_label> text;  // the failed text
    } ui;
};

}  // namespace ui
