#pragma once
// The engine's native views: what the game's views wrap their widget trees in.
//
//   widget_view        a widget tree anywhere on screen (status panel, overlays, dialogs)
//   window_view        a full screen
//   window_stack       a stack of windows over a first one; only the top one shows
//   side_menu_window   a window (the stack) that moves aside by its window offset to uncover a
//                      menu view under it
//   move_gesture_view  a touch area that reports each move and the release of a touch
//
// Every native view has an origin and a size (those of its root widget when it has one), an
// enabled flag for input, subviews drawn over it (removed ones are deleted by the engine after
// the current event), a per-frame update signal with the elapsed seconds, and a back signal.
// What happens to them is recorded in the view controller's event list.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_dump.hpp"

namespace engine {

class native_view;
using native_view_ptr = std::shared_ptr<native_view>;

// Where a touch went: the widget under it (or none, when the touch was swallowed by a view's
// background), the native view holding it, and the shift of that view's content on screen.
struct touch_capture {
    std::weak_ptr<native_view> view;
    std::weak_ptr<widget> target;
    vec2 shift;
};

class native_view : public std::enable_shared_from_this<native_view> {
public:
    explicit native_view(widget_ptr root = nullptr);
    virtual ~native_view();
    native_view(const native_view&) = delete;
    native_view& operator=(const native_view&) = delete;

    virtual const char* kind() const { return "widget_view"; }

    // A name for the record and the screen dump (the game names a view after its type).
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    std::string label() const;  // kind and name: widget_view "ui::status_panel"

    const widget_ptr& root_widget() const { return root_; }

    // Input on or off for the view's widget tree (and the views it holds).
    void enable();
    void disable();
    bool enabled() const;

    void set_origin(vec2 o);
    vec2 origin() const;
    void set_size(vec2 s);
    vec2 size() const;

    // Subviews lie over the view's own content, later ones over earlier ones.
    void add_subview(native_view_ptr view);
    // Takes the subview off the screen at once; the engine deletes it after the current event.
    bool remove_subview(const native_view& view);
    const std::vector<native_view_ptr>& subviews() const { return subviews_; }
    native_view* superview() const { return superview_; }
    // True once the engine has deleted the view (after its removal).
    bool deleted() const { return deleted_; }

    native_signal<double> update_signal;
    native_signal<> back_signal;

    // --- called by the engine ---
    // The frame: this view's update signal, then the views it holds, then its subviews.
    void tick(double dt);
    // The device's Back key, delivered to this view.
    virtual void back();
    // Finds what a touch at a screen point goes to; false when the point misses this view.
    virtual bool capture_touch(vec2 point, vec2 shift, touch_capture& out);
    // Gesture views hear about the touches they captured.
    virtual void gesture_began(vec2 /*point*/) {}
    virtual void gesture_moved(vec2 /*point*/) {}
    virtual void gesture_ended(vec2 /*point*/) {}
    // The screen dump of this view and what it holds.
    virtual void dump(std::string& out, int depth, const dump_options& options = {}) const;
    void mark_deleted() { deleted_ = true; }

protected:
    // Views held as content (windows of a stack, the menu and window of a side menu), in
    // drawing order, with the shift of each on screen.
    struct held {
        native_view_ptr view;
        vec2 shift;
        bool on_screen;
    };
    virtual std::vector<held> held_views() const { return {}; }
    virtual std::string dump_state() const { return {}; }
    bool content_takes_touches() const { return enabled_; }
    void record(const std::string& what) const;

private:
    std::string name_;
    widget_ptr root_;
    std::vector<native_view_ptr> subviews_;
    native_view* superview_ = nullptr;
    vec2 origin_;
    vec2 size_{1, 1};
    bool enabled_ = true;
    bool deleted_ = false;
};

class widget_view : public native_view {
public:
    using native_view::native_view;
};

class window_view : public native_view {
public:
    using native_view::native_view;
    const char* kind() const override { return "window_view"; }
};

class window_stack : public native_view {
public:
    explicit window_stack(native_view_ptr first);
    const char* kind() const override { return "window_stack"; }

    void push(native_view_ptr window);
    // Takes the top pushed window off; the first window is never popped (null then).
    native_view_ptr pop();
    const native_view_ptr& first() const { return first_; }
    native_view_ptr top() const;
    std::size_t size() const { return pushed_.size(); }
    const std::vector<native_view_ptr>& pushed() const { return pushed_; }

protected:
    std::vector<held> held_views() const override;
    std::string dump_state() const override;

private:
    native_view_ptr first_;
    std::vector<native_view_ptr> pushed_;
};

class side_menu_window : public native_view {
public:
    explicit side_menu_window(native_view_ptr window);
    const char* kind() const override { return "side_menu_window"; }

    void open(native_view_ptr menu);
    void close();
    bool is_open() const { return open_; }
    const native_view_ptr& window() const { return window_; }
    const native_view_ptr& menu() const { return menu_; }

    // How far the window is moved aside (x, fractions of the screen width; y stays 0).
    vec2 window_offset() const { return offset_; }
    void set_window_offset(vec2 offset);

protected:
    std::vector<held> held_views() const override;
    std::string dump_state() const override;

private:
    native_view_ptr window_;
    native_view_ptr menu_;
    bool open_ = false;
    vec2 offset_;
};

class move_gesture_view : public native_view {
public:
    explicit move_gesture_view(widget_ptr root = nullptr);
    const char* kind() const override { return "move_gesture_view"; }

    native_signal<vec2> moved;     // each move of a touch that began on the view
    native_signal<vec2> released;  // the end of that touch

    bool capture_touch(vec2 point, vec2 shift, touch_capture& out) override;
    void gesture_began(vec2 point) override;
    void gesture_moved(vec2 point) override;
    void gesture_ended(vec2 point) override;

protected:
    std::string dump_state() const override;

private:
    bool touching_ = false;
};

}  // namespace engine
