#include "native/remote_picture/remote_picture.hpp"

#include <cstdint>
#include <memory>

#include "engine/core/log.hpp"

namespace velmora2 {

namespace {

std::uint32_t big_endian(std::string_view b, std::size_t at, std::size_t bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<engine::vec2> png_size(std::string_view b) {
    static constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
    if (b.size() < 24 || b.substr(0, 8) != signature || b.substr(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t w = big_endian(b, 16, 4), h = big_endian(b, 20, 4);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return engine::vec2{double(w), double(h)};
}

// Walks the JPEG segments up to the first start-of-frame marker.
std::optional<engine::vec2> jpeg_size(std::string_view b) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = big_endian(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) return std::nullopt;
            const std::uint32_t h = big_endian(b, at + 5, 2), w = big_endian(b, at + 7, 2);
            if (w == 0 || h == 0) return std::nullopt;
            return engine::vec2{double(w), double(h)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<engine::vec2> image_size(std::string_view bytes) {
    if (auto s = png_size(bytes)) return s;
    return jpeg_size(bytes);
}

RemotePicture::~RemotePicture() { engine::downloads().cancel(ticket_); }

bool RemotePicture::download(std::string_view url) {
    engine::downloads().cancel(ticket_);
    ticket_ = 0;
    url_ = std::string(url);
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
    texture_size_ = *size;
    loaded_ = true;
    set_texture(url_);
    downloaded.notify(*this);
}

}  // namespace velmora2
