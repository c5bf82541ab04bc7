#pragma once
// The easing presets, the CSS timing keywords, as one table of pure curves; `cubic_bezier`
// builds any other curve.

#include <array>
#include <optional>
#include <string_view>

#include "game/scripts/anim/bezier.hpp"

namespace anim::easing {

using cubic_bezier = anim::bezier;

struct preset {
    std::string_view name;
    bezier curve;
};

inline constexpr std::array<preset, 5> presets{{
    {"linear", bezier(0, 0, 1, 1)},
    {"ease", bezier(0.25, 0.1, 0.25, 1.0)},
    {"ease_in", bezier(0.42, 0, 1.0, 1.0)},
    {"ease_out", bezier(0, 0, 0.58, 1.0)},
    {"ease_in_out", bezier(0.42, 0, 0.58, 1.0)},
}};

inline constexpr const bezier& linear = presets[0].curve;
inline constexpr const bezier& ease = presets[1].curve;
inline constexpr const bezier& ease_in = presets[2].curve;
inline constexpr const bezier& ease_out = presets[3].curve;
inline constexpr const bezier& ease_in_out = presets[4].curve;

// The preset of that name, or nothing.
inline std::optional<bezier> find(std::string_view name) {
    for (const auto& p : presets)
        if (p.name == name) return p.curve;
    return std::nullopt;
}

}  // namespace anim::easing
