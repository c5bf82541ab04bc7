#pragma once
// The two blinking police lights behind a detective (the bust screen, the heat screen, the
// notice that a bust protection wore off): pictures of "ui/backlight_modal_large:filtered" tinted red and blue.
//
// The blink is one endless oscillating record of 0.5 s a pass from 255 to 0 (a keyed record,
// ui/animations/factory.hpp): in pass k (from 1) the left light takes the alpha v and is blue
// when k mod 4 is 2 or 3, else red; the right light takes 255 - v and is red when k mod 4 is 1
// or 2, else blue. So a light changes its colour only while it is fully transparent, and the
// pattern comes round every four passes (2 s and the frame steps of the runner).

#include <memory>
#include <string>
#include <string_view>

#include "engine/widgets/picture.hpp"
#include "game/scripts/ui/animations/record.hpp"

namespace ui {

struct police_lights {
    static constexpr std::string_view texture = "ui/backlight_modal_large:filtered";
    static constexpr double pass_time = 0.5;
    static constexpr engine::color red{255 / 255.0, 11 / 255.0, 11 / 255.0, 1};
    static constexpr engine::color blue{11 / 255.0, 93 / 255.0, 255 / 255.0, 1};

    // The lights' colours in pass k (from 1).
    static engine::color left_color(int pass);
    static engine::color right_color(int pass);

    // Two lights ("light_left", "light_right"), red, at their preferred size until placed.
    static police_lights create();
    // The blink record over the two lights; it keeps them weakly.
    animations::record_ptr blink() const;
    // Sets both lights to their preferred size, each centred on one side edge of `character`
    // (the detective's rectangle) at half its height.
    void place_beside(const engine::rect& character) const;

    std::shared_ptr<engine::picture> left;
    std::shared_ptr<engine::picture> right;
};

}  // namespace ui
