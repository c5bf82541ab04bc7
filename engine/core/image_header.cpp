/*
 * Finds a picture's format and size by asking a reader for a few bytes at a time. PNG is tried
 * first and JPEG second, each check starting again at offset 0, and anything malformed or cut
 * short gives nothing. Bytes already in memory are wrapped in a reader, so both entry points share
 * one path.
 */
#include "engine/core/image_header.hpp"

namespace engine {

namespace {

constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

// The caller must have checked that `b` reaches `at + bytes`. The cast stops bytes from 0x80 up
// being sign-extended: 01 F4 gives 500.
std::uint32_t big_endian(std::string_view b, std::size_t at, std::size_t bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<image_header> png_header(const byte_reader& read) {
    // Signature in bytes 0-7, chunk length in 8-11, "IHDR" in 12-15, then width and height.
    const std::string b = read(0, 24);
    if (b.size() < 24 || std::string_view(b).substr(0, 8) != png_signature || std::string_view(b).substr(12, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t w = big_endian(b, 16, 4), h = big_endian(b, 20, 4);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return image_header{image_format::png, w, h};
}

// A start-of-frame marker: C0 to CF but for the huffman table (C4), JPG (C8) and arithmetic
// conditioning (CC) markers.
bool frame_marker(unsigned marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

std::optional<image_header> jpeg_header(const byte_reader& read) {
    const std::string start = read(0, 2);
    if (start.size() < 2 || static_cast<unsigned char>(start[0]) != 0xFF || static_cast<unsigned char>(start[1]) != 0xD8)
        return std::nullopt;
    std::uint64_t at = 2;
    for (int steps = 0; steps < jpeg_steps_max; ++steps) {
        const std::string m = read(at, 4);
        if (m.size() < 4 || static_cast<unsigned char>(m[0]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(m[1]);
        // Moving one byte lets the second FF be read again as the start of the marker.
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        const std::uint32_t length = big_endian(m, 2, 2);
        if (length < 2) return std::nullopt;
        if (frame_marker(marker)) {
            const std::string f = read(at + 4, 5);  // precision, height, width
            if (f.size() < 5) return std::nullopt;
            const std::uint32_t h = big_endian(f, 1, 2), w = big_endian(f, 3, 2);
            if (w == 0 || h == 0) return std::nullopt;
            return image_header{image_format::jpeg, w, h};
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::string_view image_format_name(image_format format) { return format == image_format::png ? "png" : "jpeg"; }

std::optional<image_format> image_format_named(std::string_view name) {
    if (name == "png") return image_format::png;
    if (name == "jpeg") return image_format::jpeg;
    return std::nullopt;
}

std::optional<image_header> read_image_header(const byte_reader& read) {
    if (auto h = png_header(read)) return h;
    return jpeg_header(read);
}

std::optional<image_header> read_image_header(std::string_view bytes) {
    return read_image_header([bytes](std::uint64_t offset, std::size_t count) {
        // `substr` throws for an offset past the end; a count reaching past it is merely cut.
        if (offset >= bytes.size()) return std::string();
        return std::string(bytes.substr(static_cast<std::size_t>(offset), count));
    });
}

}  // namespace engine
