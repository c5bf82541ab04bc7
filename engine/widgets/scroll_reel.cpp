/*
 * Holds a list of texts and the index of the chosen one, moved directly by set_index() or step by
 * step by turn(). Touch moves are converted into whole steps for turn(), keeping the remainder in
 * drag_y_. Both routes report through changed. While values_ is not empty, index_ stays within it,
 * and describe() relies on that when it indexes the list.
 */
#include "engine/widgets/scroll_reel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

void scroll_reel::set_values(std::vector<std::string> values) {
    values_ = std::move(values);
    // With three values left, index 5 becomes 2. An empty list needs its own case because clamp
    // would get an upper bound of -1, below the lower one.
    index_ = values_.empty() ? 0 : std::clamp(index_, 0, static_cast<int>(values_.size()) - 1);
    invalidate();
}

void scroll_reel::set_index(int index) {
    if (values_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(values_.size()) - 1);
    // Choosing the current index again does not notify.
    if (index == index_) return;
    index_ = index;
    changed.notify(index_);
}

void scroll_reel::turn(int steps) {
    if (values_.empty() || !effectively_enabled()) return;
    int n = static_cast<int>(values_.size());
    int dir = steps < 0 ? -1 : 1;
    // Moves one entry at a time, so each entry passed gets its own sound and notification.
    for (int i = 0; i < std::abs(steps); ++i) {
        int next = index_ + dir;
        // In C++ % keeps the sign, hence the added n: from index 0 of 5 a step back gives -1, then
        // 4.
        if (looping_) next = (next % n + n) % n;
        else if (next < 0 || next >= n) break;
        index_ = next;
        if (!sound_.empty()) widget_toolkit().play_sound(sound_);
        changed.notify(index_);
    }
}

void scroll_reel::set_text_style(text_style_ptr style) {
    style_ = std::move(style);
    invalidate();
}

void scroll_reel::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

void scroll_reel::touch_began(vec2 point) { drag_y_ = point.y; }

void scroll_reel::touch_moved(vec2 point) {
    double step = widget_toolkit().metrics.line_height(style_.get());
    // Guards the division below.
    if (step <= 0) return;
    int steps = static_cast<int>((drag_y_ - point.y) / step);
    if (steps != 0) {
        turn(steps);
        // Takes off only the distance used. With a line height of 20, a drag from 100 to 50 makes
        // 2 steps and leaves drag_y_ at 60, so the remaining 10 counts towards the next step.
        drag_y_ -= steps * step;
    }
}

vec2 scroll_reel::content_size() const {
    const auto& m = widget_toolkit().metrics;
    double w = 0;
    for (const auto& v : values_) w = std::max(w, m.width(v, style_.get()));
    vec2 t = texture_.empty() ? vec2{} : widget_toolkit().texture(texture_).size;
    // At least three lines high and as wide as the widest value, or larger if the texture is: 20
    // per line and a texture 50 high give 60.
    return {std::max(w, t.x), std::max(m.line_height(style_.get()) * 3, t.y)};
}

void scroll_reel::describe(std::string& line) const {
    if (!values_.empty()) dump_text::add(line, dump_text::quoted(values_[index_]));
    dump_text::add_texture(line, texture_);
    if (looping_) dump_text::add(line, "(looping)");
}

// --- properties ---

const widget_kind& scroll_reel::registered_kind() {
    static const widget_kind kind{"scroll_reel", &widget::registered_kind(), &make_kind<scroll_reel>,
                                  {custom_property<scroll_reel>("values", value_type::texts,
                                                                [](scroll_reel& r, const property_value& v) {
                                                                    // Collected before the reel is touched, so an entry
                                                                    // that is not a text throws and leaves the old
                                                                    // values in place.
                                                                    std::vector<std::string> values;
                                                                    for (const auto& e : v.as_list("values")) values.push_back(e.as_text("values"));
                                                                    r.set_values(std::move(values));
                                                                }),
                                   member_property<&scroll_reel::set_text_style>("text_style"),
                                   member_property<&scroll_reel::set_texture>("texture"),
                                   member_property<&scroll_reel::set_looping>("looping"),
                                   member_property<&scroll_reel::set_scroll_sound>("scroll_sound")}};
    return kind;
}

}  // namespace engine
