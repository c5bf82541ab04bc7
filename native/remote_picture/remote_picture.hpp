#pragma once
// `velmora2.RemotePicture`: a picture widget of the game's native layer that shows an image
// loaded from a URL. Until the image has arrived it shows whatever texture it was given (a
// placeholder); it has every setting of a picture (texture, size, size policies, placing, a
// layout inside it).
//
// `download(url)` asks the engine's download service for the URL (http or https only; the
// service refuses anything else) with a size limit. When the bytes arrive and are an image the
// picture can read (PNG or JPEG: only the header is read, for the size), the picture shows
// it (its texture becomes the URL), `getTextureSize` answers its width and height in pixels,
// and `downloaded` fires once with the picture. A failed download, a body over the limit or
// bytes that are no image are logged, leave the placeholder and fire `failed` once instead.
//
// A second `download` drops the first one's answer; a picture that goes drops its download.
// The handlers run on the game's thread, when the download service answers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/connections.hpp"
#include "engine/core/vec2.hpp"
#include "engine/download/download_service.hpp"
#include "engine/widgets/picture.hpp"

namespace velmora2 {

// An image's size in pixels from the first bytes of a PNG or JPEG file, or none when the bytes
// are neither (or are cut short before the size): the engine's header reader
// (engine/core/image_header.hpp).
std::optional<engine::vec2> image_size(std::string_view bytes);

class RemotePicture : public engine::picture {
public:
    RemotePicture() = default;
    ~RemotePicture() override;

    const char* kind() const override { return "remote_picture"; }

    // The download limit of every picture unless set otherwise.
    static constexpr std::size_t default_limit = 2 * 1024 * 1024;
    void set_download_limit(std::size_t bytes) { limit_ = bytes; }
    std::size_t download_limit() const { return limit_; }

    // False when the download service refused the URL at once (then `failed` has fired).
    bool download(std::string_view url);
    // The loaded image's width and height in pixels; (0, 0) before one has arrived.
    engine::vec2 getTextureSize() const { return texture_size_; }
    bool loaded() const { return loaded_; }
    // The URL of the download under way or done, empty before the first.
    const std::string& url() const { return url_; }

    engine::native_signal<RemotePicture&> downloaded;
    engine::native_signal<RemotePicture&> failed;

private:
    void arrived(const engine::download_result& result);

    std::size_t limit_ = default_limit;
    engine::download_service::ticket ticket_ = 0;
    std::string url_;
    engine::vec2 texture_size_;
    bool loaded_ = false;
};

}  // namespace velmora2
