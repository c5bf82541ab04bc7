#pragma once
// The renderer's 2D vectors and colours.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct vec2 {
    double x = 0;
    double y = 0;

    friend vec2 operator+(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend vec2 operator-(vec2 a, vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend vec2 operator*(vec2 a, double s) { return {a.x * s, a.y * s}; }
    friend vec2 operator*(double s, vec2 a) { return {a.x * s, a.y * s}; }
    friend vec2 operator/(vec2 a, double s) { return {a.x / s, a.y / s}; }
    friend bool operator==(vec2, vec2) = default;
};

struct color {
    double r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const color&, const color&) = default;
};

// "#RRGGBB" or "#RRGGBBAA" (hexadecimal digits in either case); nothing for any other text.
std::optional<color> parse_hex_color(std::string_view text);

}  // namespace engine
