#pragma once
// `ui.button_colors`: the four colour presets of the tintable buttons (the stretchable universal
// buttons such as "ui/button_universal:filtered", engine text and container buttons), and
// `set_button_colors`, which puts a preset on a button. Green is for confirming, collecting,
// hiring and opening; red for ditching. Only the red preset changes when pressed.

#include <string_view>

#include "engine/core/vec2.hpp"
#include "engine/widgets/button.hpp"

namespace ui {

// A colour as red, green, blue and alpha, each 0 to 255.
struct rgba8 {
    int r = 0, g = 0, b = 0, a = 255;

    constexpr engine::color to_color() const { return {r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }
    friend constexpr bool operator==(const rgba8&, const rgba8&) = default;
};

// `primary0` and `secondary0` for the button's normal state, `primary1` and `secondary1` for its
// pressed state.
struct button_color_set {
    rgba8 primary0, secondary0, primary1, secondary1;
    friend constexpr bool operator==(const button_color_set&, const button_color_set&) = default;
};

struct button_colors_record {
    button_color_set orange;
    button_color_set green;
    button_color_set blue;
    button_color_set red;

    // A preset by its name ("orange", "green", "blue", "red"), or null.
    constexpr const button_color_set* find(std::string_view name) const {
        if (name == "orange") return &orange;
        if (name == "green") return &green;
        if (name == "blue") return &blue;
        if (name == "red") return &red;
        return nullptr;
    }
};

inline constexpr button_colors_record button_colors{
    .orange = {{255, 190, 56, 255}, {209, 97, 10, 255}, {255, 190, 56, 255}, {209, 97, 10, 255}},
    .green = {{38, 228, 96, 255}, {15, 168, 23, 255}, {38, 228, 96, 255}, {15, 168, 23, 255}},
    .blue = {{24, 159, 223, 255}, {29, 127, 189, 255}, {24, 159, 223, 255}, {29, 127, 189, 255}},
    .red = {{230, 98, 54, 255}, {176, 33, 33, 255}, {255, 105, 31, 255}, {226, 18, 18, 255}},
};

// Sets, in this order, the normal state's primary and secondary colours, then the pressed
// state's primary and secondary colours.
void set_button_colors(engine::tintable_button& btn, const button_color_set& colors);

}  // namespace ui
