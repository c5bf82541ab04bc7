/*
 * Shows the login screen or starts the game, and keeps one process-wide record that ties the two
 * together. The screen's buttons, the sign-in listener and the decision at load all end in the
 * same guarded start, so whichever comes first wins and the others do nothing. Asking for a new
 * login opens the guard again and replaces the screen. The screen itself holds only widgets; its
 * handlers reach the shared record through free functions.
 */
#include "game/scripts/login.hpp"

#include <algorithm>
#include <utility>

#include "engine/device/device_service.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/social_ids.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace velmora2 {

namespace {

constexpr std::string_view facebook_icon = "ui/login/ico_facebook_login:filtered";
constexpr std::string_view facebook_texture = "ui/login/btn_facebook_signup:filtered";
constexpr std::string_view skip_texture = "ui/login/btn_skip:filtered";
constexpr std::string_view panel_texture = "ui/frame_modal_light:filtered";
constexpr std::string_view separator_texture = "ui/gold_line_large:filtered";
constexpr std::string_view error_sound = "ui/UI_Error.wav";

// The module's state, for the process: the guard, and the screen now root (weakly: the view
// controller owns it while it is root).
struct login_state {
    bool loaded = false;
    bool game_started = false;
    // The screen shown last: kept so that its buttons live while it is root; the next
    // showing replaces it.
    std::shared_ptr<login_screen> screen;
};
// One record for the process, so the guard and the loaded flag keep their values from one game
// start to the next.
login_state& state() { return process_record<login_state>(); }

void process_start_game() {
    auto& s = state();
    if (s.game_started) return;
    load_game_module();
    // Set before the start itself, so that a trigger arriving while start_game runs finds the
    // guard closed and does not start a second game.
    s.game_started = true;
    start_game();
    // The main window is the root view now: the login screen is done with.
    s.screen.reset();
}

void process_login_failed() {
    // Any other network type means the login failed or was given up with a network present. The
    // guard is still open then, so both buttons of the screen keep working.
    if (engine::device().network_type() != 0) return;
    auto box = ui::information_view::create(engine::messages().lookup("KEY_NETWORK_STATE_ERROR"),
                                            {ui::information_view::BUTTON_TRY_AGAIN});
    ui::core::show_dialog(box);
    engine::sounds().play(error_sound);
}

void show_login_screen() {
    auto screen = ui::core::view::builder<login_screen>().build();
    // The new screen becomes root before the record lets go of the previous one, so an older login
    // screen is not released by this record while it is still the root view.
    ui::core::view_controller().set_root_view(*screen);
    state().screen = std::move(screen);
}

// One button of the screen: a container with the texture, a row with the icon and the text.
std::shared_ptr<engine::container_button> make_button(ui::core::view& owner, const std::string& text,
                                                      std::optional<std::string_view> icon, std::string_view texture,
                                                      std::function<void()> action) {
    const auto& c = ui::config();
    auto b = std::make_shared<engine::container_button>();
    b->set_texture(std::string(texture));
    b->set_size_policy(engine::size_policy::fixed, engine::size_policy::minimum);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(c.hspacing);
    if (icon) {
        auto p = std::make_shared<engine::picture>();
        p->set_texture(std::string(*icon));
        p->set_hsize_policy(engine::size_policy::minimum);
        row->add_widget(p);
    }
    auto label = std::make_shared<engine::text_label>();
    label->set_text_style(ui::text_styles().get("login_btn").build());
    label->set_word_wrap(false);
    label->set_text_alignment(engine::align::center);
    label->set_text(text);
    row->add_widget(label);
    b->set_layout(row);
    // The view keeps the connection, which ties the click handler to the life of the screen
    // instead of to this function's scope.
    owner.keep(b->clicked.connect_scoped([action = std::move(action)](engine::button&) { action(); }));
    return b;
}

}  // namespace

engine::widget_ptr login_screen::build_ui() {
    const auto& c = ui::config();
    auto& m = engine::messages();
    auto root = std::make_shared<engine::widget>();
    root->set_id("login_screen");
    root->set_origin(0, 0);
    root->set_size(1, 1);

    ui.wallpaper = std::make_shared<engine::picture>();
    ui.wallpaper->set_id("wallpaper");
    ui.wallpaper->set_texture(bundle().resources.wallpapers.login);
    ui.wallpaper->set_mode(engine::picture_mode::keep_aspect);
    ui.wallpaper->set_origin(0, 0);
    ui.wallpaper->set_width(1);
    root->add_child(ui.wallpaper);

    // The handlers capture nothing of the screen, so a login answer that arrives after the screen
    // has been replaced touches no dead widget.
    ui.facebook = make_button(*this, m.lookup("KEY_LOGIN_BTN_FACEBOOK"), facebook_icon, facebook_texture, [] {
        social_ids().login(facebook_network, [](bool ok, const std::optional<std::string>&) {
            // The error text is not shown.
            if (ok) process_start_game();
            else process_login_failed();
        });
    });
    ui.facebook->set_id("facebook");
    ui.skip = make_button(*this, m.lookup("KEY_LOGIN_BTN_SKIP"), std::nullopt, skip_texture, [] { process_start_game(); });
    ui.skip->set_id("skip");
    // Hidden instead of left out: the width calculation and the layout below use this button in
    // either case.
    if (!engine::facebook().available()) ui.facebook->hide();

    // Both buttons get one width, at least 0.7 of the screen and enough for the wider text.
    // Preferred widths 0.5 and 0.6 give 0.7; 0.62 and 0.81 give 0.81.
    const double width = std::max({0.7, ui.facebook->preferred_size().x, ui.skip->preferred_size().x});
    ui.facebook->set_width(width);
    ui.skip->set_width(width);

    ui.notice = std::make_shared<engine::text_label>();
    ui.notice->set_id("notice");
    ui.notice->set_text_style(ui::text_styles().get("login_notice").build());
    ui.notice->set_word_wrap(true);
    ui.notice->set_rows(2);
    ui.notice->set_text_alignment(engine::align::top | engine::align::hcenter);
    ui.notice->set_width(0.9 * width);
    ui.notice->set_text(m.lookup("KEY_LOGIN_SOCIAL_LABEL"));

    auto separator = std::make_shared<engine::picture>();
    separator->set_id("separator");
    separator->set_texture(std::string(separator_texture));
    separator->set_width(0.9 * width);

    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(c.vspacing);
    auto centred = [&column](engine::widget_ptr w) {
        w->set_alignment(engine::align::hcenter);
        column->add_widget(std::move(w));
    };
    // Each call adds an empty widget that may grow vertically. The three calls set the notice,
    // Facebook button and separator apart from the skip button and from the panel's edges.
    auto stretch = [&column] {
        auto spacer = std::make_shared<engine::widget>();
        spacer->set_vsize_policy(engine::size_policy::maximum);
        column->add_widget(spacer);
    };
    stretch();
    centred(ui.notice);
    centred(ui.facebook);
    centred(separator);
    stretch();
    centred(ui.skip);
    stretch();

    ui.panel = std::make_shared<engine::frame>();
    ui.panel->set_id("panel");
    ui.panel->set_texture(std::string(panel_texture));
    engine::edges margins;
    margins.left = margins.right = 2 * c.hspacing;
    margins.top = margins.bottom = 2 * c.vspacing;
    ui.panel->set_margins(margins);
    ui.panel->set_layout(column);
    ui.panel->set_width(1 - 4 * c.hspacing);
    // Read after the margins, layout and width are set, because the preferred height depends on
    // them: the notice wraps its text to the width it has.
    const double preferred = ui.panel->preferred_size().y;
    ui.panel->set_height(preferred + 2 * c.vspacing);
    // The height added above and the 4 spacings taken off here leave 2 spacings below the panel.
    // With preferred 0.5 and vspacing 0.02 the height is 0.54, the top lies at 0.42 and the panel
    // ends at 0.96.
    ui.panel->set_origin(2 * c.hspacing, 1 - preferred - 4 * c.vspacing);
    root->add_child(ui.panel);
    return root;
}

void load_login_module() {
    auto& s = state();
    if (s.loaded) return;
    s.loaded = true;
    auto& ids = social_ids();
    // Registered once and before the decision below. It stays in place after a relogin, so a later
    // Connected can start the game from the new login screen too.
    engine::device().set_sign_in_listener([](engine::sign_in_status status) {
        if (status == engine::sign_in_status::connected) process_start_game();
    });
    // The screen needs both conditions: no stored identity and a device that supports the login. A
    // logged-in player, or a device without support, goes straight to the guarded start.
    if (!ids.logged_in() && ids.supported()) show_login_screen();
    else process_start_game();
}

bool login_module_loaded() { return state().loaded; }

void openid_show_relogin(bool force_logout) {
    // Cleared before the screen appears, since its buttons would otherwise be ignored. The loaded
    // flag stays set: the module is not loaded a second time.
    state().game_started = false;
    if (force_logout) social_ids().logout(facebook_network);
    show_login_screen();
}

bool game_started() { return state().game_started; }

std::shared_ptr<login_screen> current_login_screen() {
    auto screen = state().screen;
    if (!screen || !screen->pdata()) return nullptr;
    // The record only tells which screen was shown last, and another view may have become root
    // since, so the platform views are compared.
    if (ui::core::view_controller().instance().root_view() != screen->pdata()) return nullptr;
    return screen;
}

}  // namespace velmora2
