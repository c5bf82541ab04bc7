/*
 * Builds the settings window and carries out what its buttons do. `build_ui` assembles the widgets
 * in one scrolling column and connects the clicks, which then run the toggles, the feedback mail
 * or the progress reset. The window caches no on/off state: the stored setting is read when a
 * switch is built and again at each click, and label and texture are drawn from the outcome. Both
 * switches run through the same helpers and differ only in their `switch_look` and in the effect
 * handed to `toggle`.
 */
#include "game/scripts/ui/settings/account_settings_view.hpp"

#include <functional>
#include <string_view>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/login.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/confirm_window.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "game/scripts/velmora2/shared.hpp"
#include "native/core/player.hpp"
#include "native/network/account.hpp"

namespace ui {

namespace {

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// The setting key of one switch with its label keys and textures for both states. The views refer
// to string literals, which last for the whole program, so they cannot dangle.
struct switch_look {
    std::string_view setting;
    std::string_view label_on, label_off;
    std::string_view texture_on, texture_off;
};

constexpr switch_look sound_look{"sound_fx_enabled", "KEY_ACCOUNT_SETTINGS_SOUND_ON", "KEY_ACCOUNT_SETTINGS_SOUND_OFF",
                                 "ui/settings/btn_sound:filtered", "ui/settings/btn_sound_off:filtered"};
constexpr switch_look music_look{"background_music_enabled", "KEY_ACCOUNT_SETTINGS_MUSIC_ON",
                                 "KEY_ACCOUNT_SETTINGS_MUSIC_OFF", "ui/settings/btn_music:filtered",
                                 "ui/settings/btn_music_off:filtered"};

// True is given both as the default of the lookup and as the fallback of the conversion, so a
// switch the player has never touched counts as on.
bool setting_on(const switch_look& look) { return velmora2::settings().get(look.setting, true).bool_or(true); }

// Only draws: it neither reads nor stores the setting, so the caller passes the state that should
// be seen.
void show_state(const account_settings_view::switch_ui& s, const switch_look& look, bool on) {
    s.label->set_text(text(on ? look.label_on : look.label_off));
    s.button->set_texture(std::string(on ? look.texture_on : look.texture_off));
}

// Turns the switch the other way; `apply` does the effect of the new state.
void toggle(const account_settings_view::switch_ui& s, const switch_look& look, const std::function<void(bool)>& apply) {
    // The new state comes from the setting, not from what the button shows. With nothing stored
    // yet the setting reads as on, so the first click gives false: the effect is turned off, false
    // is stored and the off look is drawn.
    const bool now_on = !setting_on(look);
    apply(now_on);
    velmora2::settings().set(look.setting, now_on);
    velmora2::settings().flush();
    show_state(s, look, now_on);
}

// Empty stretch space. One on each side of a widget keeps it in the middle, and one at each end of
// the column does the same vertically.
engine::widget_ptr filler() {
    auto w = std::make_shared<engine::widget>();
    w->set_size_policy(engine::size_policy::maximum, engine::size_policy::maximum);
    return w;
}

// A row holding the widget centred between two fillers.
engine::layout_ptr centred(engine::widget_ptr w) {
    auto row = std::make_shared<engine::horizontal_layout>();
    row->add_widget(filler());
    row->add_widget(std::move(w));
    row->add_widget(filler());
    return row;
}

std::shared_ptr<engine::text_button> text_button(std::string_view key, std::string_view texture) {
    auto b = std::make_shared<engine::text_button>();
    b->set_text(text(key));
    b->set_texture(std::string(texture));
    b->set_text_style(text_styles().get("normal_hl").build());
    b->set_width(0.5);
    // The width stays at the 0.5 set above whatever the text, so both text buttons line up; only
    // the height is left to the minimum policy.
    b->set_size_policy(engine::size_policy::fixed, engine::size_policy::minimum);
    return b;
}

// Returns the label and button, which the window must keep for later redraws, and hands the layout
// back through `column_out`, since it is needed only once, to place the switch in its row.
account_settings_view::switch_ui make_switch(const switch_look& look, engine::layout_ptr& column_out) {
    account_settings_view::switch_ui s;
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(config().vspacing);
    column->set_size_policy(engine::size_policy::minimum);
    s.label = std::make_shared<engine::text_label>();
    s.label->set_text_style(text_styles().get("normal").build());
    s.label->set_text_alignment(engine::align::center);
    s.label->set_vsize_policy(engine::size_policy::minimum);
    s.button = std::make_shared<engine::image_button>();
    column->add_widget(s.label);
    column->add_widget(s.button);
    // The label has no text and the button no texture until this call, which draws the stored
    // state.
    show_state(s, look, setting_on(look));
    column_out = column;
    return s;
}

void load_step() {
    // The slot gets a function rather than a window, so each call builds a fresh view that reads
    // the settings and the account id anew.
    side_menu_screens_record().account_settings = [] {
        return core::view::builder<account_settings_view>().build();
    };
}

}  // namespace

// A constexpr variable would be local to this source, but the extern declaration in the header
// gives it external linkage, so that header must stay included.
constexpr util::module_definition account_settings_module{"ui/settings/account_settings_view", &load_step};

std::string account_settings_view::title() const { return text("KEY_ACCOUNT_SETTINGS_WINDOW_NAME"); }

engine::widget_ptr account_settings_view::build_ui() {
    const auto& cfg = config();
    ui.background = std::make_shared<engine::picture>();
    ui.background->set_id("account_settings");
    ui.background->set_texture("ui/solid_background:filtered");
    ui.background->set_mode(engine::picture_mode::stretch);
    ui.background->set_color({35 / 255.0, 39 / 255.0, 45 / 255.0, 1});
    ui.background->set_origin(0, 0);
    ui.background->set_size(1, 1);

    double panel_height = 0;
    // The scroll area starts below the status panel and takes the rest of the height: a panel of
    // 0.1 gives origin 0.1 and height 0.9. Without a panel the height stays 0 and the area fills
    // the window.
    if (auto panel = velmora2::window_frame().status_panel) panel_height = panel->size.y;
    ui.scroll = std::make_shared<engine::scroll_area>();
    ui.scroll->set_scroll_bar_texture("ui/scroll:filtered");
    ui.scroll->set_origin(0, panel_height);
    ui.scroll->set_size(1, 1 - panel_height);
    ui.background->add_child(ui.scroll);

    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.hspacing);
    column->add_widget(filler());

    engine::layout_ptr sound_column, music_column;
    ui.sound = make_switch(sound_look, sound_column);
    ui.music = make_switch(music_look, music_column);
    auto switches = std::make_shared<engine::widget>();
    switches->set_width(0.5);
    switches->set_size_policy(engine::size_policy::fixed, engine::size_policy::minimum);
    auto switch_row = std::make_shared<engine::horizontal_layout>();
    switch_row->add_layout(sound_column);
    switch_row->add_widget(filler());
    switch_row->add_layout(music_column);
    switches->set_layout(switch_row);
    column->add_layout(centred(switches));

    ui.account_id = std::make_shared<engine::text_label>();
    ui.account_id->set_text_style(text_styles().get("normal").build());
    ui.account_id->set_text_alignment(engine::align::center);
    ui.account_id->set_vsize_policy(engine::size_policy::minimum);
    auto p = velmora2::Player_GetInstance();
    // The window can be built without a player object; the account line then gets an empty id
    // instead of reading through a null pointer.
    ui.account_id->set_text(engine::messages().lookup("KEY_ACCOUNT_SETTINGS_ACCOUNT_ID", p.get() ? p->id() : std::string()));
    column->add_widget(ui.account_id);

    ui.send_feedback = text_button("KEY_ACCOUNT_SETTINGS_SEND_FEEDBACK", "ui/settings/btn_green_normal:filtered");
    column->add_layout(centred(ui.send_feedback));

    ui.separator = std::make_shared<engine::picture>();
    ui.separator->set_texture("ui/settings/line_spacing_settings:filtered");
    ui.separator->set_mode(engine::picture_mode::stretch);
    ui.separator->set_width(0.5);
    ui.separator->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    column->add_layout(centred(ui.separator));

    ui.reset_progress = text_button("KEY_ACCOUNT_SETTINGS_RESET_PROGRESS", "ui/settings/btn_red_normal:filtered");
    column->add_layout(centred(ui.reset_progress));
    column->add_widget(filler());
    ui.scroll->set_layout(column);

    // The buttons belong to this view and their signals hold the handlers, so a strong pointer in
    // a handler would make the view keep itself alive. `shared_from_this` also requires that a
    // shared_ptr already owns the view when `build_ui` runs.
    std::weak_ptr<account_settings_view> weak = std::static_pointer_cast<account_settings_view>(shared_from_this());
    // Turns a member function without arguments into a click handler: the button argument is
    // dropped, and the action runs on the view reached through the weak pointer.
    auto on = [weak](void (account_settings_view::*action)()) {
        return util::bind_weak(weak, [action](account_settings_view& self, engine::button&) { (self.*action)(); });
    };
    keep(ui.sound.button->clicked.connect_scoped(on(&account_settings_view::toggle_sound)));
    keep(ui.music.button->clicked.connect_scoped(on(&account_settings_view::toggle_music)));
    // Uses nothing of the view, so it needs no weak binding.
    keep(ui.send_feedback->clicked.connect_scoped([](engine::button&) { velmora2::send_feedback(); }));
    keep(ui.reset_progress->clicked.connect_scoped(on(&account_settings_view::reset_progress)));
    return ui.background;
}

void account_settings_view::toggle_sound() {
    // The lambda receives the new state, before it has been stored, so it must act on its argument
    // and not read the setting.
    toggle(ui.sound, sound_look, [](bool on) {
        if (on) engine::sounds().unmute();
        else engine::sounds().mute();
    });
}

void account_settings_view::toggle_music() {
    toggle(ui.music, music_look, [](bool on) {
        if (on) engine::music().play();
        else engine::music().stop();
    });
}

void account_settings_view::reset_progress() {
    auto confirm = confirm_window::create(text("KEY_ACCOUNT_SETTINGS_RESET_PROGRESS"),
                                          text("KEY_ACCOUNT_SETTINGS_RESET_CONFIRMATION"),
                                          text("KEY_ACCOUNT_SETTINGS_RESET_CONFIRM"), text("KEY_ACCOUNT_SETTINGS_RESET_CANCEL"));
    // Neither this handler nor the completion below captures the view, so the reset does not
    // depend on the settings window still being there when the answer comes.
    core::show_dialog(confirm, [](std::optional<confirm_window::result_code> result) {
        // An empty optional compares unequal to any value, so a dialog that ended without a result
        // returns here together with a cancelled one.
        if (result != confirm_window::RESULT_CONFIRM) return;
        auto busy = event_view::show();
        // The completion holds the overlay's handle so that it closes exactly the one shown above.
        // The full reset stays last, after the overlay, the login screen and the inbox have been
        // dealt with.
        velmora2::native::network::new_game([busy] {
            event_view::close(busy);
            velmora2::openid_show_relogin(true);
            velmora2::inbox::clear();
            velmora2::full_reset();
        });
    });
}

}  // namespace ui
