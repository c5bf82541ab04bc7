#pragma once
// The view framework. Every screen is a view: it builds its widget tree once (`build_ui`),
// wraps it in a native view of its kind, hears the frame tick (`update`) and the Back key
// (`back`), and ends with `finalize`, which tells its delegate (`finished`) and releases it.
//
// Kinds, their native view and their fallback delegate:
//   view               widget view                      plain
//   window             window view                      plain
//   stacked_window     window stack over a first window stack (Back pops the top window)
//   side_menu          side-menu window over a window   plain
//   move_gesture_view  move-gesture view                plain
//
// Views live in std::shared_ptr; asynchronous replies hold a std::weak_ptr and test `valid()`,
// which is false from the end of `finalize` on.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/assertion.hpp"
#include "engine/views/native_view.hpp"
#include "engine/widgets/widget.hpp"
#include "game/scripts/util/signal.hpp"

namespace ui::core {

class view;
class window;
class stacked_window;
class side_menu;
using view_ptr = std::shared_ptr<view>;

// A view's type, comparable across views: `v.get_type() == type_of<crew_view>()`. It is the
// name the kind declares, its module path (`static constexpr view_type kind_name =
// "ui.confirm_window";`), which is also the name its native view has in the engine's record
// and the screen dump, so that moving a C++ type between namespaces changes neither. Every
// kind declares its own; one that forgets it takes its parent's name, which the builders
// refuse for the framework's own kinds.
using view_type = std::string_view;
template <class T>
constexpr view_type type_of() {
    return T::kind_name;
}

// A delegate record. Handlers it lacks are taken from the fallback record of the view's kind.
struct view_delegate {
    std::function<void(view&)> finished;
    std::function<void(view&)> on_back;
    std::function<void(view_delegate&)> destroy;  // given the record itself
    std::function<void(stacked_window&)> on_window_pushed;
    std::function<void(stacked_window&)> on_window_poped;
};
using delegate_ptr = std::shared_ptr<view_delegate>;

// The fallback records: the plain one does nothing (and has no window handlers); the stack's
// `on_back` pops the top window and its window handlers do nothing.
delegate_ptr plain_fallback_delegate();
delegate_ptr stack_fallback_delegate();

enum class native_kind { widget_view, window_view, window_stack, side_menu_window, move_gesture_view };
const char* native_kind_name(native_kind kind);

template <class T>
class view_builder;
class stacked_window_builder;
class side_menu_builder;

class view : public std::enable_shared_from_this<view> {
public:
    view() = default;
    virtual ~view();
    view(const view&) = delete;
    view& operator=(const view&) = delete;

    // `ui.core.view.builder(T)`: `view::builder<T>().build(args...)` makes a T, hands the
    // arguments to its `build_ui` and wraps the root widget in T's native view.
    template <class T>
    static view_builder<T> builder() {
        return view_builder<T>();
    }

    // --- type-level values ---
    static constexpr view_type kind_name = "ui.core.view";
    virtual native_kind wrapper() const { return native_kind::widget_view; }
    // The record used for the handlers an installed delegate lacks.
    virtual delegate_ptr fallback_delegate() const { return plain_fallback_delegate(); }

    // --- operations screens override ---
    // The base builds nothing. A screen declares its own `build_ui` with the arguments its
    // builder passes; the builder calls the screen's, not this one.
    engine::widget_ptr build_ui() { return nullptr; }
    virtual void update(double dt);
    // The base calls the delegate's `on_back` with the view.
    virtual void back();
    virtual void on_destroy() {}
    // The base calls the delegate's `destroy` with the record, then drops the delegate and
    // the native view. A type that overrides it does its own clean-up instead.
    virtual void destroy();

    // --- operations ---
    // `finished`, then `on_destroy`, then `destroy`; and then, whatever `destroy` did, the
    // delegate and the native view are dropped. Once only: a second call does nothing.
    void finalize();
    bool valid() const { return pdata_ != nullptr; }
    bool finalized() const { return finalized_; }
    // The `kind_name` of the kind its builder made.
    view_type get_type() const { return kind_; }

    void enable();
    void disable();
    void set_origin(double x, double y);
    engine::vec2 get_origin() const;
    void set_size(double w, double h);
    engine::vec2 get_size() const;

    // `_pdata` and `_delegate`.
    const engine::native_view_ptr& pdata() const { return pdata_; }
    const delegate_ptr& delegate() const { return delegate_; }

    // Drops the delegate, the native view and every subscription of the view at once,
    // without any handler. `finalize` ends with it; the full reset may use it after calling an
    // overridden `destroy` directly.
    void release();

    // Keeps a subscription of the view (a click of one of its buttons, a signal of the game)
    // until the view is released or goes: after `finalize` none of its handlers runs. A
    // handler that may run while the view is going captures a weak_ptr all the same.
    void keep(engine::scoped_connection c);
    void keep(util::scoped_connection c);

    // Calls a handler of the delegate, or of the fallback when the delegate lacks it. Nothing
    // happens when neither has it, or once the view is released.
    void call_finished();
    void call_on_back();
    void call_destroy();

protected:
    const delegate_ptr& fallback() const { return fallback_; }

private:
    template <class T>
    friend class view_builder;
    friend class delegate_builder;
    friend class stacked_window;
    friend class side_menu;
    friend class stacked_window_builder;
    friend class side_menu_builder;

    // Wraps the root widget in the native view of this view's kind (steps 2 and 3 of building).
    void wrap(engine::widget_ptr root);
    void adopt(engine::native_view_ptr native, bool with_update);
    void install(delegate_ptr record, delegate_ptr fallback);

    engine::native_view_ptr pdata_;
    delegate_ptr delegate_;
    delegate_ptr fallback_;
    view_type kind_ = kind_name;
    std::vector<engine::scoped_connection> native_connections_;
    std::vector<util::scoped_connection> connections_;
    bool finalized_ = false;
};

// The name under which a view's native view appears in the record and the screen dump: the
// kind's declared name.
std::string type_name(const view& v);

// True when T declares a `kind_name` apart from the framework kind it derives from.
template <class T>
constexpr bool declares_own_kind_name();

template <class T>
class view_builder {
public:
    static_assert(declares_own_kind_name<T>(), "a view kind declares its own kind_name (its module path)");

    template <class... Args>
    std::shared_ptr<T> build(Args&&... args) const {
        auto v = std::make_shared<T>();
        view& base = *v;
        base.kind_ = type_of<T>();
        base.install(plain_fallback_delegate(), plain_fallback_delegate());
        engine::widget_ptr root = v->build_ui(std::forward<Args>(args)...);
        base.wrap(std::move(root));
        return v;
    }
};

// `ui.core.view.delegate_builder(record)`: `build(view)` makes the record the view's
// delegate (shared, not copied); what it lacks falls back to the fallback of the view's kind.
class delegate_builder {
public:
    explicit delegate_builder(delegate_ptr record);
    explicit delegate_builder(view_delegate record);
    void build(view& v) const;
    void build(const view_ptr& v) const { build(*v); }
    const delegate_ptr& record() const { return record_; }

private:
    delegate_ptr record_;
};

class window : public view {
public:
    static constexpr view_type kind_name = "ui.core.window";
    native_kind wrapper() const override { return native_kind::window_view; }

    // Puts that view's native view over this window's; removing takes it off (the engine
    // deletes it after the current event) and the caller then finalizes the removed view.
    void add_subview(view& v);
    void add_subview(const view_ptr& v) { add_subview(*v); }
    void remove_subview(view& v);
    void remove_subview(const view_ptr& v) { remove_subview(*v); }

    virtual std::string title() const { return "Window"; }
    virtual std::string tag() const { return ""; }
    // Texture id of the title icon, or none.
    virtual std::optional<std::string> icon() const { return std::nullopt; }
    virtual bool has_title_background() const { return true; }
    // With false on a window just pushed, with true on the window a pop uncovers.
    virtual void moved_to_foreground(bool /*from_background*/) {}
    // On the top window just before another is pushed over it.
    virtual void moved_to_background() {}
    // A window's own Back step, which the shell's Back chain runs before popping it.
    virtual bool has_on_back() const { return false; }
    virtual void on_back() {}
};

class stacked_window_builder;
class side_menu_builder;

class stacked_window : public window {
public:
    static constexpr view_type kind_name = "ui.core.stacked_window";
    native_kind wrapper() const override { return native_kind::window_stack; }
    delegate_ptr fallback_delegate() const override { return stack_fallback_delegate(); }

    // `ui.core.stacked_window.builder(first)`.
    static stacked_window_builder builder(std::shared_ptr<window> first);

    void push_window(std::shared_ptr<window> w);
    void pop_window();
    // The last pushed window, or `first` when none is pushed.
    std::shared_ptr<window> top() const;
    // Pushed windows; `first` is not counted.
    std::size_t size() const { return stack_.size(); }
    const std::shared_ptr<window>& first() const { return first_; }
    const std::vector<std::shared_ptr<window>>& stack() const { return stack_; }

    std::shared_ptr<engine::window_stack> native() const;

private:
    friend class stacked_window_builder;
    void call_window_pushed();
    void call_window_poped();

    std::shared_ptr<window> first_;
    std::vector<std::shared_ptr<window>> stack_;
};

class stacked_window_builder {
public:
    explicit stacked_window_builder(std::shared_ptr<window> first) : first_(std::move(first)) {}
    std::shared_ptr<stacked_window> build() const;

private:
    std::shared_ptr<window> first_;
};

class side_menu : public window {
public:
    static constexpr view_type kind_name = "ui.core.side_menu";
    native_kind wrapper() const override { return native_kind::side_menu_window; }

    // `ui.core.side_menu.builder(window)`.
    static side_menu_builder builder(std::shared_ptr<window> w);

    // Opens that view's native view as the side menu.
    void open(view& v);
    void open(const view_ptr& v) { open(*v); }
    void close();
    // The `side_menu` flag: true while the side menu is open; false before the first `open`.
    bool is_open() const { return open_; }
    // The `window` field: the window the menu slides from under.
    const std::shared_ptr<window>& wrapped_window() const { return window_; }

    std::shared_ptr<engine::side_menu_window> native() const;
    // The readable and writable window offset of the native side-menu window.
    engine::vec2 window_offset() const;
    void set_window_offset(engine::vec2 offset);

private:
    friend class side_menu_builder;
    std::shared_ptr<window> window_;
    bool open_ = false;
};

class side_menu_builder {
public:
    explicit side_menu_builder(std::shared_ptr<window> w) : window_(std::move(w)) {}
    std::shared_ptr<side_menu> build() const;

private:
    std::shared_ptr<window> window_;
};

class move_gesture_view : public view {
public:
    static constexpr view_type kind_name = "ui.core.move_gesture_view";
    native_kind wrapper() const override { return native_kind::move_gesture_view; }
    std::shared_ptr<engine::move_gesture_view> native() const;
};

template <class T>
constexpr bool declares_own_kind_name() {
    auto inherits = [](auto* framework_kind) {
        using K = std::remove_pointer_t<decltype(framework_kind)>;
        return std::is_base_of_v<K, T> && !std::is_same_v<K, T> && T::kind_name == K::kind_name;
    };
    return !inherits(static_cast<view*>(nullptr)) && !inherits(static_cast<window*>(nullptr)) &&
           !inherits(static_cast<move_gesture_view*>(nullptr));
}

}  // namespace ui::core
