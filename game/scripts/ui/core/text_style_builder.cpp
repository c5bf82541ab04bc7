/*
 * Collects the values of a text style and makes an engine style from them on request. The setters
 * only record values and return the same builder for chaining; the engine sees nothing until
 * build, which makes a separate object at each call and leaves the description unchanged.
 */
#include "game/scripts/ui/core/text_style_builder.hpp"

#include <memory>

namespace ui::core {

text_style_builder::text_style_builder(double size, engine::color primary_color, std::string font)
    : size_(size), primary_color_(primary_color), font_(std::move(font)) {}

text_style_builder& text_style_builder::setup_outline(bool enabled, std::optional<double> radius) {
    outline_enabled_ = enabled;
    // The radius survives switching off: setup_outline(true, 2), setup_outline(false),
    // setup_outline(true) builds with radius 2.
    if (radius) outline_radius_ = *radius;
    return *this;
}

text_style_builder& text_style_builder::setup_shadow(bool enabled,
                                                     std::optional<engine::vec2> offset) {
    shadow_enabled_ = enabled;
    if (offset) shadow_offset_ = *offset;
    return *this;
}

text_style_builder& text_style_builder::set_secondary_color(engine::color c) {
    secondary_color_ = c;
    return *this;
}

text_style_builder& text_style_builder::set_dpi_dependent(bool dpi_dependent) {
    dpi_dependent_ = dpi_dependent;
    return *this;
}

engine::text_style_ptr text_style_builder::build() const {
    auto style = std::make_shared<engine::text_style>(
        size_, primary_color_, font_,
        dpi_dependent_ ? engine::font_unit::points : engine::font_unit::device_independent);
    // The radius or offset of a disabled effect is not passed on, so the style keeps its own.
    if (outline_enabled_) {
        style->set_outline_radius(outline_radius_);
        style->enable_outline();
    }
    if (shadow_enabled_) {
        style->set_shadow_offset(shadow_offset_);
        style->enable_shadow();
    }
    style->set_secondary_color(secondary_color_);
    return style;
}

}  // namespace ui::core
