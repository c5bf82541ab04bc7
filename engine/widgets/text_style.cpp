/*
 * Holds the look of text as plain values and finds styles by name through a registered provider.
 * While recording is on, each style setter also logs its call as text, and the registry logs names
 * asked for and names not found. The number and colour helpers give those logs and the one-line
 * description the same format.
 */
#include "engine/widgets/text_style.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

namespace {

// Uses the stream's default format: six significant digits and no trailing zeros, so 12.0 reads
// "12".
std::string number_text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

int channel(double v) {
    // Clamping first keeps the result within 0..255, so color_hex gets at most two digits per
    // channel. Halves round up: 0.5 gives 127.5 and then 128, printed as 80.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

const char* font_unit_name(font_unit unit) {
    return unit == font_unit::points ? "pt" : "dp";
}

std::string color_hex(const color& c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", channel(c.r), channel(c.g),
                  channel(c.b), channel(c.a));
    return buffer;
}

text_style::text_style(double size, color primary_color, std::string font, font_unit unit)
    : size_(size), unit_(unit), font_(std::move(font)), primary_color_(primary_color) {}

void text_style::set_primary_color(color c) {
    primary_color_ = c;
    if (recording()) history_.push_back("set_primary_color " + color_hex(c));
}

void text_style::set_secondary_color(color c) {
    secondary_color_ = c;
    if (recording()) history_.push_back("set_secondary_color " + color_hex(c));
}

// Stores the radius only; the outline shows in describe() once enable_outline has turned it on.
void text_style::set_outline_radius(double radius) {
    outline_radius_ = radius;
    if (recording()) history_.push_back("set_outline_radius " + number_text(radius));
}

void text_style::enable_outline(bool enabled) {
    outline_enabled_ = enabled;
    if (recording()) history_.push_back(std::string("enable_outline ") + (enabled ? "true" : "false"));
}

void text_style::set_shadow_offset(vec2 offset) {
    shadow_offset_ = offset;
    if (recording()) history_.push_back("set_shadow_offset " + number_text(offset.x) + "," + number_text(offset.y));
}

void text_style::enable_shadow(bool enabled) {
    shadow_enabled_ = enabled;
    if (recording()) history_.push_back(std::string("enable_shadow ") + (enabled ? "true" : "false"));
}

std::string text_style::describe() const {
    std::string out = font_ + " " + number_text(size_) + font_unit_name(unit_) + " " +
                      color_hex(primary_color_);
    if (outline_enabled_) out += " outline " + number_text(outline_radius_);
    if (shadow_enabled_)
        out += " shadow " + number_text(shadow_offset_.x) + "," + number_text(shadow_offset_.y);
    // The secondary colour is named once, after both effects, because they share it.
    if (outline_enabled_ || shadow_enabled_) out += " on " + color_hex(secondary_color_);
    return out;
}

// history_ is left out, so styles reached through different calls can be equal. Sizes and radii
// compare exactly, without tolerance.
bool operator==(const text_style& a, const text_style& b) {
    return a.size_ == b.size_ && a.unit_ == b.unit_ && a.font_ == b.font_ &&
           a.primary_color_ == b.primary_color_ && a.secondary_color_ == b.secondary_color_ &&
           a.outline_enabled_ == b.outline_enabled_ && a.outline_radius_ == b.outline_radius_ &&
           a.shadow_enabled_ == b.shadow_enabled_ && a.shadow_offset_ == b.shadow_offset_;
}

text_style_ptr text_style_registry::find(std::string_view name) {
    // Logged before the provider runs, so a name that finds nothing appears in both lists. Results
    // are not kept here: each call asks the provider again.
    if (recording()) requests_.emplace_back(name);
    text_style_ptr found = provider_ ? provider_(name) : nullptr;
    if (!found && recording()) misses_.emplace_back(name);
    return found;
}

text_style_registry& text_styles() { return service<text_style_registry>(); }

}  // namespace engine
