/*
 * Keeps the tree of widgets and works out, only when asked, where each one lies on the screen.
 * Setters that affect geometry store their value and call invalidate(); queries such as
 * screen_rect() or widget_at() first call update_layout(), which runs one pass over the whole tree
 * if its root is marked. In a pass, preferred sizes are collected from the content, then place()
 * goes down from the root fixing rectangle, transform and clip, and gathers the bounds that the
 * touch search relies on. A parent shares ownership of its children, while a child's link to its
 * parent is a plain pointer that must be cleared whenever the two are separated.
 */
#include "engine/widgets/widget.hpp"

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

namespace {

// Smallest rectangle around both: unit squares at (0, 0) and (2, 0) give one at (0, 0) of size 3
// by 1. An empty input would still stretch the result to its origin, so place() filters those out
// first.
rect united(const rect& a, const rect& b) {
    double l = std::min(a.left(), b.left()), t = std::min(a.top(), b.top());
    double r = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
    return rect{{l, t}, {r - l, bottom - t}};
}

}  // namespace

widget::widget() = default;

// Children and layout are shared pointers and may outlive this widget, so their links back to it
// are cleared here.
widget::~widget() {
    for (auto& c : children_) {
        c->parent_ = nullptr;
        c->in_layout_ = nullptr;
    }
    if (layout_) layout_->attach(nullptr);
}

// --- tree ---

void widget::add_child(widget_ptr child) {
    util::ensure(child != nullptr, "widget: no child given");
    // A widget without children holds nothing: no walk up a deep tree for every new leaf.
    util::ensure(child.get() != this && (child->children_.empty() || !child->is_ancestor_of(*this)),
                 "widget: a widget cannot hold itself");
    // Adding a child to the parent it already has changes nothing, not even its place in the
    // order.
    if (child->parent_ == this) return;
    // Taking a child from its old parent is part of adding it, so a widget never sits in two
    // lists. The `child` argument keeps it alive in between.
    if (child->parent_) child->parent_->remove_child(*child);
    child->parent_ = this;
    children_.push_back(std::move(child));
    invalidate();
}

bool widget::remove_child(const widget& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const widget_ptr& c) { return c.get() == &child; });
    if (it == children_.end()) return false;
    widget_ptr keep = *it;  // stays alive until it is fully detached
    // The layout drops the child while it is still in the list and linked to this widget; the
    // links are cut afterwards.
    if (layout_) layout_->remove_widget(child);
    children_.erase(it);
    keep->parent_ = nullptr;
    keep->in_layout_ = nullptr;
    // The removed widget is now the root of its own tree and needs a pass of its own; the next
    // line marks the tree it left.
    keep->invalidate();
    invalidate();
    return true;
}

void widget::remove_from_parent() {
    if (parent_) parent_->remove_child(*this);
}

// Searches depth first and returns the first match, so with duplicate ids an earlier child's whole
// subtree wins over a later sibling. The widget itself is not tested.
widget_ptr widget::find_child(std::string_view id) const {
    for (const auto& c : children_) {
        if (c->id_ == id) return c;
        if (auto found = c->find_child(id)) return found;
    }
    return nullptr;
}

widget& widget::root() {
    widget* w = this;
    while (w->parent_) w = w->parent_;
    return *w;
}

const widget& widget::root() const {
    const widget* w = this;
    while (w->parent_) w = w->parent_;
    return *w;
}

bool widget::is_ancestor_of(const widget& other) const {
    for (const widget* w = other.parent_; w; w = w->parent_)
        if (w == this) return true;
    return false;
}

// --- layout ---

void widget::set_layout(layout_ptr l) {
    if (layout_ == l) return;
    if (layout_) layout_->attach(nullptr);
    layout_ = std::move(l);
    if (layout_) {
        util::ensure(layout_->outer_ == nullptr, "widget: the layout is already nested in another layout");
        // A layout serves one widget at a time: the former owner gives it up, which detaches it,
        // before it is attached here.
        if (layout_->owner_ && layout_->owner_ != this) layout_->owner_->set_layout(nullptr);
        layout_->attach(this);
        // An alignment set on the widget before it had a layout is handed over now, so the two
        // setters may come in either order. align::none leaves the layout's own alignment as it
        // is.
        if (layout_alignment_ != align::none) layout_->alignment_ = layout_alignment_;
    }
    invalidate();
}

void widget::set_layout_alignment(alignment_flags a) {
    layout_alignment_ = a;
    if (layout_) layout_->set_alignment(a);
    invalidate();
}

// --- requested geometry ---

void widget::set_origin(vec2 o) {
    origin_ = o;
    invalidate();
}

void widget::set_size(vec2 s) {
    width_ = s.x;
    height_ = s.y;
    invalidate();
}

void widget::set_width(double w) {
    width_ = w;
    invalidate();
}

void widget::set_height(double h) {
    height_ = h;
    invalidate();
}

// Without a fixed width, preferred_size() takes it from the content again.
void widget::clear_width() {
    width_.reset();
    invalidate();
}

void widget::clear_height() {
    height_.reset();
    invalidate();
}

void widget::set_offset(vec2 o) {
    offset_ = o;
    invalidate();
}

// Fixes all four sides, so none of them follows the kind's default margins any longer.
void widget::set_margins(edges m) {
    margin_left_ = m.left;
    margin_right_ = m.right;
    margin_top_ = m.top;
    margin_bottom_ = m.bottom;
    invalidate();
}

void widget::set_left_margin(double v) {
    margin_left_ = v;
    invalidate();
}
void widget::set_right_margin(double v) {
    margin_right_ = v;
    invalidate();
}
void widget::set_top_margin(double v) {
    margin_top_ = v;
    invalidate();
}
void widget::set_bottom_margin(double v) {
    margin_bottom_ = v;
    invalidate();
}

edges widget::margins() const {
    edges d = kind_margins();
    return {margin_left_.value_or(d.left), margin_right_.value_or(d.right), margin_top_.value_or(d.top),
            margin_bottom_.value_or(d.bottom)};
}

void widget::set_hsize_policy(size_policy p) {
    hpolicy_ = p;
    invalidate();
}

void widget::set_vsize_policy(size_policy p) {
    vpolicy_ = p;
    invalidate();
}

void widget::set_size_policy(size_policy h, size_policy v) {
    hpolicy_ = h;
    vpolicy_ = v;
    invalidate();
}

void widget::set_alignment(alignment_flags a) {
    alignment_ = a;
    invalidate();
}

void widget::set_self_anchor(vec2 a) {
    self_anchor_ = a;
    invalidate();
}

void widget::set_parent_anchor(vec2 a) {
    parent_anchor_ = a;
    invalidate();
}

void widget::set_pivot(vec2 p) {
    pivot_ = p;
    invalidate();
}

void widget::set_scale(vec2 s) {
    scale_ = s;
    invalidate();
}

void widget::set_hidden(bool hidden) {
    // Setting the same state again must not cost a new layout pass.
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    invalidate();
}

bool widget::visible() const {
    for (const widget* w = this; w; w = w->parent_)
        if (w->hidden_) return false;
    return true;
}

// Needs no invalidate(): this flag plays no part in the layout, and effectively_enabled() walks up
// the parents each time it is asked.
void widget::set_enabled(bool enabled) { enabled_ = enabled; }

bool widget::effectively_enabled() const {
    for (const widget* w = this; w; w = w->parent_)
        if (!w->enabled_) return false;
    return true;
}

// --- computed geometry ---

void widget::invalidate() {
    // Marks this widget and its ancestors, up to the first one already marked: its own
    // ancestors were marked with it, and none of them has asked for its preferred size since
    // (asking would have cleared its mark). So building or changing a deep nest costs the
    // levels that changed, not the whole depth each time. Every widget passed (also the last)
    // tells its layouts that their remembered sizes are stale.
    ++layout_generation_;
    dirty_ = true;
    preferred_valid_ = false;
    for (widget* w = parent_; w; w = w->parent_) {
        ++w->layout_generation_;
        // Read before the flags are overwritten. A widget that is dirty but has a valid preferred
        // size does not stop the walk: it was measured since it was marked, so the widgets above
        // may hold sizes based on the old value.
        bool marked = w->dirty_ && !w->preferred_valid_;
        w->dirty_ = true;
        w->preferred_valid_ = false;
        if (marked) break;
    }
}

vec2 widget::layout_content_size() const {
    // Without a layout the content size is zero; margins count only around a layout.
    if (!layout_) return {};
    edges m = margins();
    vec2 p = layout_->preferred_size();
    return {p.x + m.horizontal(), p.y + m.vertical()};
}

vec2 widget::content_size() const { return layout_content_size(); }

vec2 widget::preferred_size() const {
    if (!preferred_valid_) {
        vec2 p{0, 0};
        // Measuring the content is skipped when both sides are fixed. With only the width fixed at
        // 0.3 and a content of 0.2 by 0.1, the result is 0.3 by 0.1.
        if (!width_ || !height_) p = content_size();
        preferred_ = {width_.value_or(p.x), height_.value_or(p.y)};
        preferred_valid_ = true;
    }
    return preferred_;
}

void widget::update_layout() const {
    const widget& r = root();
    // Looking at the root is enough, because invalidate() carries the mark up to it. The cast lets
    // const queries refresh the computed geometry.
    if (r.dirty_) const_cast<widget&>(r).run_layout();
}

void widget::run_layout() {
    ++widget_toolkit().layout_passes;
    vec2 s = preferred_size();
    rect screen{{0, 0}, {1, 1}};
    // The root is placed on a screen of size 1 by 1 as if that were its parent. With both anchors
    // at 0.5, no origin and a width of 0.4, x is 0.5 - 0.2 = 0.3.
    vec2 pos{screen.size.x * parent_anchor_.x + origin_.x - s.x * self_anchor_.x,
             screen.size.y * parent_anchor_.y + origin_.y - s.y * self_anchor_.y};
    // The huge rectangle stands for no clipping at the root.
    place(rect{pos, s}, transform2{}, rect{{-1e9, -1e9}, {2e9, 2e9}});
}

// Place of a child that no layout positions, relative to this widget's full size and not to the
// area inside its margins. It reads geometry_, so place() must have set that first. Both anchors
// at 1 put a child of width 0.2 in a parent of width 1 at x = 0.8, flush right.
rect widget::free_rect(const widget& child) const {
    vec2 s = child.preferred_size();
    vec2 mine = geometry_.size;
    return rect{{mine.x * child.parent_anchor_.x + child.origin_.x - s.x * child.self_anchor_.x,
                 mine.y * child.parent_anchor_.y + child.origin_.y - s.y * child.self_anchor_.y},
                s};
}

void widget::place(const rect& assigned, const transform2& to_screen, const rect& clip) {
    // The offset is added after the layout has decided, so it shifts this widget and its subtree
    // without moving its siblings.
    geometry_ = rect{assigned.origin + offset_, assigned.size};
    vec2 p{pivot_.x * geometry_.size.x, pivot_.y * geometry_.size.y};
    // The shift keeps the pivot point still while scaling. For a width of 0.4, pivot 0.5 and scale
    // 2, p is 0.2 and the shift -0.2, so local 0.2 maps to 0.4 - 0.2 = 0.2, where it was.
    transform2 local{scale_, {geometry_.origin.x + p.x * (1 - scale_.x), geometry_.origin.y + p.y * (1 - scale_.y)}};
    to_screen_ = to_screen.then(local);
    screen_rect_ = to_screen_.apply(rect{{0, 0}, geometry_.size});
    clip_ = clip;
    dirty_ = false;

    edges m = margins();
    // Margins larger than the widget give an empty content area rather than a negative size.
    rect content{{m.left, m.top}, {std::max(0.0, geometry_.size.x - m.horizontal()), std::max(0.0, geometry_.size.y - m.vertical())}};
    // Cleared before arranging, so a rectangle left from an earlier pass is not taken for one
    // assigned in this pass.
    for (auto& c : children_) c->assigned_now_ = false;
    arrange_children(content);
    rect child_clip = clips_children() ? clip_.intersected(screen_rect_) : clip_;
    bounds_ = screen_rect_;
    for (auto& c : children_) {
        if (c->assigned_now_) {
            c->place(c->assigned_, to_screen_, child_clip);
        } else if (c->in_layout_ && c->hidden_) {
            // A hidden child of a layout collapses to nothing instead of being positioned by its
            // anchors. It is still placed, which clears the dirty marks in its subtree.
            c->place(rect{{0, 0}, {0, 0}}, to_screen_, child_clip);
        } else {
            c->place(free_rect(*c), to_screen_, child_clip);
        }
        // Children may reach beyond their parent, so the bounds grow with them. Hidden and empty
        // ones are left out, and an empty parent starts from its first visible child instead of
        // stretching from its own origin.
        if (!c->hidden_ && !c->bounds_.empty()) bounds_ = bounds_.empty() ? c->bounds_ : united(bounds_, c->bounds_);
    }
}

void widget::arrange_children(const rect& content) {
    if (layout_) layout_->arrange(content);
}

// Only notes the rectangle; place() applies it once arrange_children() has returned.
void widget::place_child(widget& child, const rect& r) {
    child.assigned_ = r;
    child.assigned_now_ = true;
}

rect widget::geometry() const {
    update_layout();
    return geometry_;
}

rect widget::screen_rect() const {
    update_layout();
    return screen_rect_;
}

vec2 widget::map_to_root(vec2 local) const {
    update_layout();
    return to_screen_.apply(local);
}

bool widget::on_screen() const {
    update_layout();
    if (!visible()) return false;
    // A widget of zero size has no area to overlap the clip, so its origin decides.
    if (screen_rect_.empty()) return clip_.contains(screen_rect_.origin);
    return clip_.intersects(screen_rect_);
}

// --- touches ---

widget* widget::widget_at(vec2 screen_point, vec2 origin) {
    update_layout();
    // Layout coordinates start at the root's own zero, so the place where the tree is shown is
    // subtracted: x = 0.7 with an origin of 0.5 is looked up at 0.2.
    return find_at(*this, screen_point - origin);
}

widget* widget::find_at(widget& w, vec2 p) {
    // `bounds_` holds the whole subtree, so a miss skips it at once.
    if (w.hidden_ || !w.bounds_.contains(p) || !w.clip_.contains(p)) return nullptr;
    // Goes backwards so that of overlapping siblings the last added gets the point, and asks
    // children before the widget itself.
    for (auto it = w.children_.rbegin(); it != w.children_.rend(); ++it) {
        if (widget* found = find_at(**it, p)) return found;
    }
    return w.screen_rect_.contains(p) && w.hit_inside(p) ? &w : nullptr;
}

widget* widget::touch_target(vec2 screen_point, vec2 origin) {
    // The hit widget may not take touches, for example a caption inside a button, so the search
    // climbs to the nearest enabled ancestor that does. It can climb past the widget it was called
    // on, and gives null when the root is passed.
    widget* w = widget_at(screen_point, origin);
    while (w && !(w->accepts_touches() && w->effectively_enabled())) w = w->parent_;
    return w;
}

// --- dump ---

void widget::describe(std::string& /*line*/) const {}

// The string_view makes this compare the text of the kind.
bool widget::dump_transparent() const { return id_.empty() && std::string_view(kind()) == "widget"; }

// --- properties ---

const widget_kind& widget::registered_kind() {
    // Built once, on the first call, so other code can ask for it without depending on the order
    // in which static objects are set up.
    static const widget_kind kind{
        "widget", nullptr, &make_kind<widget>,
        {member_property<&widget::set_id>("id"),
         custom_property<widget>("origin", value_type::vector, [](widget& w, const property_value& v) { w.set_origin(v.as_vec2("origin")); }),
         custom_property<widget>("size", value_type::vector, [](widget& w, const property_value& v) { w.set_size(v.as_vec2("size")); }),
         member_property<&widget::set_width>("width"),
         member_property<&widget::set_height>("height"),
         member_property<&widget::set_offset>("offset"),
         member_property<&widget::set_margins>("margins"),
         member_property<&widget::set_left_margin>("left_margin"),
         member_property<&widget::set_right_margin>("right_margin"),
         member_property<&widget::set_top_margin>("top_margin"),
         member_property<&widget::set_bottom_margin>("bottom_margin"),
         member_property<&widget::set_hsize_policy>("hsize_policy"),
         member_property<&widget::set_vsize_policy>("vsize_policy"),
         member_property<&widget::set_alignment>("alignment"),
         member_property<&widget::set_layout_alignment>("layout_alignment"),
         member_property<&widget::set_self_anchor>("self_anchor"),
         member_property<&widget::set_parent_anchor>("parent_anchor"),
         member_property<&widget::set_pivot>("pivot"),
         custom_property<widget>("scale", value_type::scale,
                                 [](widget& w, const property_value& v) {
                                     // The loader passes a lone number through unchanged, so both
                                     // forms arrive here.
                                     if (v.is_vec2()) w.set_scale(v.as_vec2("scale"));
                                     else w.set_scale(v.as_number("scale"));
                                 }),
         member_property<&widget::set_hidden>("hidden"),
         member_property<&widget::set_enabled>("enabled"),
         member_property<&widget::set_layout>("layout"),
         custom_property<widget>("children", value_type::widgets, [](widget& w, const property_value& v) {
             // Appends to the children already there; setting the property does not replace them.
             for (const auto& child : v.as_list("children")) w.add_child(child.as_widget("children"));
         })}};
    return kind;
}

}  // namespace engine
