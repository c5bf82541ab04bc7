#pragma once
// The login module (scripts/login): it decides once, when it loads, between the login screen
// and an immediate game start; it shows the login screen (Facebook, or skip and play as guest);
// and it is the one gate into the game start: every start trigger passes its once-only guard.
//
// Loading (`load_login_module`, once per process): loads the social identity, registers the
// Google Play services sign-in listener (Connected starts the game) and decides: without a
// stored Facebook identity on a device that offers Facebook, the login screen becomes the root
// view; otherwise the game starts at once.
//
// Guard (`game_started`): false at load; true from the first guarded start to the next
// `openid_show_relogin`, and while it is true every further trigger (Facebook handler, Skip,
// the sign-in listener) is ignored.
//
// `openid_show_relogin(force_logout)`: clears the guard, logs out of Facebook when asked, and
// makes a fresh login screen the root view; its callers follow it with the full reset.
//
// A failed Facebook login shows nothing unless the device has no network (network type 0):
// then a message box "KEY_NETWORK_STATE_ERROR" with Try again, which only closes itself, and
// the sound "ui/UI_Error.wav".

#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace velmora2 {

class login_screen : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "velmora2.login_screen";

    engine::widget_ptr build_ui();
    std::string title() const override { return ""; }

    struct ui_record {
        std::shared_ptr<engine::picture> wallpaper;
        std::shared_ptr<engine::frame> panel;
        std::shared_ptr<engine::text_label> notice;
        std::shared_ptr<engine::container_button> facebook;
        std::shared_ptr<engine::container_button> skip;
    } ui;
};

void load_login_module();
bool login_module_loaded();
void openid_show_relogin(bool force_logout = false);
bool game_started();
// The login screen now root, or null when another view is.
std::shared_ptr<login_screen> current_login_screen();

}  // namespace velmora2
