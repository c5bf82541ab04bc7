/*
 * Routes device input and frames to the views on screen and deletes removed views once it is safe.
 * Touches, pinches and Back go to the top modal view, or to the root view when no modal is shown.
 * `touch_down` keeps what it captured in `active_`, and `touch_move` and `touch_up` deliver to
 * that capture wherever the finger goes. Input calls and `update` each hold an `event_scope`, so
 * calls can nest and pending deletions run when the outermost one returns.
 */
#include "engine/views/view_controller.hpp"

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"
#include "engine/widgets/dump_text.hpp"

namespace engine {

namespace {

std::string point_text(vec2 p) { return dump_text::number(p.x) + "," + dump_text::number(p.y); }

// Runs the deletions once the outermost event is over, so a view removed by a handler lives
// until the event that removed it has finished.
struct event_scope {
    // Holds the controller's own counter by reference: `tap` raises it to 1 and the `touch_down`
    // inside it to 2, so only the end of `tap` brings it to 0 and flushes.
    view_controller& c;
    int& depth;
    event_scope(view_controller& controller, int& d) : c(controller), depth(d) { ++depth; }
    ~event_scope() {
        if (--depth == 0) c.flush_deletions();
    }
};

}  // namespace

// The frame loop may be reset before or after the controller: the handle ends the
// subscription with the controller and does nothing once the loop is gone.
view_controller::view_controller() : frame_connection_(frames().connect_scoped([this](double dt) { update(dt); })) {}

void view_controller::set_root_view(native_view_ptr view) {
    record("set root view " + (view ? view->label() : std::string("none")));
    root_ = std::move(view);
}

void view_controller::show_modal_view(native_view_ptr view, bool blur) {
    util::ensure(view != nullptr, "view controller: no modal view given");
    auto it = std::find_if(modals_.begin(), modals_.end(), [&](const modal& m) { return m.view == view; });
    bool again = it != modals_.end();
    // The parameter still owns the view, so erasing the old entry cannot destroy it before it is
    // pushed back on top.
    if (again) modals_.erase(it);
    record(std::string("show modal ") + view->label() + (blur ? " blurred" : " unblurred") + (again ? " again" : ""));
    modals_.push_back({std::move(view), blur});
}

bool view_controller::close_modal_view(const native_view& view) {
    auto it = std::find_if(modals_.begin(), modals_.end(), [&](const modal& m) { return m.view.get() == &view; });
    if (it == modals_.end()) return false;
    record("close modal " + view.label());
    // Without this, later moves and the release would still reach the closed view. The check and
    // the label come before the erase, which may drop the last reference to `view`.
    if (touching_ && active_.view.lock().get() == &view) touching_ = false;
    modals_.erase(it);
    return true;
}

bool view_controller::is_modal(const native_view& view) const {
    return std::any_of(modals_.begin(), modals_.end(), [&](const modal& m) { return m.view.get() == &view; });
}

native_view_ptr view_controller::top_modal_view() const { return modals_.empty() ? nullptr : modals_.back().view; }

void view_controller::set_touch_filter(vec2 origin, vec2 size) {
    filter_ = rect{origin, size};
    record("touch filter " + point_text(origin) + " size " + point_text(size));
}

void view_controller::reset_touch_filter() {
    filter_.reset();
    record("touch filter reset");
}

void view_controller::enable_touch_filter() {
    filter_enabled_ = true;
    record("touch filter enabled");
}

void view_controller::disable_touch_filter() {
    filter_enabled_ = false;
    record("touch filter disabled");
}

bool view_controller::touch_passes(vec2 point) const {
    return !filter_enabled_ || !filter_ || filter_->contains(point);
}

void view_controller::enter_background() {
    if (background_) return;
    // The flag changes before the signal, so handlers see the new state, and a repeated call
    // signals nothing.
    background_ = true;
    record("moved to background");
    moved_to_background.notify();
}

void view_controller::enter_foreground() {
    if (!background_) return;
    background_ = false;
    record("moved to foreground");
    moved_to_foreground.notify();
}

bool view_controller::touch_down(vec2 point) {
    event_scope scope(*this, event_depth_);
    // Only one touch is tracked: a second one first ends the touch in progress, at the new point.
    if (touching_) touch_up(point);
    record("touch down " + point_text(point));
    active_ = {};
    touching_ = false;
    if (!touch_passes(point)) {
        record("touch filtered");
        return false;
    }
    native_view_ptr top = top_modal_view();
    if (!top) top = root_;
    touch_capture cap;
    // A point that misses the top modal view is not offered to the views under it.
    if (!top || !top->capture_touch(point, {}, cap)) return false;
    active_ = cap;
    touching_ = true;
    // The widget gets the point with its view's shift taken off, the view gets the screen point:
    // with x 0.7 and a shift of 0.5 the widget hears 0.2. The target is empty when a background
    // swallowed the touch.
    if (auto target = cap.target.lock()) target->touch_began(point - cap.shift);
    if (auto view = cap.view.lock()) view->gesture_began(point);
    return true;
}

void view_controller::touch_move(vec2 point) {
    event_scope scope(*this, event_depth_);
    if (!touching_) return;
    if (auto target = active_.target.lock()) target->touch_moved(point - active_.shift);
    if (auto view = active_.view.lock()) view->gesture_moved(point);
}

void view_controller::touch_up(vec2 point) {
    event_scope scope(*this, event_depth_);
    if (!touching_) return;
    touching_ = false;
    record("touch up " + point_text(point));
    // The state is cleared before any handler runs, so a handler may start a new touch; the copy
    // still serves this release.
    touch_capture cap = active_;
    active_ = {};
    if (auto target = cap.target.lock()) {
        // Hit-tests the widget's tree again at the release point, so the widget learns whether the
        // finger was still on it.
        bool inside = target->root().touch_target(point, cap.shift) == target.get();
        target->touch_ended(point - cap.shift, inside);
    }
    if (auto view = cap.view.lock()) view->gesture_ended(point);
}

bool view_controller::tap(vec2 point) {
    event_scope scope(*this, event_depth_);
    bool taken = touch_down(point);
    // Does nothing when the touch was not taken, as `touching_` is then false.
    touch_up(point);
    return taken;
}

void view_controller::drag(vec2 from, vec2 to, int steps) {
    // Keeps the depth above 0 between the moves, so a view removed by one of them is not deleted
    // until the drag is over.
    event_scope scope(*this, event_depth_);
    if (!touch_down(from)) return;
    // From x 0.2 to 0.6 in 4 steps the moves are at 0.3, 0.4, 0.5 and 0.6; with 0 steps there are
    // none, only the release.
    for (int i = 1; i <= steps; ++i) touch_move(from + (to - from) * (static_cast<double>(i) / steps));
    touch_up(to);
}

bool view_controller::pinch(vec2 center, double from_span, double to_span, int steps) {
    event_scope scope(*this, event_depth_);
    util::ensure(from_span > 0 && to_span > 0, "view controller: a pinch's spans must be above 0");
    if (touching_) touch_up(center);
    record("pinch " + point_text(center) + " span " + dump_text::number(from_span) + " to " + dump_text::number(to_span));
    if (!touch_passes(center)) {
        record("touch filtered");
        return false;
    }
    native_view_ptr top = top_modal_view();
    if (!top) top = root_;
    touch_capture cap;
    if (!top || !top->capture_touch(center, {}, cap)) return false;
    auto target = cap.target.lock();
    // Unlike a touch, a pinch swallowed by a background counts as not taken.
    if (!target) return false;
    const vec2 at = center - cap.shift;
    target->pinch_began(at);
    for (int i = 1; i <= steps; ++i) {
        const double span = from_span + (to_span - from_span) * (static_cast<double>(i) / steps);
        // The scale is relative to the first span, not to the previous move: 0.2 to 0.4 in 4 steps
        // gives 1.25, 1.5, 1.75 and 2.
        target->pinch_moved(at, span / from_span);
    }
    target->pinch_ended();
    return true;
}

void view_controller::back() {
    event_scope scope(*this, event_depth_);
    native_view_ptr top = top_modal_view();
    if (!top) top = root_;
    if (!top) {
        record("back: no view");
        return;
    }
    top->back();
}

void view_controller::update(double dt) {
    event_scope scope(*this, event_depth_);
    if (root_) root_->tick(dt);
    // Handlers may show or close modal views during the loop, so it walks a copy. One closed by an
    // earlier handler is skipped, and one newly shown gets its first tick next frame.
    auto shown = modals_;
    for (const auto& m : shown)
        if (is_modal(*m.view)) m.view->tick(dt);
}

void view_controller::delete_later(native_view_ptr view) {
    if (!view) return;
    // A view is queued once however often it is removed; outside any event it is deleted right
    // away.
    if (std::find(pending_.begin(), pending_.end(), view) == pending_.end()) pending_.push_back(std::move(view));
    if (event_depth_ == 0) flush_deletions();
}

void view_controller::flush_deletions() {
    // The list is moved out first, so a deletion that queues further views cannot disturb the loop
    // over it; those are handled in the next round.
    while (!pending_.empty()) {
        auto list = std::move(pending_);
        pending_.clear();
        for (auto& v : list) {
            // A view put back on screen before the end of the event is not deleted.
            if (v->superview() || v == root_ || is_modal(*v)) continue;
            // Marks the view and lets go of the controller's reference; the object itself lives on
            // while other owners hold it.
            v->mark_deleted();
            record("delete " + v->label());
        }
    }
}

void view_controller::record(std::string event) {
    if (recording()) events_.push_back(std::move(event));
}

std::string view_controller::screen_dump(const dump_options& options) const {
    std::string out;
    if (root_) {
        out += "root view: ";
        std::string part;
        root_->dump(part, 0, options);
        out += part;
    } else {
        out += "root view: none\n";
    }
    // Numbered from 1 at the bottom, so the highest number is the view that takes the input.
    for (std::size_t i = 0; i < modals_.size(); ++i) {
        std::string part;
        modals_[i].view->dump(part, 0, options);
        std::size_t eol = part.find('\n');
        out += "modal view " + std::to_string(i + 1) + (modals_[i].blur ? " (blurred background): " : ": ") + part.substr(0, eol + 1);
        if (eol != std::string::npos) out += part.substr(eol + 1);
    }
    if (filter_) {
        out += "touch filter: " + point_text(filter_->origin) + " size " + point_text(filter_->size) +
               (filter_enabled_ ? "" : " (not filtering)") + "\n";
    }
    return out;
}

view_controller& views() { return service<view_controller>(); }

}  // namespace engine
