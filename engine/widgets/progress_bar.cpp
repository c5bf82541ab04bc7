#include "engine/widgets/progress_bar.hpp"

#include <algorithm>

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

void progress_bar::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

void progress_bar::set_value(double v) { value_ = std::clamp(v, 0.0, 1.0); }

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
}

void cash_bar::describe(std::string& line) const {
    progress_bar::describe(line);
    if (brightness_ != 1) dump_text::add(line, "brightness " + dump_text::number(brightness_));
}

void police_exposure_bar::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

vec2 police_exposure_bar::content_size() const {
    return texture_.empty() ? vec2{} : widget_toolkit().texture(texture_).size;
}

void police_exposure_bar::describe(std::string& line) const {
    if (!text_.empty()) dump_text::add(line, dump_text::quoted(text_));
    dump_text::add(line, "heat " + dump_text::number(heat_));
    dump_text::add_texture(line, texture_);
}

}  // namespace engine
