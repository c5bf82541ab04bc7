#pragma once
// The game's picture selector (`ui.PictureSelector`): the photo that the player moves with one
// finger and scales with two inside a frame of bounds, as the avatar crop view shows it.
//
// Coordinates are screen fractions. The selector stands with its widget origin at the screen's
// top-left corner (its owner puts it there), so its view bounds and view position are also its
// own coordinates. What it shows:
//   - a photo (`setImage`, an image of the native core) or a texture (`setTexture`), whose
//     natural size (`getPreferredSize`) is the photo's pixels over the screen's pixels (a photo
//     shown pixel for pixel), or the texture's own size;
//   - at the view position (its top-left corner), at the widget's size (`setSize`, the size at
//     zoom 1) times the zoom.
// The zoom lies within its minimum (1 unless set) and its maximum (1 unless set); a maximum
// below the minimum is taken as the minimum. Setting the zoom keeps the photo's top-left
// corner where it is.
//
// With the view span on and view bounds set, the photo is kept to the bounds along each axis
// after every move and zoom: where it is at least as long as the bounds it covers them (no gap
// inside the bounds), where it is shorter it stays within them. Without either, it goes where
// it is put.
//
// Touches: the photo as shown and the view bounds take them (the selector's own rectangle does
// not: it is where the photo would stand at the screen's corner, not where it shows). A drag
// moves the photo by the finger's way; a pinch scales the zoom by the pinch's factor from the
// zoom at its start, within the limits, keeping the point of the photo under the pinch's centre
// there as far as the bounds allow. Every drag and pinch is counted for tests.
//
// Its screen dump shows what it shows, the zoom with its limits, and where the photo stands.

#include <algorithm>
#include <optional>
#include <string>

#include "engine/widgets/widget.hpp"
#include "native/core/image.hpp"

namespace velmora2::native {

class picture_selector : public engine::widget {
public:
    picture_selector();
    const char* kind() const override { return "picture_selector"; }
    static const engine::widget_kind& registered_kind();

    void setImage(ImagePtr image);
    void setTexture(std::string texture);
    const ImagePtr& image() const { return image_; }
    const std::string& texture() const { return texture_; }
    engine::vec2 getPreferredSize() const;

    void setViewSpan(bool on);
    void setViewBounds(engine::rect bounds);
    void setViewPosition(engine::vec2 position);
    void setSize(engine::vec2 size);
    void setZoomMin(double zoom);
    void setZoomMax(double zoom);
    void setZoomValue(double zoom);
    double getZoomValue() const { return zoom_; }
    double zoom_min() const { return zoom_min_; }
    double zoom_max() const { return std::max(zoom_min_, zoom_max_); }
    // The photo's top-left corner as shown now.
    engine::vec2 getRemappedPosition() const { return position_; }
    // The photo's rectangle as shown now.
    engine::rect shown_rect() const { return {position_, base_ * zoom_}; }
    bool view_span() const { return span_; }
    const std::optional<engine::rect>& view_bounds() const { return bounds_; }

    int drag_count() const { return drags_; }
    int pinch_count() const { return pinches_; }

    bool accepts_touches() const override { return true; }
    bool hit_inside(engine::vec2) const override { return false; }
    void touch_began(engine::vec2 point) override;
    void touch_moved(engine::vec2 point) override;
    void touch_ended(engine::vec2 point, bool inside) override;
    void pinch_began(engine::vec2 point) override;
    void pinch_moved(engine::vec2 point, double factor) override;
    void pinch_ended() override;

    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override { return base_; }

private:
    double clamp_zoom(double zoom) const;
    // Puts the photo at `position` (kept to the bounds) and moves its hit area there.
    void place(engine::vec2 position);

    ImagePtr image_;
    std::string texture_;
    bool span_ = false;
    std::optional<engine::rect> bounds_;
    engine::vec2 position_;
    engine::vec2 base_;
    double zoom_ = 1, zoom_min_ = 1, zoom_max_ = 1;
    // The photo as shown and the view bounds: they take the selector's touches.
    engine::widget_ptr photo_area_, bounds_area_;
    // Where a drag or a pinch began.
    engine::vec2 gesture_point_, gesture_position_;
    double gesture_zoom_ = 1;
    int drags_ = 0, pinches_ = 0;
};

}  // namespace velmora2::native
