#pragma once
// Engine text styles: the look of a run of text (font, size and its unit, colours, outline,
// shadow). Every label owns its own style object; styles are shared only by pointer.
//
// The styles themselves belong to the game. The engine asks for one by name through the text
// style provider the game registers (`engine::text_styles().set_provider(...)`): layout files,
// native widgets and the style mark-up inside rich text all resolve names this way.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.hpp"

namespace engine {

// What a style's size counts in.
enum class font_unit {
    device_independent,  // scales with the screen's density bucket
    points,              // typographic points, as given
};

const char* font_unit_name(font_unit unit);

// A colour from 0..255 channels, the way colours are written in the game's tables.
constexpr color color_rgba(int r, int g, int b, int a = 255) {
    return color{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

class text_style {
public:
    text_style(double size, color primary_color, std::string font,
               font_unit unit = font_unit::device_independent);

    double size() const { return size_; }
    font_unit unit() const { return unit_; }
    bool dpi_dependent() const { return unit_ == font_unit::points; }
    const std::string& font() const { return font_; }

    const color& primary_color() const { return primary_color_; }
    void set_primary_color(color c);

    // Colour of both the outline and the shadow.
    const color& secondary_color() const { return secondary_color_; }
    void set_secondary_color(color c);

    bool outline_enabled() const { return outline_enabled_; }
    double outline_radius() const { return outline_radius_; }
    void set_outline_radius(double radius);
    void enable_outline(bool enabled = true);

    bool shadow_enabled() const { return shadow_enabled_; }
    vec2 shadow_offset() const { return shadow_offset_; }
    void set_shadow_offset(vec2 offset);
    void enable_shadow(bool enabled = true);

    // Every setter call since construction made while the record switch is on, in order
    // ("set_outline_radius 1", "enable_outline true", ...), so tests can check how a style
    // was made.
    const std::vector<std::string>& history() const { return history_; }

    // One line for the screen dump: "Dimbo Regular.ttf 12dp #EEE3CFFF outline 1 shadow 2,3".
    std::string describe() const;

    // Compares what the style draws, not how it was made.
    friend bool operator==(const text_style& a, const text_style& b);

private:
    double size_;
    font_unit unit_;
    std::string font_;
    color primary_color_;
    color secondary_color_{0, 0, 0, 1};
    bool outline_enabled_ = false;
    double outline_radius_ = 1;
    bool shadow_enabled_ = false;
    vec2 shadow_offset_{1, 1};
    std::vector<std::string> history_;
};

using text_style_ptr = std::shared_ptr<text_style>;

// "#RRGGBBAA" with each channel rounded to 0..255.
std::string color_hex(const color& c);

// The text style provider hook.
class text_style_registry {
public:
    // Answers a new style for a known name, or null for a name it does not know.
    using provider = std::function<text_style_ptr(std::string_view name)>;

    void set_provider(provider p) { provider_ = std::move(p); }
    void reset_provider() { provider_ = nullptr; }
    bool has_provider() const { return static_cast<bool>(provider_); }

    // Null when no provider is registered or the provider does not know the name; the caller
    // decides how loudly to complain.
    text_style_ptr find(std::string_view name);

    // Every name asked for, in order, and the ones that found nothing (while the record
    // switch is on).
    const std::vector<std::string>& requests() const { return requests_; }
    const std::vector<std::string>& misses() const { return misses_; }

private:
    provider provider_;
    std::vector<std::string> requests_;
    std::vector<std::string> misses_;
};

text_style_registry& text_styles();

}  // namespace engine
