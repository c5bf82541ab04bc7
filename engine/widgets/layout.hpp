#pragma once
// Layouts: a horizontal row, a vertical column, or a layer of items stacked on each other.
// A layout belongs to one widget (its owner); every widget added to it, also through nested
// layouts, becomes a child of the owner. The owner's layout pass asks the layout for the
// rectangles of its widgets within the owner's content rectangle (inside its margins).
//
// Along the layout, items get their preferred extent; free space goes in equal shares to the
// items whose policy is maximum (or expanding), or, when none stretches, is left over and the
// items are packed by the layout's alignment (start by default). When space is short, items of
// the preferred and maximum policies shrink first, then minimum items; fixed items never.
// Across the layout, preferred and maximum items fill the extent; fixed and minimum items keep
// their preferred extent and sit by their own alignment (else the layout's; else the start).
// Hidden widgets take no space. A set extent counts as fixed unless the policy stretches. A
// nested layout stretches along an axis when one of its items does.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/widgets/geometry.hpp"

namespace engine {

class widget;
class layout;
using widget_ptr = std::shared_ptr<widget>;
using layout_ptr = std::shared_ptr<layout>;
template <class Object>
class object_kind;
using layout_kind = object_kind<layout>;  // the kind's properties (properties.hpp)

enum class layout_direction { horizontal, vertical, layer };

class layout : public std::enable_shared_from_this<layout> {
public:
    struct item {
        widget_ptr widget;  // exactly one of the two is set
        layout_ptr nested;
    };

    explicit layout(layout_direction direction);
    virtual ~layout();
    layout(const layout&) = delete;
    layout& operator=(const layout&) = delete;

    const char* kind() const;
    static const layout_kind& registered_kind();  // abstract: the properties of every layout
    layout_direction direction() const { return direction_; }

    void add_widget(widget_ptr w);
    void add_layout(layout_ptr nested);
    // Takes the widget out of this layout or a nested one; it stays a child of the owner.
    bool remove_widget(const widget& w);
    const std::vector<item>& items() const { return items_; }
    bool holds(const widget& w) const;  // directly or through nested layouts

    double spacing() const { return spacing_; }
    void set_spacing(double s);

    // Across-the-layout policy of this layout as an item of another layout.
    size_policy cross_size_policy() const { return cross_policy_; }
    void set_size_policy(size_policy p);

    alignment_flags alignment() const { return alignment_; }
    void set_alignment(alignment_flags a);

    widget* owner() const { return owner_; }

    vec2 preferred_size() const;
    // Does this layout, as an item, want to stretch along the given axis?
    bool stretches(bool horizontal_axis) const;
    size_policy policy(bool horizontal_axis) const;

    // Computes the rectangles of the visible widgets within `content` (owner coordinates).
    void arrange(const rect& content) const;

private:
    friend class widget;
    void attach(widget* owner);  // owner of this and the nested layouts; parents the widgets
    void changed() const;
    static void assign(const item& it, const rect& r);

    layout_direction direction_;
    std::vector<item> items_;
    double spacing_ = 0;
    size_policy cross_policy_ = size_policy::preferred;
    alignment_flags alignment_ = align::none;
    widget* owner_ = nullptr;
    layout* outer_ = nullptr;

    // What a layout pass asks of a nested layout again at every level above it, remembered
    // while the owner has not changed (its generation): a deep nest of layouts is laid out in
    // time linear in its size.
    struct remembered {
        std::uint64_t generation = 0;
        bool has_preferred = false;
        vec2 preferred;
        signed char stretches[2] = {-1, -1};  // horizontal, vertical; -1 not known
    };
    bool fresh() const;  // false when nothing can be remembered (no owner)
    vec2 measure() const;
    mutable remembered remembered_;
};

class horizontal_layout : public layout {
public:
    horizontal_layout() : layout(layout_direction::horizontal) {}
    static const layout_kind& registered_kind();
};

class vertical_layout : public layout {
public:
    vertical_layout() : layout(layout_direction::vertical) {}
    static const layout_kind& registered_kind();
};

class layer_layout : public layout {
public:
    layer_layout() : layout(layout_direction::layer) {}
    static const layout_kind& registered_kind();
};

}  // namespace engine
