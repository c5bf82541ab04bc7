#pragma once
// The one way the game shows and closes modal views, and the registry of those now open:
//
// - a modal view counts as open from its `show_modal_view` until its `close_modal_view`,
//   whatever happens to the view in between (finalizing does not close it, closing does not
//   finalize it);
// - so every modal view's `finished` handler closes it before acting on its result (the
//   dialog base, ui/core/dialog.hpp, installs that handler for every dialog);
// - closing a view that is not recorded does nothing at all;
// - showing a recorded view again shows it again natively but keeps one record.
//
// `instance()` is the engine's view controller (root view, touch filter, lifecycle signals).

#include <vector>

#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui::core {

class view_controller_state {
public:
    engine::view_controller& instance() const;

    // Shows the view's native view over everything, over a blurred background unless `blur`
    // is false, and records the view.
    void show_modal_view(const view_ptr& v, bool blur = true);
    // Closes the recorded view's native modal view and forgets the view; nothing otherwise.
    void close_modal_view(const view& v);
    void close_modal_view(const view_ptr& v) {
        if (v) close_modal_view(*v);
    }
    // Ends a modal view from outside as the full reset ends every modal view: closes it, then
    // finalizes it. While it finalizes, `dismissing(v)` is true, so that the closing handler of
    // `show_dialog` runs no follow-up (no restore callback, no request, no busy overlay).
    void dismiss_modal_view(const view_ptr& v);
    bool dismissing(const view& v) const;
    bool has_modal_views() const { return !records_.empty(); }
    bool is_modal(const view& v) const;
    // The registry, in no particular order (the full reset takes them one by one).
    std::vector<view_ptr> modal_views() const;

    void set_root_view(const view& v);
    void update(double dt);

private:
    struct record {
        view_ptr view;
        // Kept apart: a view finalized before it is closed no longer holds its native view.
        engine::native_view_ptr native;
    };
    std::vector<record> records_;
    std::vector<const view*> dismissing_;  // the views being dismissed, innermost last
};

view_controller_state& view_controller();

}  // namespace ui::core
