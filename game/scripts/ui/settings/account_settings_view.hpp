#pragma once
// `ui.account_settings_view`: the window behind the side menu's settings entry. Two switches
// (sound effects and music, each stored in the settings and flushed at once), the player's
// account id, the support mail and the reset of the player's whole progress.
//
// A switch click reads its setting (default true), applies the effect of turning it the other
// way (sound: mute or unmute the sound pool; music: stop or play the music player's queued
// track), stores the opposite value, flushes, and shows the label and texture of the new state.
//
// Reset Progress: a confirm window; on confirmation the busy overlay and the native `new_game`.
// Its completion runs exactly once, whatever the server answered (the native request calls it
// on a refusal too): closes the busy overlay, shows the login screen with a Facebook logout,
// clears the inbox and runs the full reset. A confirm window closed without a choice (Back,
// cancel, the full reset) changes nothing and sends nothing.
//
// The module (`account_settings_module`, loaded at boot) fills the side menu's account settings
// slot (`side_menu_screens_record().account_settings`) with a builder of this window.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class account_settings_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.account_settings_view";

    engine::widget_ptr build_ui();
    std::string title() const override;
    std::optional<std::string> icon() const override { return std::nullopt; }

    // One switch: its label above its image button.
    struct switch_ui {
        std::shared_ptr<engine::text_label> label;
        std::shared_ptr<engine::image_button> button;
    };
    struct ui_record {
        std::shared_ptr<engine::picture> background;
        std::shared_ptr<engine::scroll_area> scroll;
        switch_ui sound;
        switch_ui music;
        std::shared_ptr<engine::text_label> account_id;
        std::shared_ptr<engine::text_button> send_feedback;
        std::shared_ptr<engine::picture> separator;
        std::shared_ptr<engine::text_button> reset_progress;
    } ui;

    // The actions of the buttons (the clicks call them).
    void toggle_sound();
    void toggle_music();
    void reset_progress();
};

extern const util::module_definition account_settings_module;

}  // namespace ui
