#pragma once
// Small picture files made by the tests themselves: a whole, valid PNG (signature, IHDR, one
// IDAT chunk of stored deflate blocks, IEND, every chunk with its CRC) of any size, and the
// start of a JPEG file up to its frame header, with an application segment before it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora_test {

namespace image_detail {

inline void put32(std::string& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
}

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

inline void chunk(std::string& png, const std::string& type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    put32(png, crc32(body));
}

}  // namespace image_detail

// A valid RGB PNG of `width` x `height` pixels (a grey ramp), uncompressed inside its zlib
// stream; `padding` extra bytes of a private chunk make the file as large as a test needs.
inline std::string tiny_png(std::uint32_t width, std::uint32_t height, std::size_t padding = 0) {
    using namespace image_detail;
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    if (padding > 0) chunk(png, "vlMa", std::string(padding, 'p'));
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        for (std::uint32_t x = 0; x < width; ++x) raw += std::string(3, static_cast<char>((x + y) & 0xFF));
    }
    std::string z = "\x78\x01";
    for (std::size_t at = 0;;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
        at += n;
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;
    for (char ch : raw) {
        a = (a + static_cast<unsigned char>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

// The start of a JPEG file of that size: SOI, an APP0 segment, then the baseline frame header.
inline std::string jpeg_start(std::uint16_t width, std::uint16_t height) {
    std::string b = "\xFF\xD8";
    b += std::string("\xFF\xE0\x00\x04\x00\x00", 6);
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    b += static_cast<char>(height >> 8);
    b += static_cast<char>(height & 0xFF);
    b += static_cast<char>(width >> 8);
    b += static_cast<char>(width & 0xFF);
    b += std::string(10, '\0');
    return b;
}

}  // namespace velmora_test
