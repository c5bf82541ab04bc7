/*
 * Takes a picture's image from request to display. A ticket names the download under way, 0
 * meaning none, and the answer comes back through a weak reference. It must pass two checks,
 * success and a readable image header, before the picture's texture, size and loaded flag change.
 */
#include "native/remote_picture/remote_picture.hpp"

#include <memory>

#include "engine/core/image_header.hpp"
#include "engine/core/log.hpp"

namespace velmora2 {

std::optional<engine::vec2> image_size(std::string_view bytes) {
    const auto header = engine::read_image_header(bytes);
    if (!header) return std::nullopt;
    return engine::vec2{double(header->width), double(header->height)};
}

RemotePicture::~RemotePicture() { engine::downloads().cancel(ticket_); }

bool RemotePicture::download(std::string_view url) {
    engine::downloads().cancel(ticket_);
    ticket_ = 0;
    url_ = std::string(url);
    // Weak, so that a pending download does not keep a dropped picture alive. The picture must
    // already be owned by a shared_ptr here.
    std::weak_ptr<RemotePicture> weak = std::static_pointer_cast<RemotePicture>(shared_from_this());
    ticket_ = engine::downloads().request(
        url,
        [weak](const engine::download_result& result) {
            if (auto self = weak.lock()) self->arrived(result);
        },
        limit_);
    if (ticket_ == 0) {
        failed.notify(*this);
        return false;
    }
    return true;
}

void RemotePicture::arrived(const engine::download_result& result) {
    ticket_ = 0;
    if (!result.ok) {
        engine::logs().error("remote picture: the download failed (" + result.error + ")");
        failed.notify(*this);
        return;
    }
    const auto size = image_size(result.bytes);
    if (!size) {
        engine::logs().error("remote picture: the download is not a PNG or JPEG image (" +
                             std::to_string(result.bytes.size()) + " bytes)");
        failed.notify(*this);
        return;
    }
    // Size, flag and texture are set before the signal, so that handlers of `downloaded` see the
    // finished state.
    texture_size_ = *size;
    loaded_ = true;
    set_texture(url_);
    downloaded.notify(*this);
}

}  // namespace velmora2
