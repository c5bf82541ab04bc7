#pragma once
// Where the full-screen windows of the developer tools start: below the status panel of the
// window frame (`size.y` of `velmora2.ui.status_panel`), 0 before it is built. A source set
// for the game start (`set_status_panel_height_source`) answers in its place.

#include <functional>

namespace ui {

double status_panel_height();
void set_status_panel_height_source(std::function<double()> source);

}  // namespace ui
