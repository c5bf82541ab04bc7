/*
 * Keeps a fill fraction, a texture and a caption for a bar, measures it for layout and writes its
 * state into a dump line. The registered kind binds property names to the same setters that code
 * calls, so a value set by name is clamped too. A new texture invalidates because content_size()
 * reads that texture's size.
 */
#include "engine/widgets/progress_bar.hpp"

#include <algorithm>

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

void progress_bar::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

// 1.4 is stored as 1 and -0.2 as 0. The fill plays no part in content_size().
void progress_bar::set_value(double v) { value_ = std::clamp(v, 0.0, 1.0); }

// Each axis takes the larger source: a 200x20 texture over a 50x30 layout gives 200x30.
vec2 progress_bar::content_size() const {
    vec2 t = texture_.empty() ? vec2{} : widget_toolkit().texture(texture_).size;
    vec2 l = layout_content_size();
    return {std::max(t.x, l.x), std::max(t.y, l.y)};
}

void progress_bar::describe(std::string& line) const {
    if (!text_.empty()) dump_text::add(line, dump_text::quoted(text_));
    dump_text::add(line, "value " + dump_text::number(value_));
    dump_text::add_texture(line, texture_);
    if (!left_to_right_) dump_text::add(line, "(right to left)");
    if (tint_ != color{}) dump_text::add(line, "tint " + color_hex(tint_));
}

const widget_kind& progress_bar::registered_kind() {
    static const widget_kind kind{"progress_bar", &widget::registered_kind(), &make_kind<progress_bar>,
                                  {member_property<&progress_bar::set_texture>("texture"), member_property<&progress_bar::set_value>("value"),
                                   caption_property<&progress_bar::set_text>("text"),
                                   member_property<&progress_bar::set_text_style>("text_style"),
                                   member_property<&progress_bar::set_left_to_right>("left_to_right")}};
    return kind;
}

}  // namespace engine
