#pragma once
// `ui.runners_busy`: the prompt a deal meets when every runner is out. The crew member of the
// player's "COURIERS" level (group "SMUGGLERSHIP") says that nobody is left to send, and
// Manage offers the runners list, where finished deals are collected and running ones boosted.
//
// `create()` builds it without showing it; its opener (`show_runners_busy` of the navigator)
// shows it as a dialog and acts on its result:
//   RESULT_MANAGE (0)  the Manage button: the opener shows the runners list;
//   RESULT_CANCEL (1)  the close button and Back: nothing, no deal is started.
// Finalized from outside (the full reset) it has no result, and its opener does nothing.
// The prompt keeps no state of its own and does not follow runners that come free meanwhile.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/button.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class runners_busy_result { RESULT_MANAGE = 0, RESULT_CANCEL = 1 };

class runners_busy : public core::dialog<runners_busy_result> {
public:
    static constexpr core::view_type kind_name = "ui.runners_busy";

    using result_code = runners_busy_result;
    using enum result_code;

    static constexpr std::string_view icon_texture = "ui/ico_runner_modal:filtered";
    static constexpr std::string_view backlight_texture = "ui/vault/backlight_vault:filtered";
    static constexpr std::string_view manage_texture = "ui/btn_lower_normal:filtered";

    static std::shared_ptr<runners_busy> create();
    // Builds and shows the prompt as a dialog and leaves its outcome unhandled (a developer's
    // look at it).
    static std::shared_ptr<runners_busy> test();

    engine::widget_ptr build_ui();
    void back() override;

    // "ui/characters/ch_runner_modal_<level id>:filtered", the runner of a COURIERS level.
    static std::string runner_picture(int level_id);
    // "Runner, <the crew member of that COURIERS level>".
    static std::string speaker_line(int level_id);
    // The player's owned COURIERS level id (1 without a player or crew data).
    static int player_couriers_level();

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::text_button> manage;
    } ui;
};

}  // namespace ui
