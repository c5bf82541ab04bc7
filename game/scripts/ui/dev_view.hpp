#pragma once
// `ui.dev_view` ("Developer Settings"): a window for the game's developers. It shows the
// player's id and map tile, resets the player's progress, picks a tutorial, switches the music
// setting, changes the server address, sends a test share-reward request and stores a map tile
// scale. Its texts are fixed English texts. No control of the game opens it; to open it, build
// it (`create`) and push it on the window stack.
//
// It exists only in debug builds (`engine::build().debug`): `create` answers nothing otherwise,
// and a view built another way shows a single line saying so, with no controls.
//
// Controls and what they store (settings file "/home/settings.sv", flushed after each change):
//   Tutorial    "tutorial.selected_tutorial_name" = "initial" | "passive_trading" | "crew"
//               (buttons tagged 1, 2, 3)
//   Toggle music "background_music_enabled" (default true) flipped; when the music player is
//               not playing and the setting was on, the player is stopped; never started
//   Map tiles   "dev.game.tile_scale" (default 2.0): the field's text when editing ends, read
//               by a checked conversion; only a finite number of at least 1.0 is stored, then
//               the restart notice shows; any other text is ignored
//   Reset       after Yes on the confirmation: `new_game` behind the busy overlay; its answer
//               closes the overlay and flushes the settings
//   Server      Change: the device's text prompt "url:" prefilled with the current address;
//               Default: the core's built-in address. An address is applied only when it is a
//               well-formed http or https URL (`well_formed_server_url`); otherwise the status
//               line says so and nothing changes. Applying the address in use does nothing;
//               any other is set and the session reset, so the next login goes there.
//   Test share  `share_reward` ("crew", upgrade 37, level 1) behind the busy overlay.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

// True for "http://" or "https://" (scheme in any case), a host of letters, digits, dots and
// dashes (or a bracketed IPv6 address), an optional port from 1 to 65535 and an optional path,
// query or fragment without blanks or control characters. Addresses with user information
// ("user@host") are refused, so that no password is ever typed into the server address.
bool well_formed_server_url(std::string_view url);

class dev_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.dev_view";

    static constexpr std::string_view tutorial_key = "tutorial.selected_tutorial_name";
    static constexpr std::string_view music_key = "background_music_enabled";
    static constexpr std::string_view tile_scale_key = "dev.game.tile_scale";
    static constexpr double tile_scale_default = 2.0;

    // The screen, or nothing when the engine's debug flag is off.
    static std::shared_ptr<dev_view> create();

    engine::widget_ptr build_ui();
    std::string title() const override { return "Developer Settings"; }
    std::optional<std::string> icon() const override { return std::nullopt; }
    void destroy() override;

    // --- the controls' actions ---
    void reset_progress();
    void select_tutorial(int tag);
    void toggle_music();
    void change_server();
    void default_server();
    void test_share();
    void tile_scale_edited(const std::string& text);
    // Applies a well-formed address (see the header); answers whether it was accepted.
    bool apply_server_address(const std::string& url);

    struct ui_record {
        std::shared_ptr<engine::text_label> id_line;
        std::shared_ptr<engine::text_label> tile_line;
        std::shared_ptr<engine::text_button> reset;
        std::shared_ptr<engine::text_button> tutorial_initial;
        std::shared_ptr<engine::text_button> tutorial_passive;
        std::shared_ptr<engine::text_button> tutorial_crew;
        std::shared_ptr<engine::text_button> toggle_music;
        std::shared_ptr<engine::text_label> url_line;
        std::shared_ptr<engine::text_label> server_status;
        std::shared_ptr<engine::text_button> change;
        std::shared_ptr<engine::text_button> default_address;
        std::shared_ptr<engine::text_button> test_share;
        std::shared_ptr<engine::line_edit> tile_scale;
        std::shared_ptr<engine::text_label> unavailable;  // only when built without the debug flag
    } ui;

private:
    void show_url(const std::string& url);
};

}  // namespace ui
