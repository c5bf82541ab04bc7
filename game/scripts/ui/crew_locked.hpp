#pragma once
// `ui.crew_locked`: the notice shown in place of the crew screen while the player's level is
// below the crew's unlock level: the advisor says a crew comes later ("KEY_CREW_LOCKED_TITLE",
// "KEY_ADVISOR_FULL", "KEY_CREW_LOCKED_TEXT", "KEY_CREW_LOCKED_FOOTER"). Built with the view
// builder without arguments; its close button and Back end it with RESULT_CANCEL, its only
// result; nothing stored.
//
// `show_crew_locked()` is the opener the footer and the side menu call: it builds the notice and
// shows it as a dialog.
//
// The unlock level is the balance value "crewUnlockLevel", 4 when the balance data lacks it,
// for every opener (`crew_unlock_level()`), so the footer and the side menu always agree.

#include <memory>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/crew_notice_frame.hpp"

namespace ui {

inline constexpr std::string_view crew_unlock_key = "crewUnlockLevel";
inline constexpr int crew_unlock_default = 4;
inline constexpr std::string_view crew_tutorial_name = "CREW";

// The player level from which the crew opens.
int crew_unlock_level();
// Whether the crew is locked for a player of this level. Never while the CREW tutorial runs,
// which leads into the crew screen whatever the level the server named it at.
bool crew_locked_for(int player_level);

enum class crew_locked_result { RESULT_CANCEL = 0 };

class crew_locked : public core::dialog<crew_locked_result> {
public:
    static constexpr core::view_type kind_name = "ui.crew_locked";

    using result_code = crew_locked_result;
    using enum result_code;

    engine::widget_ptr build_ui();
    void back() override;

    struct ui_record {
        crew_notice_frame notice;
    } ui;
};

std::shared_ptr<crew_locked> show_crew_locked();

}  // namespace ui
