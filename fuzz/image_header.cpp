// The image header reader and the base64 reader, the checks every avatar photo passes from the
// gallery to the game server: any bytes either give a header with sides above 0 or none, the
// same from memory as read on demand (which is never asked past what it needs); any text
// either decodes as base64 to bytes that encode to the same text, or is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/digest.hpp"
#include "engine/core/image_header.hpp"
#include "fuzz/quiet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto header = engine::read_image_header(bytes);
    if (header) fuzz::require(header->width > 0 && header->height > 0, "a header's sides are above 0");
    int reads = 0;
    const auto on_demand = engine::read_image_header([&](std::uint64_t offset, std::size_t count) {
        ++reads;
        fuzz::require(count <= 24, "only headers and markers are asked for");
        return offset >= bytes.size() ? std::string() : std::string(bytes.substr(static_cast<std::size_t>(offset), count));
    });
    fuzz::require(on_demand == header, "read on demand as from memory");
    fuzz::require(reads <= engine::jpeg_steps_max + 8, "the walk is bounded");
    if (auto decoded = engine::base64_decode(bytes))
        fuzz::require(engine::base64_encode(*decoded) == bytes, "base64 reads back to the same text");
    return 0;
}
