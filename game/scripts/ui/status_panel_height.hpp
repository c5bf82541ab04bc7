#pragma once
// Where the full-screen windows below the status panel start: the height of the window frame's
// status panel (`size.y` of `velmora2.ui.status_panel`), 0 before it is built.

namespace ui {

double status_panel_height();

}  // namespace ui
