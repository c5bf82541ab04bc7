/*
 * Implements the drawing state of overlay sprites and the timing of focus rings. A sprite takes
 * its content size from its texture alone, so only a texture change invalidates it. Rings are
 * stored as a start time and a duration on the frame loop's clock. Their ages are worked out on
 * request, and finished rings are dropped during that same query.
 */
#include "engine/widgets/overlay_sprite.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/frame_loop.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

// --- overlay sprite ---

void overlay_sprite::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

// The finite check comes first because clamp would pass NaN through. NaN and both infinities
// become 1, while finite values are clamped: -0.5 gives 0 and 3 gives 1.
void overlay_sprite::set_opacity(double opacity) { opacity_ = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0; }

vec2 overlay_sprite::content_size() const {
    if (texture_.empty()) return {};
    return widget_toolkit().texture(texture_).size;
}

void overlay_sprite::describe(std::string& line) const {
    dump_text::add_texture(line, texture_);
    // The tolerance keeps rounding residue, such as angles that nearly cancel out, from showing up
    // as a turn. Radians are printed as degrees, so pi/2 reads as 90.
    if (std::fabs(rotation_) > 1e-9) dump_text::add(line, "turned " + dump_text::number(rotation_ * 180 / std::numbers::pi) + " deg");
    if (scale() != vec2{1, 1}) dump_text::add(line, "scale " + dump_text::number(scale().x));
    if (opacity_ < 1) dump_text::add(line, "opacity " + dump_text::number(opacity_));
    if (shadow_) dump_text::add(line, "shadow " + dump_text::number(shadow_offset_.x) + "," + dump_text::number(shadow_offset_.y));
}

// --- focus rings ---

void focus_rings::emit() {
    // Appending keeps the list in order of start time, which is what lets rings() return the
    // oldest first without sorting.
    rings_.push_back({frames().elapsed(), ring_duration_});
    // Counted separately because rings_ shrinks as rings finish.
    ++emitted_;
}

std::vector<double> focus_rings::rings() const {
    const double now = frames().elapsed();
    // A ring goes once its age reaches its duration: started at 2.0 with 0.6 s, it is kept at 2.5
    // and dropped at 2.75. The negated comparison also drops a ring whose duration is NaN, and a
    // zero duration never yields a live ring. This const query can erase because rings_ is
    // mutable.
    std::erase_if(rings_, [now](const ring& r) { return !(now - r.started < r.duration); });
    std::vector<double> ages;
    ages.reserve(rings_.size());
    for (const auto& r : rings_) ages.push_back(now - r.started);
    return ages;
}

void focus_rings::describe(std::string& line) const {
    dump_text::add(line, "rings " + dump_text::number(ring_duration_) + " s " + color_hex(color_));
    // Goes through rings() rather than rings_.size(), so finished rings are pruned before the
    // count.
    const auto live = rings().size();
    dump_text::add(line, "(" + std::to_string(live) + (live == 1 ? " ring)" : " rings)"));
    // Where they pulse: the point a tutorial's finger shows.
    const vec2 c = screen_rect().center();
    dump_text::add(line, "at " + dump_text::number(c.x) + "," + dump_text::number(c.y));
}

// --- properties ---

const widget_kind& overlay_layer::registered_kind() {
    // Adds no properties of its own, so the list is empty.
    static const widget_kind kind{"overlay_layer", &widget::registered_kind(), &make_kind<overlay_layer>, {}};
    return kind;
}

const widget_kind& overlay_sprite::registered_kind() {
    static const widget_kind kind{"overlay_sprite", &widget::registered_kind(), &make_kind<overlay_sprite>,
                                  {member_property<&overlay_sprite::set_texture>("texture"),
                                   member_property<&overlay_sprite::set_rotation>("rotation"),
                                   member_property<&overlay_sprite::set_opacity>("opacity"),
                                   member_property<&overlay_sprite::set_shadow>("shadow"),
                                   member_property<&overlay_sprite::set_shadow_offset>("shadow_offset")}};
    return kind;
}

const widget_kind& focus_rings::registered_kind() {
    static const widget_kind kind{"focus_rings", &widget::registered_kind(), &make_kind<focus_rings>,
                                  {member_property<&focus_rings::set_ring_duration>("ring_duration"),
                                   member_property<&focus_rings::set_particle_color>("particle_color")}};
    return kind;
}

}  // namespace engine
