/*
 * Implements a tree of views in which each view may own a root widget, subviews, and views that a
 * subclass holds through held_views(). Ticks, touches and dumps walk all three, and the window
 * stack and side menu mostly just decide what is held, at which shift and whether it is on screen.
 * Callbacks may change the tree during a walk, so ticking and touch capture work on copies of the
 * lists, and signal senders keep themselves alive. Removed subviews and popped windows are handed
 * to views().delete_later.
 */
#include "engine/views/native_view.hpp"

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/widget_dump.hpp"

namespace engine {

native_view::native_view(widget_ptr root) : root_(std::move(root)) {}

native_view::~native_view() {
    // Subviews are shared and may outlive this view, so their back pointers must not be left
    // pointing at it.
    for (auto& s : subviews_) s->superview_ = nullptr;
}

std::string native_view::label() const {
    std::string out = kind();
    if (!name_.empty()) {
        out += ' ';
        out += dump_text::quoted(name_);
    }
    return out;
}

void native_view::record(const std::string& what) const { views().record(what); }

void native_view::enable() {
    enabled_ = true;
    if (root_) root_->set_enabled(true);
}

void native_view::disable() {
    enabled_ = false;
    if (root_) root_->set_enabled(false);
}

bool native_view::enabled() const { return enabled_; }

void native_view::set_origin(vec2 o) {
    // With a root widget the geometry lives in the widget alone; the view's own fields serve only
    // views without one, which leaves no second copy to keep in step.
    if (root_) root_->set_origin(o);
    else origin_ = o;
}

vec2 native_view::origin() const { return root_ ? root_->origin() : origin_; }

void native_view::set_size(vec2 s) {
    if (root_) root_->set_size(s);
    else size_ = s;
}

vec2 native_view::size() const { return root_ ? root_->size() : size_; }

void native_view::add_subview(native_view_ptr view) {
    util::ensure(view != nullptr && view.get() != this, "native view: no subview given");
    // A view already here keeps its place, and nothing is recorded.
    if (view->superview_ == this) return;
    if (view->superview_) view->superview_->remove_subview(*view);
    view->superview_ = this;
    // Must follow the removal from the old parent, which passes the view to delete_later. While
    // the flag is set, tick and capture_touch ignore the view.
    view->deleted_ = false;
    record("add subview " + view->label() + " to " + label());
    subviews_.push_back(std::move(view));
}

bool native_view::remove_subview(const native_view& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const native_view_ptr& v) { return v.get() == &view; });
    if (it == subviews_.end()) return false;
    // Holds the view past the erase, which may drop the last other reference while the label is
    // still needed.
    native_view_ptr gone = *it;
    subviews_.erase(it);
    gone->superview_ = nullptr;
    record("remove subview " + gone->label() + " from " + label());
    views().delete_later(gone);
    return true;
}

void native_view::tick(double dt) {
    if (deleted_) return;
    // A handler may release the last outside reference to this view, so it holds itself until the
    // tick ends.
    auto keep = shared_from_this();
    update_signal.notify(dt);
    for (const auto& h : held_views()) h.view->tick(dt);
    auto subs = subviews_;
    // A subview removed by an earlier one in this loop is skipped, since its superview_ has
    // changed; one added during the loop waits for the next tick.
    for (const auto& s : subs)
        if (s->superview_ == this) s->tick(dt);
}

void native_view::back() {
    record("back " + label());
    auto keep = shared_from_this();
    back_signal.notify();
}

bool native_view::capture_touch(vec2 point, vec2 shift, touch_capture& out) {
    if (deleted_) return false;
    bool taken = false;
    auto subs = subviews_;
    // Goes from the last subview to the first, then through the held views and finally the root:
    // the reverse of the order in which dump writes them.
    for (auto it = subs.rbegin(); it != subs.rend() && !taken; ++it) taken = (*it)->capture_touch(point, shift, out);
    if (!taken) {
        auto held = held_views();
        for (auto it = held.rbegin(); it != held.rend() && !taken; ++it) {
            // Shifts add up on the way down: an incoming (10, 0) and a held shift of (200, 0)
            // search that view at (210, 0).
            if (it->on_screen) taken = it->view->capture_touch(point, shift + it->shift, out);
        }
    }
    if (!taken && root_) {
        if (root_->widget_at(point, shift)) {
            out.view = weak_from_this();
            out.shift = shift;
            widget* target = root_->touch_target(point, shift);
            // The touch may hit the root without finding a widget that accepts it; the view then
            // still takes the touch, with an empty target.
            out.target = target ? target->weak_from_this() : std::weak_ptr<widget>{};
            taken = true;
        }
    }
    // Runs after the children have answered, so a disabled parent overrides what they captured.
    // The touch still counts as taken and does not fall through to views behind.
    if (taken && !enabled_) {
        // Input is off for everything this view holds: the touch ends here.
        out.target.reset();
        out.view = weak_from_this();
    }
    return taken;
}

void native_view::dump(std::string& out, int depth, const dump_options& options) const {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += label();
    std::string state = dump_state();
    if (!enabled_) state += state.empty() ? "disabled" : ", disabled";
    if (!state.empty()) out += " (" + state + ")";
    out += '\n';
    for (const auto& h : held_views()) {
        if (!h.on_screen) continue;
        // The shift goes into a copy, so it affects this held view's branch and not the root or
        // the subviews below.
        dump_options inner = options;
        inner.shift = options.shift + h.shift;
        h.view->dump(out, depth + 1, inner);
    }
    if (root_) dump_widget_tree(*root_, depth + 1, out, options);
    for (const auto& s : subviews_) s->dump(out, depth + 1, options);
}

// --- window stack ---

window_stack::window_stack(native_view_ptr first) : first_(std::move(first)) {
    util::ensure(first_ != nullptr, "window stack: no first window given");
}

void window_stack::push(native_view_ptr window) {
    util::ensure(window != nullptr, "window stack: no window given");
    record("push " + window->label() + " on " + label());
    pushed_.push_back(std::move(window));
}

// The first window is not in pushed_ and so cannot be popped; with nothing pushed the result is
// null.
native_view_ptr window_stack::pop() {
    if (pushed_.empty()) {
        record("pop " + label() + ": nothing pushed");
        return nullptr;
    }
    native_view_ptr top = pushed_.back();
    pushed_.pop_back();
    record("pop " + top->label() + " from " + label());
    views().delete_later(top);
    return top;
}

native_view_ptr window_stack::top() const { return pushed_.empty() ? first_ : pushed_.back(); }

std::vector<native_view::held> window_stack::held_views() const {
    std::vector<held> out;
    out.push_back({first_, {}, pushed_.empty()});
    // Only the last pushed window is on screen: with two pushed, the flags are false, false, true
    // counting the first window. The covered ones stay in the list, so they keep ticking.
    for (std::size_t i = 0; i < pushed_.size(); ++i) out.push_back({pushed_[i], {}, i + 1 == pushed_.size()});
    return out;
}

std::string window_stack::dump_state() const { return std::to_string(pushed_.size()) + " pushed"; }

// --- side menu window ---

side_menu_window::side_menu_window(native_view_ptr window) : window_(std::move(window)) {
    util::ensure(window_ != nullptr, "side menu window: no window given");
}

void side_menu_window::open(native_view_ptr menu) {
    util::ensure(menu != nullptr, "side menu window: no menu given");
    record("open side menu " + menu->label() + " in " + label());
    menu_ = std::move(menu);
    open_ = true;
}

void side_menu_window::close() {
    record("close side menu in " + label());
    open_ = false;
    menu_ = nullptr;
}

void side_menu_window::set_window_offset(vec2 offset) { offset_ = offset; }

std::vector<native_view::held> side_menu_window::held_views() const {
    std::vector<held> out;
    // The menu comes before the window. Touches are offered in reverse, so the window is asked
    // first and the menu gets only what the shifted window does not take.
    if (open_ && menu_) out.push_back({menu_, {}, true});
    out.push_back({window_, offset_, true});
    return out;
}

std::string side_menu_window::dump_state() const {
    std::string s = open_ ? "menu open" : "menu closed";
    if (offset_ != vec2{}) s += ", offset " + dump_text::number(offset_.x);
    return s;
}

// --- move gesture view ---

move_gesture_view::move_gesture_view(widget_ptr root) : native_view(std::move(root)) {}

bool move_gesture_view::capture_touch(vec2 point, vec2 shift, touch_capture& out) {
    if (deleted()) return false;
    // Replaces the base search: any point inside the rectangle is taken, whether or not a widget
    // lies there, and the empty target leaves the touch to the view itself.
    rect area{origin() + shift, size()};
    if (!area.contains(point)) return false;
    out.view = weak_from_this();
    out.target.reset();
    out.shift = shift;
    return true;
}

void move_gesture_view::gesture_began(vec2) {
    // Checked only at the start: a gesture refused here stays silent to its end, while one already
    // running continues if the view is disabled midway.
    if (!enabled()) return;
    touching_ = true;
}

void move_gesture_view::gesture_moved(vec2 point) {
    if (!touching_) return;
    auto keep = shared_from_this();
    moved.notify(point);
}

void move_gesture_view::gesture_ended(vec2 point) {
    if (!touching_) return;
    // Cleared before the signal, so a handler that ends the gesture again does not trigger a
    // second release.
    touching_ = false;
    auto keep = shared_from_this();
    released.notify(point);
}

std::string move_gesture_view::dump_state() const {
    rect r{origin(), size()};
    return "at " + dump_text::number(r.origin.x) + "," + dump_text::number(r.origin.y) + " size " +
           dump_text::number(r.size.x) + "x" + dump_text::number(r.size.y);
}

}  // namespace engine
