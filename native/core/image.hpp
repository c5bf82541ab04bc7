#pragma once
// `velmora2::Image`: a photo the native core holds for the game, as the avatar picker gives it
// (`getImage`) to the crop view's picture selector and to the avatar widget. It is the gallery's
// file as it was picked (engine/device/image_picker.hpp), never decoded, with what its header
// says, and, once cropped, the part of it to keep, in pixels of the photo. Images do not change:
// cropping answers another image of the same photo.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/device/image_picker.hpp"

namespace velmora2 {

// A rectangle of a photo in whole pixels, inside the photo.
struct pixel_rect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const pixel_rect&, const pixel_rect&) = default;
};

class Image {
public:
    explicit Image(engine::gallery_photo_ptr photo, std::optional<pixel_rect> crop = std::nullopt)
        : photo_(std::move(photo)), crop_(crop) {}

    const std::string& name() const { return photo_->name; }
    engine::image_format format() const { return photo_->header.format; }
    std::uint32_t width() const { return photo_->header.width; }
    std::uint32_t height() const { return photo_->header.height; }
    // The file's bytes as picked.
    const std::string& bytes() const { return photo_->bytes; }
    // The part to keep; none before the photo was cropped.
    const std::optional<pixel_rect>& crop() const { return crop_; }

    std::shared_ptr<const Image> cropped(pixel_rect area) const { return std::make_shared<Image>(photo_, area); }

private:
    engine::gallery_photo_ptr photo_;
    std::optional<pixel_rect> crop_;
};
using ImagePtr = std::shared_ptr<const Image>;

}  // namespace velmora2
