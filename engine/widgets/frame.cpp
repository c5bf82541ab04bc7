/*
 * Gives a frame its default margins from the borders of its texture, and writes its dump line and
 * property table.
 */
#include "engine/widgets/frame.hpp"

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

void frame::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

edges frame::kind_margins() const {
    // Without a texture there is nothing to look up, and the margins are zero.
    if (texture_.empty()) return {};
    return widget_toolkit().texture(texture_).borders;
}

void frame::describe(std::string& line) const {
    dump_text::add_texture(line, texture_);
    // A default-constructed colour counts as untinted and is left out.
    if (tint_ != color{}) dump_text::add(line, "tint " + color_hex(tint_));
}

const widget_kind& frame::registered_kind() {
    static const widget_kind kind{"frame", &widget::registered_kind(), &make_kind<frame>,
                                  {member_property<&frame::set_texture>("texture"), member_property<&frame::set_relative_size>("relative_size")}};
    return kind;
}

}  // namespace engine
