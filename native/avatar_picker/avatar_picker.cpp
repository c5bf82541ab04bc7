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
    const double w = image_->width(), h = image_->height();
    // The area in the photo's pixels, cut to the photo.
    const double left = std::clamp(std::round(area.left() / scale), 0.0, w);
    const double top = std::clamp(std::round(area.top() / scale), 0.0, h);
    const double right = std::clamp(std::round(area.right() / scale), 0.0, w);
    const double bottom = std::clamp(std::round(area.bottom() / scale), 0.0, h);
    if (area.size.x <= 0 || area.size.y <= 0 || area.right() / scale <= 0 || area.bottom() / scale <= 0 ||
        area.left() / scale >= w || area.top() / scale >= h) {
        engine::logs().error("avatar picker: the crop misses the photo");
        return;
    }
    pixel_rect kept;
    kept.x = static_cast<std::int64_t>(std::min(left, w - 1));
    kept.y = static_cast<std::int64_t>(std::min(top, h - 1));
    kept.width = std::max<std::int64_t>(1, static_cast<std::int64_t>(right) - kept.x);
    kept.height = std::max<std::int64_t>(1, static_cast<std::int64_t>(bottom) - kept.y);
    image_ = image_->cropped(kept);
}

void avatar_picker::upload() {
    if (!image_) {
        engine::logs().error("avatar picker: nothing to upload before a photo was picked");
        return;
    }
    ++uploads_;
    std::weak_ptr<avatar_picker> weak = weak_from_this();
    native::network::push_back(native::network::upload_avatar_request(*image_, [weak](const std::string& id) {
        if (auto self = weak.lock()) self->generated_.notify(id);
    }));
}

std::shared_ptr<avatar_picker> AvatarPicker() { return std::make_shared<avatar_picker>(); }

}  // namespace velmora2
