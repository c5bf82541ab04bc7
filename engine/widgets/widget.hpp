#pragma once
// The widget: one node of a screen's widget tree. A widget has an id (its child name, by which
// screens and layout files find it), a place among its parent's children, requested geometry
// (origin, size or single extents, offset, margins, size policies, alignment, anchors, pivot,
// scale), the hidden and enabled flags, and optionally a layout for its children.
//
// Geometry is lazy: changing anything marks the tree dirty, and the next question about
// geometry (a rectangle, a hit test, a screen dump) lays the whole tree out once from its
// root. The root sits at its origin on the screen; a child managed by its parent's layout
// gets the rectangle the layout computes; any other child is placed by its own origin, with
// its `self_anchor` point (fractions of its own size) put at its `parent_anchor` point
// (fractions of the parent's size) plus the origin. `offset` moves a widget after placement,
// and `scale` grows it (and its subtree) about its `pivot` (fractions of its own size).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/geometry.hpp"
#include "engine/widgets/layout.hpp"

namespace engine {

template <class Object>
class object_kind;
using widget_kind = object_kind<widget>;  // the kind's properties (properties.hpp)

class widget : public std::enable_shared_from_this<widget> {
public:
    widget();
    virtual ~widget();
    widget(const widget&) = delete;
    widget& operator=(const widget&) = delete;

    // The kind's name as the screen dump and layout files write it ("text_button").
    virtual const char* kind() const { return "widget"; }
    static const widget_kind& registered_kind();

    // --- identity and tree ---
    const std::string& id() const { return id_; }
    void set_id(std::string id) { id_ = std::move(id); }

    widget* parent() const { return parent_; }
    const std::vector<widget_ptr>& children() const { return children_; }
    // Appends a child (taking it from its former parent); drawn over the earlier children.
    void add_child(widget_ptr child);
    // Removes a child, also from this widget's layout.
    bool remove_child(const widget& child);
    void remove_from_parent();
    // Depth-first in child order, descendants only; null when absent.
    widget_ptr find_child(std::string_view id) const;
    template <class T>
    std::shared_ptr<T> find(std::string_view id) const {
        return std::dynamic_pointer_cast<T>(find_child(id));
    }
    widget& root();
    const widget& root() const;
    bool is_ancestor_of(const widget& other) const;

    // --- layout ---
    void set_layout(layout_ptr l);
    const layout_ptr& layout() const { return layout_; }
    // Alignment of this widget's layout contents when they leave free space.
    void set_layout_alignment(alignment_flags a);
    alignment_flags layout_alignment() const { return layout_alignment_; }

    // --- requested geometry ---
    void set_origin(vec2 o);
    void set_origin(double x, double y) { set_origin(vec2{x, y}); }
    void set_size(vec2 s);  // sets both extents
    void set_size(double w, double h) { set_size(vec2{w, h}); }
    void set_width(double w);
    void set_height(double h);
    void clear_width();
    void clear_height();
    std::optional<double> requested_width() const { return width_; }
    std::optional<double> requested_height() const { return height_; }
    vec2 requested_origin() const { return origin_; }

    void set_offset(vec2 o);
    vec2 offset() const { return offset_; }

    // Content margins: the layout works inside them. Unset sides take the kind's default
    // (frames and buttons take the insets of their borders texture).
    void set_margins(edges m);
    void set_left_margin(double v);
    void set_right_margin(double v);
    void set_top_margin(double v);
    void set_bottom_margin(double v);
    edges margins() const;
    edges default_margins() const { return kind_margins(); }

    void set_hsize_policy(size_policy p);
    void set_vsize_policy(size_policy p);
    void set_size_policy(size_policy h, size_policy v);
    size_policy hsize_policy() const { return hpolicy_; }
    size_policy vsize_policy() const { return vpolicy_; }

    // Where the widget sits in the cell its parent's layout gives it, when it does not fill it.
    void set_alignment(alignment_flags a);
    alignment_flags alignment() const { return alignment_; }

    void set_self_anchor(vec2 a);
    void set_parent_anchor(vec2 a);
    vec2 self_anchor() const { return self_anchor_; }
    vec2 parent_anchor() const { return parent_anchor_; }
    void set_pivot(vec2 p);
    vec2 pivot() const { return pivot_; }
    void set_scale(vec2 s);
    void set_scale(double s) { set_scale(vec2{s, s}); }
    vec2 scale() const { return scale_; }

    void set_hidden(bool hidden);
    void hide() { set_hidden(true); }
    void show() { set_hidden(false); }
    bool hidden() const { return hidden_; }
    bool visible() const;  // neither it nor an ancestor is hidden

    void set_enabled(bool enabled);
    void enable() { set_enabled(true); }
    void disable() { set_enabled(false); }
    bool enabled() const { return enabled_; }
    bool effectively_enabled() const;  // it and every ancestor

    // --- computed geometry (lays the tree out first when anything changed) ---
    // The size this widget asks for: its set extents, else what its content needs.
    vec2 preferred_size() const;
    // Place and size relative to the parent, after layout and offset, before scale.
    rect geometry() const;
    vec2 origin() const { return geometry().origin; }
    vec2 size() const { return geometry().size; }
    // The rectangle on screen (scale of it and its ancestors applied).
    rect screen_rect() const;
    // A point of this widget (its own units, (0, 0) its top-left) on the screen.
    vec2 map_to_root(vec2 local) const;
    void update_layout() const;

    // --- touches ---
    // The deepest visible widget under a screen point (later children first), or null.
    // `origin` shifts the whole tree, for native views that are moved on screen.
    widget* widget_at(vec2 screen_point, vec2 origin = {});
    // The widget that a touch at the point goes to: the nearest widget at or above the hit
    // that takes touches and is enabled (it and its ancestors); a disabled one passes the touch
    // on to its parents, as a disabled card lets a swipe through to its pager. Null when there
    // is none.
    widget* touch_target(vec2 screen_point, vec2 origin = {});
    virtual bool accepts_touches() const { return false; }
    // Whether a screen point inside the widget's rectangle hits the widget itself (its
    // children are asked first either way); a kind that draws only part of its rectangle lets
    // the rest through to what lies below.
    virtual bool hit_inside(vec2 /*screen_point*/) const { return true; }
    virtual void touch_began(vec2 /*point*/) {}
    virtual void touch_moved(vec2 /*point*/) {}
    // `inside`: the touch ended over this widget.
    virtual void touch_ended(vec2 /*point*/, bool /*inside*/) {}
    virtual void touch_cancelled() {}
    // A two-finger pinch that the touch target under its centre takes: `point` is the centre
    // between the fingers, `factor` their distance now over their distance when it began.
    virtual void pinch_began(vec2 /*point*/) {}
    virtual void pinch_moved(vec2 /*point*/, double /*factor*/) {}
    virtual void pinch_ended() {}

    // --- screen dump ---
    // Appends what this kind shows (text, texture, state) to its dump line.
    virtual void describe(std::string& line) const;
    // Plain unnamed widgets are left out of the dump; their children move up a level.
    virtual bool dump_transparent() const;
    // Children that a clip area hides are not on screen; the dump asks this.
    bool on_screen() const;

    // --- subscriptions ---
    // Keeps a handle for as long as the widget lives, so that a handler whoever built the
    // widget connected to it (a builder's click handler) ends with the widget.
    void keep(scoped_connection c) { kept_.push_back(std::move(c)); }

protected:
    // What this kind needs when no extent is set: a layout's preferred size plus margins for
    // plain widgets; measured text, texture sizes and so on for the others.
    virtual vec2 content_size() const;
    virtual edges kind_margins() const { return {}; }
    // Lays out the children within the content rectangle; scroll areas shift their content.
    virtual void arrange_children(const rect& content);
    virtual bool clips_children() const { return false; }
    // The preferred size or the looks changed: lay the tree out again before the next question.
    void invalidate();
    vec2 layout_content_size() const;  // the layout's preferred size plus margins, or (0, 0)

    // Called by kinds that manage their own child placement (scroll areas).
    void place_child(widget& child, const rect& r);

private:
    friend class engine::layout;
    void place(const rect& assigned, const transform2& to_screen, const rect& clip);
    rect free_rect(const widget& child) const;
    void run_layout();
    static widget* find_at(widget& w, vec2 p);

    std::string id_;
    widget* parent_ = nullptr;
    std::vector<widget_ptr> children_;
    layout_ptr layout_;
    engine::layout* in_layout_ = nullptr;  // the layout (of the parent) that holds this widget
    alignment_flags layout_alignment_ = align::none;

    vec2 origin_;
    std::optional<double> width_;
    std::optional<double> height_;
    vec2 offset_;
    std::optional<double> margin_left_, margin_right_, margin_top_, margin_bottom_;
    size_policy hpolicy_ = size_policy::preferred;
    size_policy vpolicy_ = size_policy::preferred;
    alignment_flags alignment_ = align::none;
    vec2 self_anchor_;
    vec2 parent_anchor_;
    vec2 pivot_{0.5, 0.5};
    vec2 scale_{1, 1};
    bool hidden_ = false;
    bool enabled_ = true;

    // Layout results.
    std::uint64_t layout_generation_ = 1;  // changes whenever its layouts' sizes may have changed
    mutable bool dirty_ = true;
    mutable bool preferred_valid_ = false;
    mutable vec2 preferred_;
    rect geometry_;
    rect assigned_;
    bool assigned_now_ = false;
    transform2 to_screen_;
    rect screen_rect_;
    rect bounds_;  // screen rectangle of it and its visible subtree
    rect clip_{{-1e9, -1e9}, {2e9, 2e9}};

    std::vector<scoped_connection> kept_;
};

}  // namespace engine
