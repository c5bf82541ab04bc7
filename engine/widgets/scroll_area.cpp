/*
 * Scrolls by giving the layout a rectangle that may be larger than the visible part and shifting
 * it by position_. A drag becomes a delta for scroll_by(), which goes through scroll_to(); that
 * clamps to overflow() and invalidates, and arrange_children() applies the stored position. An
 * axis that type_ excludes has zero overflow, so scroll_to() holds it at 0.
 */
#include "engine/widgets/scroll_area.hpp"

#include <algorithm>

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"

namespace engine {

const char* scroll_type_name(scroll_type t) {
    switch (t) {
        case scroll_type::vertical: return "vertical";
        case scroll_type::horizontal: return "horizontal";
        case scroll_type::both: return "both";
    }
    // Reached only by a value outside the enumerators.
    return "vertical";
}

bool parse_scroll_type(const std::string& name, scroll_type& out) {
    // Compares against scroll_type_name(), so both directions share one set of names. On failure
    // out is left untouched.
    for (scroll_type t : {scroll_type::vertical, scroll_type::horizontal, scroll_type::both}) {
        if (name == scroll_type_name(t)) {
            out = t;
            return true;
        }
    }
    return false;
}

void scroll_area::set_scroll_type(scroll_type t) {
    type_ = t;
    invalidate();
}

vec2 scroll_area::overflow() const {
    if (!layout()) return {};
    vec2 visible = size();
    edges m = margins();
    vec2 content = layout()->preferred_size();
    bool h = type_ != scroll_type::vertical, v = type_ != scroll_type::horizontal;
    // Margins reduce the visible part: content 500 high in an area 300 high with vertical margins
    // of 20 gives 500 - 280 = 220.
    return {h ? std::max(0.0, content.x - (visible.x - m.horizontal())) : 0.0,
            v ? std::max(0.0, content.y - (visible.y - m.vertical())) : 0.0};
}

void scroll_area::scroll_to(vec2 position) {
    vec2 over = overflow();
    position_ = {std::clamp(position.x, 0.0, over.x), std::clamp(position.y, 0.0, over.y)};
    invalidate();
}

void scroll_area::arrange_children(const rect& content) {
    if (!layout()) return;
    vec2 want = layout()->preferred_size();
    rect r = content;
    // Never narrower than the visible part, so short content still fills it; the other axis keeps
    // the given size.
    if (type_ != scroll_type::vertical) r.size.x = std::max(content.size.x, want.x);
    if (type_ != scroll_type::horizontal) r.size.y = std::max(content.size.y, want.y);
    r.origin = r.origin - position_;
    layout()->arrange(r);
}

void scroll_area::touch_began(vec2 point) {
    dragging_ = true;
    drag_last_ = point;
}

void scroll_area::touch_moved(vec2 point) {
    if (!dragging_) return;
    // Previous minus current, so a drag from y 100 to 80 adds 20 to the position and the content
    // follows the finger.
    vec2 d = drag_last_ - point;
    // Updated even when the scroll is clamped, so reversing a drag at the end of the content takes
    // effect at once.
    drag_last_ = point;
    scroll_by({type_ == scroll_type::vertical ? 0.0 : d.x, type_ == scroll_type::horizontal ? 0.0 : d.y});
}

void scroll_area::touch_ended(vec2, bool) { dragging_ = false; }

void scroll_area::describe(std::string& line) const {
    dump_text::add(line, scroll_type_name(type_));
    if (position_ != vec2{}) dump_text::add(line, "scrolled " + dump_text::number(position_.x) + "," + dump_text::number(position_.y));
    if (!enabled_scroll_) dump_text::add(line, "(scroll off)");
}

// --- properties ---

const widget_kind& clip_area::registered_kind() {
    static const widget_kind kind{"clip_area", &widget::registered_kind(), &make_kind<clip_area>, {}};
    return kind;
}

const widget_kind& scroll_area::registered_kind() {
    static const widget_kind kind{"scroll_area", &widget::registered_kind(), &make_kind<scroll_area>,
                                  {member_property<&scroll_area::set_scroll_enabled>("scroll_enabled"),
                                   member_property<&scroll_area::set_scroll_type>("scroll_type"),
                                   member_property<&scroll_area::set_scroll_bar_texture>("scroll_bar_texture")}};
    return kind;
}

}  // namespace engine
