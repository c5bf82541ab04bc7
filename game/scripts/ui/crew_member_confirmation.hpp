#pragma once
// `ui.crew_member_confirmation`: the new crew member notice. Built with (skill id, level id,
// show_add_to_crew): true gives the "Add to Crew" form (one button, RESULT_GOTO_UPGRADES);
// false or absent the share form, with a close button (RESULT_CANCEL) and the Facebook share
// button (the share starts and the notice finalizes at once, without a result). Back sets
// RESULT_CANCEL and finalizes.
//
// It shows the kind's character for the level, the crew icon, "KEY_CREW_NEW_MEMBER", the
// kind's label and the level's title, and the kind's speech for the level (none for level 1).
// Building an "ITEM" notice records the level's value as the newly unlocked commodity for the
// equipment screen (`session::unlock_skill_level` of `velmora2.equipment_view_state`), before
// the notice is shown.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/crew_notice_frame.hpp"

namespace ui {

enum class crew_member_confirmation_result { RESULT_GOTO_UPGRADES = 0, RESULT_CANCEL = 1 };

class crew_member_confirmation : public core::dialog<crew_member_confirmation_result> {
public:
    static constexpr core::view_type kind_name = "ui.crew_member_confirmation";

    using result_code = crew_member_confirmation_result;
    using enum result_code;

    struct kind_table {
        std::string label_key;
        std::vector<int> texts;              // speech ids for levels 2, 3...
        std::vector<std::string> characters;  // pictures for levels 1, 2...
    };
    static const std::map<std::string, kind_table, std::less<>>& kinds();

    engine::widget_ptr build_ui(int skill_id, int level_id, bool show_add_to_crew = false);
    void back() override;

    struct ui_record {
        crew_notice_frame notice;
        std::shared_ptr<engine::text_label> name, speech;
        std::shared_ptr<engine::button> add_button;    // "Add to Crew" form
        std::shared_ptr<engine::button> share_button;  // share form
    } ui;

    int skill_id = 0;
    int level_id = 0;
    std::string type;
};

}  // namespace ui
