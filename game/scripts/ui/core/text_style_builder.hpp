#pragma once
// A text style description: the values from which `build` makes a new engine text style each
// time, so every widget owns its own style object. The setters give back the description so a
// style table can chain them after the constructor:
//
//     text_style_builder(14, white, "Dimbo Regular.ttf").setup_outline(true).setup_shadow(true, {3, 3})

#include <optional>
#include <string>

#include "engine/core/vec2.hpp"
#include "engine/widgets/text_style.hpp"

namespace ui::core {

class text_style_builder {
public:
    text_style_builder(double size, engine::color primary_color, std::string font);

    // Keeps the current radius when none is given.
    text_style_builder& setup_outline(bool enabled, std::optional<double> radius = std::nullopt);
    // Keeps the current offset when none is given.
    text_style_builder& setup_shadow(bool enabled,
                                     std::optional<engine::vec2> offset = std::nullopt);
    text_style_builder& set_secondary_color(engine::color c);
    // true: the size counts in points; false: in device-independent units.
    text_style_builder& set_dpi_dependent(bool dpi_dependent);

    // Reads the description as it is now; later changes affect only later builds.
    engine::text_style_ptr build() const;

    double size() const { return size_; }
    const engine::color& primary_color() const { return primary_color_; }
    const std::string& font() const { return font_; }
    const engine::color& secondary_color() const { return secondary_color_; }
    bool outline_enabled() const { return outline_enabled_; }
    double outline_radius() const { return outline_radius_; }
    bool shadow_enabled() const { return shadow_enabled_; }
    engine::vec2 shadow_offset() const { return shadow_offset_; }
    bool dpi_dependent() const { return dpi_dependent_; }

private:
    double size_;
    engine::color primary_color_;
    std::string font_;
    engine::color secondary_color_{0, 0, 0, 1};
    bool outline_enabled_ = false;
    double outline_radius_ = 1;
    bool shadow_enabled_ = false;
    engine::vec2 shadow_offset_{1, 1};
    bool dpi_dependent_ = false;
};

}  // namespace ui::core
