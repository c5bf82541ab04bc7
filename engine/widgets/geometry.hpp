#pragma once
// Geometry of the widget toolkit. Every length is a fraction of the screen: x of its width,
// y of its height, so (1, 1) is the whole screen whatever the device.

#include <algorithm>
#include <string>

#include "engine/core/vec2.hpp"

namespace engine {

struct rect {
    vec2 origin;
    vec2 size;

    double left() const { return origin.x; }
    double top() const { return origin.y; }
    double right() const { return origin.x + size.x; }
    double bottom() const { return origin.y + size.y; }
    vec2 center() const { return origin + size * 0.5; }
    bool empty() const { return size.x <= 0 || size.y <= 0; }

    // Half-open on the far edges, so two touching rectangles never both hold a point.
    bool contains(vec2 p) const {
        return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
    }
    bool intersects(const rect& o) const {
        return left() < o.right() && o.left() < right() && top() < o.bottom() && o.top() < bottom();
    }
    rect intersected(const rect& o) const {
        double l = std::max(left(), o.left()), t = std::max(top(), o.top());
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return rect{{l, t}, {std::max(0.0, r - l), std::max(0.0, b - t)}};
    }
    friend bool operator==(const rect&, const rect&) = default;
};

struct edges {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
    friend bool operator==(const edges&, const edges&) = default;
};

// How a widget takes space in a layout, along one axis.
enum class size_policy {
    preferred,  // its preferred extent along the layout, fills across it (the default)
    fixed,      // exactly its preferred (or set) extent, never stretched or shrunk
    minimum,    // as little as it needs: its preferred extent, never stretched
    maximum,    // as much as it can get: shares the free space with the other maximum items
    expanding,  // the same as maximum
};

const char* size_policy_name(size_policy p);
bool parse_size_policy(const std::string& name, size_policy& out);
inline bool stretches(size_policy p) { return p == size_policy::maximum || p == size_policy::expanding; }

// Alignment flags: one horizontal and one vertical choice may be combined with |.
using alignment_flags = unsigned;
namespace align {
constexpr alignment_flags none = 0;
constexpr alignment_flags left = 0x01;
constexpr alignment_flags right = 0x02;
constexpr alignment_flags hcenter = 0x04;
constexpr alignment_flags top = 0x10;
constexpr alignment_flags bottom = 0x20;
constexpr alignment_flags vcenter = 0x40;
constexpr alignment_flags center = hcenter | vcenter;
constexpr alignment_flags horizontal_mask = 0x0f;
constexpr alignment_flags vertical_mask = 0xf0;
}  // namespace align

// "left|vcenter" -> flags; false for an unknown word.
bool parse_alignment(const std::string& text, alignment_flags& out);
std::string alignment_name(alignment_flags a);

// A per-axis scale and a shift: what maps a widget's own coordinates to the screen.
struct transform2 {
    vec2 scale{1, 1};
    vec2 shift{0, 0};
    vec2 apply(vec2 p) const { return {shift.x + scale.x * p.x, shift.y + scale.y * p.y}; }
    vec2 unapply(vec2 p) const {
        return {scale.x != 0 ? (p.x - shift.x) / scale.x : 0, scale.y != 0 ? (p.y - shift.y) / scale.y : 0};
    }
    rect apply(const rect& r) const { return {apply(r.origin), {r.size.x * scale.x, r.size.y * scale.y}}; }
    // this after inner: first `inner`, then this.
    transform2 then(const transform2& inner) const {
        return {{scale.x * inner.scale.x, scale.y * inner.scale.y}, apply(inner.shift)};
    }
};

}  // namespace engine
