#pragma once
// Image headers: the format and size in pixels of a PNG or JPEG file, read from its first bytes
// and nothing else. No pixel is ever decoded: a PNG's size is its IHDR chunk (the first chunk,
// right after the signature); a JPEG's is the first start-of-frame segment, found by walking the
// segments from the start of the file one marker and length at a time (fill bytes skipped).
//
// The walk reads only the markers and lengths of the segments before the frame (never their
// contents) and gives up after `jpeg_steps_max` segments and fill bytes, so that no file can
// keep it walking. A
// size of 0 in either direction is no image. A PNG's sides are at most 2^31 - 1 (its format's
// own bound); a JPEG's are 16-bit by its format.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class image_format { png, jpeg };
// "png", "jpeg".
std::string_view image_format_name(image_format format);
// The format of a name as `image_format_name` writes it; none for any other text.
std::optional<image_format> image_format_named(std::string_view name);

struct image_header {
    image_format format = image_format::png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const image_header&, const image_header&) = default;
};

inline constexpr int jpeg_steps_max = 4096;

// From the bytes of a file (the whole file or its first bytes).
std::optional<image_header> read_image_header(std::string_view bytes);

// From a file read on demand: `read(offset, count)` answers up to `count` bytes from `offset`
// (fewer at the end of the file, none past it). Only the bytes of the header and the segment
// markers are asked for.
using byte_reader = std::function<std::string(std::uint64_t offset, std::size_t count)>;
std::optional<image_header> read_image_header(const byte_reader& read);

}  // namespace engine
