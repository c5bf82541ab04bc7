/*
 * Runs the life of views: each owns a native engine view, the connections to its signals and a
 * delegate record with a fallback. Native signals enter through update and back, and handlers are
 * reached through dispatch. A view ends through finalize, which tells the delegate, cleans up and
 * releases the native view. Stacked windows and side menus are views built around an existing
 * window, so that window must be valid first.
 */
#include "game/scripts/ui/core/view.hpp"

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui::core {

namespace {

// Calls `handler` of the record, else of the fallback.
template <class Member, class... Args>
void dispatch(const delegate_ptr& record, const delegate_ptr& fallback, Member member, Args&&... args) {
    // The choice is made for each handler separately: a record that sets only `finished` still
    // gets `on_back` from the fallback. If neither sets the handler, nothing happens.
    if (record && (*record).*member) {
        auto handler = (*record).*member;  // the record may change while the handler runs
        handler(std::forward<Args>(args)...);
    } else if (fallback && (*fallback).*member) {
        auto handler = (*fallback).*member;
        handler(std::forward<Args>(args)...);
    }
}

}  // namespace

delegate_ptr plain_fallback_delegate() {
    auto d = std::make_shared<view_delegate>();
    d->finished = [](view&) {};
    d->on_back = [](view&) {};
    d->destroy = [](view_delegate&) {};
    return d;
}

delegate_ptr stack_fallback_delegate() {
    auto d = plain_fallback_delegate();
    // Handlers take a plain view, so the cast finds the stack; for a view of another kind Back
    // does nothing here.
    d->on_back = [](view& v) {
        if (auto* s = dynamic_cast<stacked_window*>(&v)) s->pop_window();
    };
    d->on_window_pushed = [](stacked_window&) {};
    d->on_window_poped = [](stacked_window&) {};
    return d;
}

const char* native_kind_name(native_kind kind) {
    switch (kind) {
        case native_kind::widget_view: return "widget view";
        case native_kind::window_view: return "window view";
        case native_kind::window_stack: return "window stack";
        case native_kind::side_menu_window: return "side-menu window";
        case native_kind::move_gesture_view: return "move-gesture view";
    }
    return "widget view";
}

std::string type_name(const view& v) { return std::string(v.get_type()); }

// --- view ---

view::~view() = default;

// Replaces both records together. This may happen inside a handler, because dispatch runs a copy
// of it.
void view::install(delegate_ptr record, delegate_ptr fallback) {
    delegate_ = std::move(record);
    fallback_ = std::move(fallback);
}

void view::wrap(engine::widget_ptr root) {
    engine::native_view_ptr native;
    switch (wrapper()) {
        case native_kind::widget_view: native = std::make_shared<engine::widget_view>(root); break;
        case native_kind::window_view: native = std::make_shared<engine::window_view>(root); break;
        case native_kind::move_gesture_view: native = std::make_shared<engine::move_gesture_view>(root); break;
        case native_kind::window_stack:
            // A stack needs a first window: the built widget tree becomes it.
            native = std::make_shared<engine::window_stack>(std::make_shared<engine::window_view>(root));
            break;
        case native_kind::side_menu_window:
            native = std::make_shared<engine::side_menu_window>(std::make_shared<engine::window_view>(root));
            break;
    }
    adopt(native, true);
}

// The view must already be owned by a shared_ptr, or weak_from_this gives an empty pointer to
// bind. The binding is weak because the view keeps these connections itself, and a strong one
// would make it own itself.
void view::adopt(engine::native_view_ptr native, bool with_update) {
    pdata_ = std::move(native);
    pdata_->set_name(type_name(*this));
    std::weak_ptr<view> weak = weak_from_this();
    if (with_update) {
        keep(pdata_->update_signal.connect_scoped(util::bind_weak(weak, &view::update)));
    }
    keep(pdata_->back_signal.connect_scoped(util::bind_weak(weak, &view::back)));
}

void view::update(double) {}

void view::back() {
    if (!valid()) return;
    call_on_back();
}

void view::destroy() {
    // The handler runs while the delegate and native view are still in place; release then drops
    // them.
    call_destroy();
    release();
}

void view::release() {
    // Taken out first: a handle may drop the last owner of something whose clean-up asks
    // this view again.
    auto connections = std::move(connections_);
    connections_.clear();
    // fallback_ stays set. With delegate_ empty, call_destroy returns at once, so a second destroy
    // does not run the handler again.
    delegate_.reset();
    pdata_.reset();
}

void view::keep(engine::scoped_connection c) { connections_.push_back(std::move(c)); }

void view::finalize() {
    if (finalized_) return;
    // Set before any handler runs, so a finalize called from `finished` or the clean-up returns at
    // once.
    finalized_ = true;
    auto keep = weak_from_this().lock();  // a handler may drop the last owner
    // Comes first, so the handler can still use the native view and read what the view holds, such
    // as a dialog's result.
    call_finished();
    on_destroy();
    destroy();
    // Whatever the type's own clean-up did, a finalized view ends invalid, so that late
    // replies holding it drop themselves.
    release();
}

void view::call_finished() { dispatch(delegate_, fallback_, &view_delegate::finished, *this); }

void view::call_on_back() { dispatch(delegate_, fallback_, &view_delegate::on_back, *this); }

void view::call_destroy() {
    if (!delegate_) return;
    // The handler receives the record by reference, so this copy keeps it alive if the handler
    // replaces or drops the view's delegate.
    delegate_ptr record = delegate_;
    dispatch(record, fallback_, &view_delegate::destroy, *record);
}

void view::enable() {
    if (pdata_) pdata_->enable();
}

void view::disable() {
    if (pdata_) pdata_->disable();
}

void view::set_origin(double x, double y) {
    // Geometry calls demand a native view, whereas enable and disable quietly ignore a released
    // one.
    util::ensure(valid(), "set_origin: the view has no native view");
    pdata_->set_origin({x, y});
}

engine::vec2 view::get_origin() const {
    util::ensure(valid(), "get_origin: the view has no native view");
    return pdata_->origin();
}

void view::set_size(double w, double h) {
    util::ensure(valid(), "set_size: the view has no native view");
    pdata_->set_size({w, h});
}

engine::vec2 view::get_size() const {
    util::ensure(valid(), "get_size: the view has no native view");
    return pdata_->size();
}

// --- delegate builder ---

delegate_builder::delegate_builder(delegate_ptr record) : record_(std::move(record)) {
    util::ensure(record_ != nullptr, "delegate_builder: no delegate record given");
}

delegate_builder::delegate_builder(view_delegate record) : record_(std::make_shared<view_delegate>(std::move(record))) {}

void delegate_builder::build(view& v) const {
    // A view already released keeps no delegate.
    if (!v.valid()) return;
    // The record is shared, not copied: building on two views gives both the same one. The
    // fallback comes from the view, so each kind keeps its own defaults.
    v.install(record_, v.fallback_delegate());
}

// --- window ---

void window::add_subview(view& v) {
    util::ensure(valid() && v.valid(), "add_subview: a view without native view");
    pdata()->add_subview(v.pdata());
}

void window::remove_subview(view& v) {
    util::ensure(valid(), "remove_subview: the window has no native view");
    // A subview that has already been released has nothing to detach and is skipped.
    if (v.pdata()) pdata()->remove_subview(*v.pdata());
}

// --- stacked window ---

stacked_window_builder stacked_window::builder(std::shared_ptr<window> first) {
    return stacked_window_builder(std::move(first));
}

std::shared_ptr<stacked_window> stacked_window_builder::build() const {
    util::ensure(first_ && first_->valid(), "stacked_window.builder: the first window has no native view");
    auto s = std::make_shared<stacked_window>();
    s->kind_ = type_of<stacked_window>();
    // The delegate starts as a second record with the default handlers, since call_destroy does
    // nothing without one.
    s->install(stack_fallback_delegate(), stack_fallback_delegate());
    // No update connection is made for a stack built this way; only Back is connected.
    s->adopt(std::make_shared<engine::window_stack>(first_->pdata()), false);
    s->first_ = first_;
    return s;
}

// The first window is held outside stack_, so popping cannot remove it. After pushing A and B the
// top is B; one pop gives A, another gives the first window.
std::shared_ptr<window> stacked_window::top() const { return stack_.empty() ? first_ : stack_.back(); }

// Casting an empty pointer gives an empty pointer, so this is null after release, and callers test
// it.
std::shared_ptr<engine::window_stack> stacked_window::native() const {
    return std::dynamic_pointer_cast<engine::window_stack>(pdata());
}

void stacked_window::call_window_pushed() {
    dispatch(delegate(), fallback(), &view_delegate::on_window_pushed, *this);
}

void stacked_window::call_window_poped() { dispatch(delegate(), fallback(), &view_delegate::on_window_poped, *this); }

void stacked_window::push_window(std::shared_ptr<window> w) {
    util::ensure(w && w->valid(), "push_window: the window has no native view");
    auto keep = weak_from_this().lock();
    // Must precede the push_back below, while top() still gives the window about to be covered.
    if (auto current = top()) current->moved_to_background();
    if (auto n = native()) n->push(w->pdata());
    stack_.push_back(w);
    call_window_pushed();
    // false marks a window that has just been pushed; pop_window passes true for one that is
    // uncovered again.
    w->moved_to_foreground(false);
}

void stacked_window::pop_window() {
    auto keep = weak_from_this().lock();
    if (!stack_.empty()) {
        std::shared_ptr<window> last = stack_.back();
        // The native stack lets go of the window before finalize releases its native view.
        if (auto n = native()) n->pop();
        // Finalized while still in the stack: its `finished` handler sees it as `top`.
        last->finalize();
        // Searched for instead of popped from the back, because handlers run by finalize may have
        // pushed or removed windows.
        auto it = std::find(stack_.begin(), stack_.end(), last);
        if (it != stack_.end()) stack_.erase(it);
    }
    // Also runs when nothing was pushed: the first window stays, the pop is still reported and
    // that window is brought to the foreground again.
    call_window_poped();
    if (auto t = top()) t->moved_to_foreground(true);
}

// --- side menu ---

side_menu_builder side_menu::builder(std::shared_ptr<window> w) { return side_menu_builder(std::move(w)); }

std::shared_ptr<side_menu> side_menu_builder::build() const {
    util::ensure(window_ && window_->valid(), "side_menu.builder: the window has no native view");
    auto s = std::make_shared<side_menu>();
    s->kind_ = type_of<side_menu>();
    s->install(plain_fallback_delegate(), plain_fallback_delegate());
    s->adopt(std::make_shared<engine::side_menu_window>(window_->pdata()), false);
    // Held here so that the wrapped window lives at least as long as the menu object.
    s->window_ = window_;
    return s;
}

std::shared_ptr<engine::side_menu_window> side_menu::native() const {
    return std::dynamic_pointer_cast<engine::side_menu_window>(pdata());
}

void side_menu::open(view& v) {
    util::ensure(v.valid(), "side_menu.open: the view has no native view");
    // The flag is set even without a native menu, so it records the last request, not what the
    // engine shows.
    open_ = true;
    if (auto n = native()) n->open(v.pdata());
}

void side_menu::close() {
    open_ = false;
    if (auto n = native()) n->close();
}

engine::vec2 side_menu::window_offset() const {
    auto n = native();
    // Without a native menu the offset reads as a default vec2, and setting it has no effect.
    return n ? n->window_offset() : engine::vec2{};
}

void side_menu::set_window_offset(engine::vec2 offset) {
    if (auto n = native()) n->set_window_offset(offset);
}

// --- move gesture view ---

std::shared_ptr<engine::move_gesture_view> move_gesture_view::native() const {
    // Null after release, and also if the view was wrapped in another native class.
    return std::dynamic_pointer_cast<engine::move_gesture_view>(pdata());
}

}  // namespace ui::core
