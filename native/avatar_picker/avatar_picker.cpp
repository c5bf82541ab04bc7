/*
 * Holds one image at a time and swaps it for another: `take` wraps the gallery's photo, `update`
 * puts a cropped image in its place, and `upload` sends whichever is held at that moment. A photo
 * must have been taken first; until then `update` and `upload` log an error and return. The
 * server's answer comes back later through the upload's callback, which passes the id to the
 * signal.
 */
#include "native/avatar_picker/avatar_picker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "native/network/avatar_upload.hpp"
#include "native/network/network.hpp"

namespace velmora2 {

void avatar_picker::take(engine::gallery_photo_ptr photo) {
    if (photo) image_ = std::make_shared<Image>(std::move(photo));
}

void avatar_picker::update(double scale, engine::rect area) {
    if (!image_) {
        engine::logs().error("avatar picker: nothing to crop before a photo was picked");
        return;
    }
    if (!std::isfinite(scale) || scale <= 0 || !std::isfinite(area.origin.x) || !std::isfinite(area.origin.y) ||
        !std::isfinite(area.size.x) || !std::isfinite(area.size.y)) {
        engine::logs().error("avatar picker: a crop needs a finite scale above 0 and a finite area");
        return;
    }
    // The area in the photo's pixels: its corner and its sides rounded each, so that a square
    // stays a square, then cut to the photo.
    const double w = image_->width(), h = image_->height();
    // At scale 0.5 a 100 x 100 area at (10, 20) becomes a 200 x 200 square at (20, 40) in the
    // photo.
    const double x0 = std::round(area.left() / scale), y0 = std::round(area.top() / scale);
    const double x1 = x0 + std::round(area.size.x / scale), y1 = y0 + std::round(area.size.y / scale);
    // The image's width and height are the whole photo's even after a crop, so a second `update`
    // replaces the first crop and does not cut further into it.
    const double left = std::max(0.0, x0), top = std::max(0.0, y0);
    const double right = std::min(w, x1), bottom = std::min(h, y1);
    if (right <= left || bottom <= top) {
        engine::logs().error("avatar picker: the crop misses the photo");
        return;
    }
    pixel_rect kept{static_cast<std::int64_t>(left), static_cast<std::int64_t>(top), static_cast<std::int64_t>(right - left),
                    static_cast<std::int64_t>(bottom - top)};
    image_ = image_->cropped(kept);
}

void avatar_picker::upload() {
    if (!image_) {
        engine::logs().error("avatar picker: nothing to upload before a photo was picked");
        return;
    }
    ++uploads_;
    // The callback holds the picker weakly, so a pending upload does not keep it alive.
    std::weak_ptr<avatar_picker> weak = weak_from_this();
    native::network::push_back(native::network::upload_avatar_request(*image_, [weak](const std::string& id) {
        if (auto self = weak.lock()) self->generated_.notify(id);
    }));
}

std::shared_ptr<avatar_picker> AvatarPicker() { return std::make_shared<avatar_picker>(); }

}  // namespace velmora2
