#pragma once
// Where the full-screen windows of the developer tools start: below the status panel. The
// panel's height comes from whoever builds the window frame (`set_status_panel_height_source`,
// kept for the game start); without a source, or before the panel is built, it is 0.

#include <functional>

namespace ui {

double status_panel_height();
// The source answers the panel's height now (`get_size().y` of `velmora2.ui.status_panel`).
void set_status_panel_height_source(std::function<double()> source);

}  // namespace ui
