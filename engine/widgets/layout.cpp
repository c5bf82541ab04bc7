/*
 * Measures and places the items of rows, columns and layers, where an item is a widget or a
 * further layout. Preferred sizes and policies are gathered from the items upwards; arrange() then
 * hands rectangles down, recording them in widgets and recursing into nested layouts. Rows and
 * columns share one path by speaking of main (along the layout) and cross (across it). Measured
 * answers are remembered for one layout generation of the owning widget, so nothing is remembered
 * before attach() has given an owner.
 */
#include "engine/widgets/layout.hpp"

#include <algorithm>

#include "engine/core/assertion.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/widget.hpp"

namespace engine {

namespace {

// With horizontal false, (0.2, 0.5) has main 0.5 and cross 0.2; make() turns such a pair back into
// x and y.
double main_of(vec2 v, bool horizontal) { return horizontal ? v.x : v.y; }
double cross_of(vec2 v, bool horizontal) { return horizontal ? v.y : v.x; }
vec2 make(double main, double cross, bool horizontal) { return horizontal ? vec2{main, cross} : vec2{cross, main}; }

// Tells which policies take the whole extent across a row or column, and on both axes of a layer.
bool fills(size_policy p) { return p == size_policy::preferred || stretches(p); }

// Position within `extent` of something `size` long, by the alignment's choice on one axis.
double aligned(alignment_flags a, bool horizontal, double extent, double size) {
    alignment_flags end = horizontal ? align::right : align::bottom;
    alignment_flags mid = horizontal ? align::hcenter : align::vcenter;
    // The far edge wins if both flags are set, and no flag means the near edge. In an extent of 1,
    // a size of 0.4 lands at 0.6 for the far edge and 0.3 for the middle. A size larger than the
    // extent gives a negative offset with either flag.
    if (a & end) return extent - size;
    if (a & mid) return (extent - size) / 2;
    return 0;
}

alignment_flags axis_part(alignment_flags a, bool horizontal) {
    return a & (horizontal ? align::horizontal_mask : align::vertical_mask);
}

// The figures of one visible item during a single arrange() run. `main` starts as the preferred
// extent and is the one field that stretching and shrinking change. `item` points into items_, so
// that list must not change during the run.
struct entry {
    const layout::item* item;
    vec2 preferred;
    size_policy main_policy;
    size_policy cross_policy;
    bool explicit_main;
    bool explicit_cross;
    alignment_flags alignment;
    double main = 0;
};

// A nested layout counts as visible even when all its widgets are hidden, so it still takes up
// spacing in a row or column.
bool item_visible(const layout::item& it) { return it.nested || !it.widget->hidden(); }

vec2 item_preferred(const layout::item& it) {
    return it.widget ? it.widget->preferred_size() : it.nested->preferred_size();
}

size_policy item_policy(const layout::item& it, bool horizontal) {
    if (it.nested) return it.nested->policy(horizontal);
    return horizontal ? it.widget->hsize_policy() : it.widget->vsize_policy();
}

bool item_explicit(const layout::item& it, bool horizontal) {
    // Nested layouts have no set extent; only a widget can be kept from filling or shrinking by
    // one.
    if (!it.widget) return false;
    return horizontal ? it.widget->requested_width().has_value() : it.widget->requested_height().has_value();
}

}  // namespace

// A widget just has its rectangle recorded, while a nested layout arranges its own items at once,
// so one arrange() call reaches all the layouts nested below.
void layout::assign(const item& it, const rect& r) {
    if (it.widget) {
        it.widget->assigned_ = r;
        it.widget->assigned_now_ = true;
    } else {
        it.nested->arrange(r);
    }
}

layout::layout(layout_direction direction) : direction_(direction) {}

layout::~layout() {
    for (auto& it : items_) {
        // Items are shared and can outlive this layout, so their back pointers are cleared. A
        // widget that has since moved to another layout keeps its link to that one.
        if (it.widget && it.widget->in_layout_ == this) it.widget->in_layout_ = nullptr;
        if (it.nested) it.nested->outer_ = nullptr;
    }
}

const char* layout::kind() const {
    switch (direction_) {
        case layout_direction::horizontal: return "horizontal_layout";
        case layout_direction::vertical: return "vertical_layout";
        case layout_direction::layer: return "layer_layout";
    }
    return "layout";
}

void layout::add_widget(widget_ptr w) {
    util::ensure(w != nullptr, "layout: no widget given");
    // Keeps the widget in one layout at a time. Adding it again to the same layout moves it to the
    // end.
    if (w->in_layout_) w->in_layout_->remove_widget(*w);
    w->in_layout_ = this;
    items_.push_back(item{w, nullptr});
    // Without an owner there is no parent to give yet; attach() does it later.
    if (owner_) {
        if (w->parent() != owner_) owner_->add_child(w);
        w->in_layout_ = this;  // add_child may have taken it from another layout of the old parent
    }
    changed();
}

void layout::add_layout(layout_ptr nested) {
    util::ensure(nested != nullptr, "layout: no layout given");
    // Takes only a layout that stands free: not this one, not one nested in another, not one owned
    // by a widget.
    util::ensure(nested.get() != this && nested->outer_ == nullptr && nested->owner_ == nullptr,
                 "layout: the layout already belongs elsewhere");
    nested->outer_ = this;
    items_.push_back(item{nullptr, nested});
    if (owner_) nested->attach(owner_);
    changed();
}

bool layout::remove_widget(const widget& w) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->widget.get() == &w) {
            if (it->widget->in_layout_ == this) it->widget->in_layout_ = nullptr;
            // This may drop the last reference to the widget, so `w` is not used after it. The
            // iterator is invalid too, hence the return straight away.
            items_.erase(it);
            changed();
            return true;
        }
        if (it->nested && it->nested->remove_widget(w)) return true;
    }
    return false;
}

bool layout::holds(const widget& w) const {
    for (const auto& it : items_) {
        if (it.widget.get() == &w) return true;
        if (it.nested && it.nested->holds(w)) return true;
    }
    return false;
}

void layout::set_spacing(double s) {
    spacing_ = s;
    changed();
}

void layout::set_size_policy(size_policy p) {
    cross_policy_ = p;
    changed();
}

void layout::set_alignment(alignment_flags a) {
    alignment_ = a;
    changed();
}

void layout::changed() const {
    // Nested layouts carry the same owner, so a change at any depth reaches it directly. Without
    // an owner there are no remembered answers to go stale.
    if (owner_) owner_->invalidate();
}

void layout::attach(widget* owner) {
    owner_ = owner;
    // Generations are counted by each owner for itself, so a new owner could show the same number
    // as the old one. Dropping the answers here keeps them from being taken as current.
    remembered_ = {};
    for (auto& it : items_) {
        if (it.widget) {
            if (owner && it.widget->parent() != owner) owner->add_child(it.widget);
            // Set after add_child(), as in add_widget(), since that call may change the link.
            it.widget->in_layout_ = this;
        } else {
            it.nested->attach(owner);
        }
    }
}

size_policy layout::policy(bool horizontal_axis) const {
    // A single stretching item makes the whole layout ask for free space on that axis. Failing
    // that, the layout's own policy counts only across it: for the height of a row or the width of
    // a column.
    if (stretches(horizontal_axis)) return size_policy::maximum;
    bool along = (direction_ == layout_direction::horizontal) == horizontal_axis;
    if (direction_ == layout_direction::layer || along) return size_policy::preferred;
    return cross_policy_;
}

bool layout::fresh() const {
    // False tells the caller to work the answer out and store nothing, since without an owner
    // there is no generation to date it by.
    if (!owner_) return false;
    if (remembered_.generation != owner_->layout_generation_) {
        remembered_ = {};
        remembered_.generation = owner_->layout_generation_;
    }
    return true;
}

bool layout::stretches(bool horizontal_axis) const {
    bool keep = fresh();
    // Below 0 means not worked out yet, which sets it apart from a remembered "no", stored as 0.
    signed char& known = remembered_.stretches[horizontal_axis ? 0 : 1];
    if (keep && known >= 0) return known != 0;
    bool out = false;
    for (const auto& it : items_) {
        if (!item_visible(it)) continue;
        // The qualified name is needed because this member hides the free function.
        if (engine::stretches(item_policy(it, horizontal_axis))) {
            out = true;
            break;
        }
    }
    if (keep) known = out ? 1 : 0;
    return out;
}

vec2 layout::preferred_size() const {
    bool keep = fresh();
    if (keep && remembered_.has_preferred) return remembered_.preferred;
    vec2 out = measure();
    if (keep) {
        remembered_.has_preferred = true;
        remembered_.preferred = out;
    }
    return out;
}

vec2 layout::measure() const {
    if (direction_ == layout_direction::layer) {
        // Layer items lie over each other, so the largest extent on each axis is enough and
        // spacing plays no part.
        vec2 out{0, 0};
        for (const auto& it : items_) {
            if (!item_visible(it)) continue;
            vec2 p = item_preferred(it);
            out.x = std::max(out.x, p.x);
            out.y = std::max(out.y, p.y);
        }
        return out;
    }
    bool horizontal = direction_ == layout_direction::horizontal;
    double main = 0, cross = 0;
    int n = 0;
    for (const auto& it : items_) {
        if (!item_visible(it)) continue;
        vec2 p = item_preferred(it);
        main += main_of(p, horizontal);
        cross = std::max(cross, cross_of(p, horizontal));
        ++n;
    }
    // Spacing goes between items only: extents of 0.2, 0.3 and 0.1 with a spacing of 0.05 make 0.6
    // + 0.1 = 0.7.
    if (n > 1) main += spacing_ * (n - 1);
    return make(main, cross, horizontal);
}

void layout::arrange(const rect& content) const {
    if (direction_ == layout_direction::layer) {
        for (const auto& it : items_) {
            if (!item_visible(it)) continue;
            vec2 p = item_preferred(it);
            // The widget's alignment replaces the layout's as a whole here. A widget with just
            // `left` set sits at the top, even if the layout says bottom.
            alignment_flags a = it.widget && it.widget->alignment() != align::none ? it.widget->alignment() : alignment_;
            vec2 size, pos;
            for (bool h : {true, false}) {
                size_policy pol = item_policy(it, h);
                // An extent set on the widget overrules the filling of `preferred`, but not that
                // of `maximum` or `expanding`.
                bool fill = fills(pol) && !(pol == size_policy::preferred && item_explicit(it, h));
                double extent = main_of(content.size, h);
                double s = fill ? extent : main_of(p, h);
                double at = fill ? 0 : aligned(axis_part(a, h), h, extent, s);
                (h ? size.x : size.y) = s;
                (h ? pos.x : pos.y) = (h ? content.origin.x : content.origin.y) + at;
            }
            assign(it, rect{pos, size});
        }
        return;
    }

    bool horizontal = direction_ == layout_direction::horizontal;
    std::vector<entry> entries;
    entries.reserve(items_.size());
    for (const auto& it : items_) {
        if (!item_visible(it)) continue;
        entry e{&it,
                item_preferred(it),
                item_policy(it, horizontal),
                item_policy(it, !horizontal),
                item_explicit(it, horizontal),
                item_explicit(it, !horizontal),
                it.widget ? it.widget->alignment() : align::none};
        e.main = main_of(e.preferred, horizontal);
        entries.push_back(e);
    }
    // Also guards the unsigned size() - 1 below, which would wrap round with no entries.
    if (entries.empty()) return;

    double extent = main_of(content.size, horizontal);
    double cross_extent = cross_of(content.size, horizontal);
    double total = spacing_ * static_cast<double>(entries.size() - 1);
    for (const auto& e : entries) total += e.main;
    double free = extent - total;

    double lead = 0;
    if (free > 0) {
        std::size_t stretchers = 0;
        for (const auto& e : entries)
            if (engine::stretches(e.main_policy)) ++stretchers;
        if (stretchers > 0) {
            // Equal shares go on top of the preferred extents, so the items need not end up equal.
            // In an extent of 1 without spacing, stretching items of 0.2 and 0.3 leave 0.5 free
            // and become 0.45 and 0.55.
            double share = free / static_cast<double>(stretchers);
            for (auto& e : entries)
                if (engine::stretches(e.main_policy)) e.main += share;
        } else {
            // With nothing to stretch, the items move as one block: a total of 0.6 centred in 1
            // starts at 0.2.
            lead = aligned(axis_part(alignment_, horizontal), horizontal, extent, total);
        }
    } else if (free < 0) {
        // Shrink in rounds: first what may shrink freely, then minimum items; fixed and set
        // extents never.
        auto shrink = [&](auto eligible) {
            double pool = 0;
            for (const auto& e : entries)
                if (eligible(e)) pool += e.main;
            if (pool <= 0 || free >= 0) return;
            // Each item gives up space in proportion to its extent, and the pool caps the loss so
            // none goes below 0. Preferred items of 0.6 and 0.3 beside a fixed 0.4 overrun an
            // extent of 1 by 0.3; they shrink to 0.4 and 0.2.
            double take = std::min(-free, pool);
            for (auto& e : entries)
                if (eligible(e)) e.main -= take * (e.main / pool);
            free += take;
        };
        shrink([](const entry& e) {
            return !e.explicit_main && (e.main_policy == size_policy::preferred || engine::stretches(e.main_policy));
        });
        // Runs on what the first round left over and does nothing once `free` is back to 0.
        shrink([](const entry& e) { return !e.explicit_main && e.main_policy == size_policy::minimum; });
    }

    // If the items still do not fit, the lead is 0 and they run past the far edge.
    double pos = main_of(content.origin, horizontal) + lead;
    double cross_origin = cross_of(content.origin, horizontal);
    for (const auto& e : entries) {
        bool fill = fills(e.cross_policy) && !(e.cross_policy == size_policy::preferred && e.explicit_cross);
        double cross = fill ? cross_extent : cross_of(e.preferred, horizontal);
        alignment_flags a = axis_part(e.alignment, !horizontal);
        // Falls back for the cross axis alone, so a widget in a row that sets only a horizontal
        // flag still follows the layout's vertical one.
        if (a == align::none) a = axis_part(alignment_, !horizontal);
        double at = fill ? 0 : aligned(a, !horizontal, cross_extent, cross);
        rect r{make(pos, cross_origin + at, horizontal), make(e.main, cross, horizontal)};
        assign(*e.item, r);
        pos += e.main + spacing_;
    }
}

// --- properties ---

const layout_kind& layout::registered_kind() {
    static const layout_kind kind{"layout", nullptr, nullptr,
                                  {member_property<&layout::set_alignment>("layout_alignment_flags"),
                                   custom_property<layout>("items", value_type::layout_items, [](layout& l, const property_value& v) {
                                       for (const auto& item : v.as_list("items")) {
                                           // Goes through the same calls as code does, so parents,
                                           // back pointers and checks are handled alike.
                                           if (item.is_widget()) l.add_widget(item.as_widget("items"));
                                           else l.add_layout(item.as_layout("items"));
                                       }
                                   })}};
    return kind;
}

namespace {

// Rows and columns: what a layer has not.
const layout_kind& box_layout_kind() {
    // Sits between the general layout kind and the row and column kinds, so both get these two
    // properties from one table.
    static const layout_kind kind{"box_layout", &layout::registered_kind(), nullptr,
                                  {member_property<&layout::set_spacing>("spacing"), member_property<&layout::set_size_policy>("size_policy")}};
    return kind;
}

}  // namespace

const layout_kind& horizontal_layout::registered_kind() {
    static const layout_kind kind{"horizontal_layout", &box_layout_kind(), &make_kind<horizontal_layout>, {}};
    return kind;
}

const layout_kind& vertical_layout::registered_kind() {
    static const layout_kind kind{"vertical_layout", &box_layout_kind(), &make_kind<vertical_layout>, {}};
    return kind;
}

const layout_kind& layer_layout::registered_kind() {
    // Hangs directly under the general layout kind, so its parent chain has no spacing or size
    // policy.
    static const layout_kind kind{"layer_layout", &layout::registered_kind(), &make_kind<layer_layout>, {}};
    return kind;
}

}  // namespace engine
