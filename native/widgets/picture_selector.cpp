/*
 * Moves and scales a photo inside a frame of bounds through setters, drags and pinches. A change
 * of position, size, zoom, span or bounds ends in place(), the one writer of position_, which also
 * lays the photo's child widget over the shown rectangle, so the touch area follows the picture. A
 * zoom passes through clamp_zoom() before it is stored. The began calls record the start of a
 * gesture and the moved calls compute from that record, not from the previous move, so began has
 * to come first.
 */
#include "native/widgets/picture_selector.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device/device_service.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace velmora2::native {

namespace dump_text = engine::dump_text;
using engine::vec2;

namespace {

// The start of the photo along one axis, kept to the bounds [low, low + extent).
double kept(double start, double length, double low, double extent) {
    // std::clamp needs a lower limit that is not above the upper one, and low + extent - length
    // falls below low once the photo is the longer, hence the swapped limits. With low 0.2, extent
    // 0.6 and length 1, the start may run from -0.2 to 0.2.
    if (length >= extent) return std::clamp(start, low + extent - length, low);  // covers the bounds
    return std::clamp(start, low, low + extent - length);                        // stays within them
}

}  // namespace

picture_selector::picture_selector() {
    bounds_area_ = std::make_shared<engine::widget>();
    bounds_area_->set_id("selection");
    bounds_area_->hide();
    add_child(bounds_area_);
    photo_area_ = std::make_shared<engine::widget>();
    photo_area_->set_id("photo");
    add_child(photo_area_);
    set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
}

void picture_selector::setImage(ImagePtr image) {
    image_ = std::move(image);
    texture_.clear();
    invalidate();
}

void picture_selector::setTexture(std::string texture) {
    texture_ = std::move(texture);
    // getPreferredSize() and describe() look at the image first, so a leftover image would hide
    // the texture.
    image_.reset();
    invalidate();
}

vec2 picture_selector::getPreferredSize() const {
    if (image_) {
        const vec2 screen = engine::device().screen_size();
        return {image_->width() / screen.x, image_->height() / screen.y};
    }
    if (!texture_.empty()) return engine::widget_toolkit().texture(texture_).size;
    return {0, 0};
}

void picture_selector::setViewSpan(bool on) {
    span_ = on;
    place(position_);
}

void picture_selector::setViewBounds(engine::rect bounds) {
    bounds_ = bounds;
    bounds_area_->set_origin(bounds.origin);
    bounds_area_->set_size(bounds.size);
    bounds_area_->show();
    place(position_);
}

void picture_selector::setViewPosition(vec2 position) { place(position); }

void picture_selector::setSize(vec2 size) {
    base_ = size;
    set_size(size);
    place(position_);
}

void picture_selector::setZoomMin(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return;
    zoom_min_ = zoom;
    // Applies the new limit to the current zoom at once: at zoom 1, a minimum of 2 raises it to 2,
    // even while zoom_max_ is still 1.
    setZoomValue(zoom_);
}

void picture_selector::setZoomMax(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return;
    zoom_max_ = zoom;
    setZoomValue(zoom_);
}

double picture_selector::clamp_zoom(double zoom) const {
    // NaN or infinity, say from a pinch factor, keeps the current zoom. zoom_max() never answers
    // less than zoom_min(), so the limits below are in order.
    if (!std::isfinite(zoom)) return zoom_;
    return std::clamp(zoom, zoom_min(), zoom_max());
}

void picture_selector::setZoomValue(double zoom) {
    zoom_ = clamp_zoom(zoom);
    place(position_);
}

void picture_selector::place(vec2 position) {
    // Callers store base_, zoom_, span_ and bounds_ before they call, since the kept position
    // depends on them.
    const vec2 shown = base_ * zoom_;
    if (span_ && bounds_) {
        position.x = kept(position.x, shown.x, bounds_->left(), bounds_->size.x);
        position.y = kept(position.y, shown.y, bounds_->top(), bounds_->size.y);
    }
    position_ = position;
    photo_area_->set_origin(position_);
    photo_area_->set_size(shown);
}

void picture_selector::touch_began(vec2 point) {
    ++drags_;
    gesture_point_ = point;
    gesture_position_ = position_;
}

// With the photo at 0.2, a drag from 0.5 to 0.6 puts it at 0.3. Overshoot past the bounds is not
// stored, as each move starts again from the recorded position.
void picture_selector::touch_moved(vec2 point) { place(gesture_position_ + (point - gesture_point_)); }

void picture_selector::touch_ended(vec2 point, bool) { touch_moved(point); }

void picture_selector::pinch_began(vec2 point) {
    ++pinches_;
    gesture_point_ = point;
    gesture_position_ = position_;
    gesture_zoom_ = zoom_;
}

void picture_selector::pinch_moved(vec2 point, double factor) {
    const double zoom = clamp_zoom(gesture_zoom_ * factor);
    // The point of the photo under the centre at the start, as fractions of the photo.
    const vec2 start_size = base_ * gesture_zoom_;
    // For a photo at 0.2 that is 0.4 wide and pinched at 0.3, the fraction is 0.25; at twice the
    // zoom its start becomes 0.3 - 0.25 * 0.8 = 0.1. A photo without size takes fraction 0, which
    // avoids dividing by zero.
    const vec2 at{start_size.x > 0 ? (gesture_point_.x - gesture_position_.x) / start_size.x : 0,
                  start_size.y > 0 ? (gesture_point_.y - gesture_position_.y) / start_size.y : 0};
    zoom_ = zoom;
    const vec2 size = base_ * zoom;
    place({point.x - at.x * size.x, point.y - at.y * size.y});
}

void picture_selector::pinch_ended() {}

void picture_selector::describe(std::string& line) const {
    if (image_) {
        dump_text::add(line, "image " + dump_text::quoted(image_->name()) + " " + std::to_string(image_->width()) + "x" +
                                 std::to_string(image_->height()));
    } else {
        dump_text::add_texture(line, texture_);
    }
    dump_text::add(line, "zoom " + dump_text::number(zoom_) + " (" + dump_text::number(zoom_min()) + " to " +
                             dump_text::number(zoom_max()) + ")");
    dump_text::add(line, "at " + dump_text::number(position_.x) + "," + dump_text::number(position_.y));
}

const engine::widget_kind& picture_selector::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"picture_selector", &widget::registered_kind(), &make_kind<picture_selector>,
                                  {member_property<&picture_selector::setTexture>("texture"),
                                   member_property<&picture_selector::setViewSpan>("view_span"),
                                   member_property<&picture_selector::setZoomMin>("zoom_min"),
                                   member_property<&picture_selector::setZoomMax>("zoom_max")}};
    return kind;
}

}  // namespace velmora2::native
