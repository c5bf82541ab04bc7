/*
 * Turns a hexadecimal colour text into channels from 0 to 1, refusing it whole at the first bad
 * digit.
 */
#include "engine/core/vec2.hpp"

namespace engine {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<color> parse_hex_color(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    int channels[4] = {0, 0, 0, 255};
    // Seven characters give three rounds, so alpha keeps its preset 255; a pair "80" gives 8 * 16
    // + 0 = 128, about 0.502.
    for (std::size_t k = 0; k < (text.size() - 1) / 2; ++k) {
        int hi = hex_digit(text[1 + 2 * k]);
        int lo = hex_digit(text[2 + 2 * k]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[k] = hi * 16 + lo;
    }
    return color{channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0, channels[3] / 255.0};
}

}  // namespace engine
