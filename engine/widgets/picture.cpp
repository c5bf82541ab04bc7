/*
 * Implements picture widgets and the count badge, which share a pattern: the texture determines
 * the natural size, so changing it invalidates the widget, while tint, mode, rotation and count
 * are stored without doing so. The decorator and status strip build on picture and append their
 * own state to its description. The kind objects at the end link each kind to its parent kind and
 * bind property names to setters.
 */
#include "engine/widgets/picture.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

namespace {
// One table serves both directions, so a name and its mode can't drift apart. The count must match
// the entries: one too small won't compile, and one too large leaves a null name that
// parse_picture_mode would compare with a std::string.
constexpr std::array<std::pair<const char*, picture_mode>, 4> mode_names{{
    {"stretch", picture_mode::stretch},
    {"keep_aspect", picture_mode::keep_aspect},
    {"center", picture_mode::center},
    {"tile", picture_mode::tile},
}};
}  // namespace

const char* picture_mode_name(picture_mode m) {
    for (const auto& [name, value] : mode_names)
        if (value == m) return name;
    // Fallback for a value outside the table; it names the mode a new picture starts with.
    return "stretch";
}

// The match is exact, case included. On an unknown name out keeps its value, so a caller can
// preset a default and check the result.
bool parse_picture_mode(const std::string& name, picture_mode& out) {
    for (const auto& [n, value] : mode_names) {
        if (name == n) {
            out = value;
            return true;
        }
    }
    return false;
}

// --- picture ---

void picture::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

// No invalidate here, since content_size doesn't read the mode.
void picture::set_mode(picture_mode m) { mode_ = m; }

vec2 picture::content_size() const {
    // A layout takes precedence over the texture: a picture that holds one is sized by its items,
    // and the texture's size isn't consulted.
    if (layout()) return layout_content_size();
    if (texture_.empty()) return {};
    return widget_toolkit().texture(texture_).size;
}

void picture::describe(std::string& line) const {
    dump_text::add_texture(line, texture_);
    // A tint equal to a default-constructed color counts as none and is left out.
    if (tint_ != color{}) dump_text::add(line, "tint " + color_hex(tint_));
    if (rotation_ != 0) {
        char text[48];
        // Prints whole degrees, so 89.6 reads as "rotated 90". The size limit makes snprintf cut
        // off a huge value instead of writing past the buffer.
        std::snprintf(text, sizeof text, "rotated %.0f", rotation_);
        dump_text::add(line, text);
    }
}

void decorator::describe(std::string& line) const {
    // The picture's part comes first, so a decorator's line starts like a plain picture's and ends
    // with its style.
    picture::describe(line);
    if (!style_.empty()) dump_text::add(line, "style " + style_);
}

void status_strip::describe(std::string& line) const {
    picture::describe(line);
    // Printed in both states, unlike the optional parts above, so the line always tells how the
    // ornament is switched.
    dump_text::add(line, ornament_ ? "(ornament on)" : "(ornament off)");
}

// --- count badge ---

void count_badge::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

// The count, the number display and the text style don't enter content_size, so these setters
// leave the layout alone.
void count_badge::set_count(int count) { count_ = count; }
void count_badge::set_number_display(bool on) { number_display_ = on; }
void count_badge::set_text_style(text_style_ptr style) { style_ = std::move(style); }

vec2 count_badge::content_size() const {
    if (texture_.empty()) return {};
    return widget_toolkit().texture(texture_).size;
}

void count_badge::describe(std::string& line) const {
    dump_text::add_texture(line, texture_);
    // Tested before the display switch, so 0 or a negative count reads "(empty)" either way. A
    // count of 5 gives "5" with the number display on and "(marked)" with it off.
    if (count_ <= 0) dump_text::add(line, "(empty)");
    else if (number_display_) dump_text::add(line, std::to_string(count_));
    else dump_text::add(line, "(marked)");
}

// --- properties ---

const widget_kind& picture::registered_kind() {
    // Built on the first call, which also fetches the parent kind, so the order in which source
    // files initialize their statics doesn't matter. The scissors entry needs its own lambda
    // because its setter takes an optional rectangle, which the lambda fills from the property
    // value.
    static const widget_kind kind{
        "picture", &widget::registered_kind(), &make_kind<picture>,
        {member_property<&picture::set_texture>("texture"), member_property<&picture::set_mode>("mode"),
         member_property<&picture::set_color>("color"), member_property<&picture::set_effect>("effect"),
         member_property<&picture::set_rotation>("rotate"),
         custom_property<picture>("scissors", value_type::rectangle,
                                  [](picture& p, const property_value& v) { p.set_scissors(v.as_rect("scissors")); })}};
    return kind;
}

const widget_kind& decorator::registered_kind() {
    // The parent is picture's kind rather than widget's, mirroring the C++ base class; the status
    // strip does the same.
    static const widget_kind kind{"decorator", &picture::registered_kind(), &make_kind<decorator>,
                                  {member_property<&decorator::set_style>("style")}};
    return kind;
}

const widget_kind& status_strip::registered_kind() {
    static const widget_kind kind{"status_strip", &picture::registered_kind(), &make_kind<status_strip>,
                                  {member_property<&status_strip::set_ornament_enabled>("ornament")}};
    return kind;
}

const widget_kind& count_badge::registered_kind() {
    static const widget_kind kind{"count_badge", &widget::registered_kind(), &make_kind<count_badge>,
                                  {member_property<&count_badge::set_texture>("texture"), member_property<&count_badge::set_count>("count"),
                                   member_property<&count_badge::set_number_display>("number_display"),
                                   member_property<&count_badge::set_text_style>("text_style")}};
    return kind;
}

}  // namespace engine
