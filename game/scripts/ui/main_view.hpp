#pragma once
// `ui.main_view`: the main screen, the first window of the window stack. This is its outline
// until the map and trading screens are built: it has the main screen's interface (the game
// start and the Back chain call it), opens a titled window and records what it was told.
//
// - `init(location)`: once per game start after the player exists; keeps the login location
//   (the player's place on the map when it is valid).
// - `destroy()`: disconnects its handler of the location provider's update signal (which
//   `init` connected); the window stays until the frame drops it.
// - `moved_to_foreground()`: refreshes the footer.
// - `show_levelup(level_id)`: refreshes the footer and plays "ui/SFX_LevelUp.wav".
// - `try_handle_back()`: true when the screen consumed the Back press; in map mode with
//   nothing to undo (always, here) false, and the caller ends the run loop.
// - `title()` is empty and there is no icon.

#include <optional>
#include <string>

#include "engine/location/location_provider.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class main_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.main_view";

    engine::widget_ptr build_ui();

    void init(const engine::location& location);
    void destroy() override;
    using core::window::moved_to_foreground;
    void moved_to_foreground();
    void show_levelup(int level_id);
    bool try_handle_back();

    std::string title() const override { return ""; }
    std::optional<std::string> icon() const override { return std::nullopt; }

    // What it was told, for tests and the screen dump.
    bool initialized() const { return initialized_; }
    const engine::location& login_location() const { return location_; }
    int footer_refreshes() const { return footer_refreshes_; }

private:
    void refresh_footer();

    bool initialized_ = false;
    engine::location location_;
    int footer_refreshes_ = 0;
    std::shared_ptr<engine::text_label> place_;
    engine::scoped_connection location_connection_;
};

}  // namespace ui
