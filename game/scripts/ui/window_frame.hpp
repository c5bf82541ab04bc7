#pragma once
// The window frame of a game start, the fields of the `velmora2.ui` namespace: the status
// panel over everything, the window stack with the main screen as its first window, and the
// side-menu window that wraps the stack. The game start fills them when it builds the frame;
// the full reset drops the record with the other session records, so nothing keeps a reference
// to it across a reset: look it up again with `velmora2::window_frame()`.
//
// The main screen is reached here as a window; what the status panel sets on it (the new-item
// counts of its crew and equipment footer buttons) goes through `main_view_footer`, which the
// main screen implements.

#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {
class navigator;
class status_panel;
}

namespace velmora2 {

// The main screen's footer lock buttons as the status panel sees them: `setNewItemsCount` of
// `ui.btn_crew` and `ui.btn_equipment` (any count above 0 shows the mark).
class main_view_footer {
public:
    virtual ~main_view_footer() = default;
    virtual void set_crew_new_items_count(int count) = 0;
    virtual void set_equipment_new_items_count(int count) = 0;
};

struct window_frame_record {
    std::shared_ptr<::ui::status_panel> status_panel;
    std::shared_ptr<::ui::core::stacked_window> stack;
    std::shared_ptr<::ui::core::side_menu> window;
    std::shared_ptr<::ui::core::window> main_view;
    // The game start's navigator (ui/navigator.hpp), for the dialogs that open a screen.
    std::shared_ptr<::ui::navigator> navigator;
};

window_frame_record& window_frame();

// The body of a full-screen window that the status panel stays over: a background picture of
// the whole screen with a content widget from `top` (the panel's height, `status_panel_height()`
// of the screen that builds it) down, laid out as a column with `spacing`.
struct window_body {
    std::shared_ptr<engine::picture> root;
    std::shared_ptr<engine::widget> content;
    std::shared_ptr<engine::vertical_layout> column;
};
window_body build_window_body(std::string id, std::string background, double spacing, double top);

}  // namespace velmora2
