#pragma once
// The engine's view controller: the root view, the modal views shown over everything (each
// with or without a blurred background; the last shown is on top and takes the touches and
// the Back key), the touch filter, the app lifecycle signals, and the device input.
//
// It runs on the frame loop: each frame it sends the elapsed seconds to the update signals of
// the root view's tree and of every modal view, and after each frame, touch and Back it
// deletes the views that were removed from their superviews during it.
//
// Everything that happens is written to `events()` in order, one line each
// ("show modal widget_view \"dialog\" blurred"), so tests can check what the game did; only
// while the engine's record switch is on (engine/core/recorder.hpp).

#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/views/native_view.hpp"
#include "engine/widgets/widget_dump.hpp"

namespace engine {

class view_controller {
public:
    view_controller();
    view_controller(const view_controller&) = delete;
    view_controller& operator=(const view_controller&) = delete;

    void set_root_view(native_view_ptr view);
    const native_view_ptr& root_view() const { return root_; }

    struct modal {
        native_view_ptr view;
        bool blur;
    };
    // Showing a view that is shown already brings it to the top (with the new blur flag).
    void show_modal_view(native_view_ptr view, bool blur = true);
    bool close_modal_view(const native_view& view);
    const std::vector<modal>& modal_views() const { return modals_; }
    bool is_modal(const native_view& view) const;
    native_view_ptr top_modal_view() const;

    // The touch filter: while it is enabled and has a rectangle (root coordinates), only
    // touches that begin inside the rectangle reach the views. Enabled from the start.
    void set_touch_filter(vec2 origin, vec2 size);
    void reset_touch_filter();  // removes the rectangle: every touch passes
    void enable_touch_filter();
    void disable_touch_filter();
    bool touch_filter_enabled() const { return filter_enabled_; }
    const std::optional<rect>& touch_filter() const { return filter_; }
    bool touch_passes(vec2 point) const;

    native_signal<> moved_to_background;
    native_signal<> moved_to_foreground;
    void enter_background();
    void enter_foreground();
    bool in_background() const { return background_; }

    // --- device input (points in fractions of the screen) ---
    // Answers whether a view took the touch (a filtered touch or one on empty screen: false).
    bool touch_down(vec2 point);
    void touch_move(vec2 point);
    void touch_up(vec2 point);
    bool tap(vec2 point);
    // A touch from `from` to `to` in `steps` moves, then released at `to`.
    void drag(vec2 from, vec2 to, int steps = 4);
    // Two fingers about `center`, `from_span` apart at first and `to_span` at the end, in
    // `steps` moves: the touch target under the centre hears the pinch (widget.hpp). Answers
    // whether a widget took it (a filtered centre, or one on empty screen: false). A span that
    // is not above 0 is a programmer error.
    bool pinch(vec2 center, double from_span, double to_span, int steps = 4);
    void back();

    // The frame: update signals of the root view's tree and of every modal view, then the
    // deletion of removed views. Connected to the frame loop; callable by hand as well.
    void update(double dt);

    // Removed views wait here until the current event is over.
    void delete_later(native_view_ptr view);
    void flush_deletions();
    const std::vector<native_view_ptr>& pending_deletions() const { return pending_; }

    void record(std::string event);
    const std::vector<std::string>& events() const { return events_; }
    void clear_events() { events_.clear(); }

    // What is on screen now, as plain text: the root view with what it holds, then each modal
    // view from the bottom up, then, while a touch filter rectangle is set, the line
    // "touch filter: <x>,<y> size <w>,<h>" (with " (not filtering)" while filtering is off).
    // Widgets as in `dump_widget_tree`.
    std::string screen_dump(const dump_options& options = {}) const;

private:
    native_view_ptr root_;
    std::vector<modal> modals_;
    std::optional<rect> filter_;
    bool filter_enabled_ = true;
    bool background_ = false;
    std::vector<native_view_ptr> pending_;
    std::vector<std::string> events_;
    touch_capture active_;
    bool touching_ = false;
    scoped_connection frame_connection_;
    int event_depth_ = 0;
};

view_controller& views();

}  // namespace engine
