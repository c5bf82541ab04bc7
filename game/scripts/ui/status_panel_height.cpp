/*
 * Reads the status panel's height from the window frame on each call, caching nothing.
 */
#include "game/scripts/ui/status_panel_height.hpp"

#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"

namespace ui {

double status_panel_height() {
    const auto& panel = velmora2::window_frame().status_panel;
    return panel ? panel->size.y : 0.0;
}

}  // namespace ui
