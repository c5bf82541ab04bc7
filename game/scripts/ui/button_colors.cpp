/*
 * Copies a preset's four colours onto a tintable button, two for each state, and checks the preset
 * table while compiling.
 */
#include "game/scripts/ui/button_colors.hpp"

namespace ui {

static_assert(button_colors.find("green") == &button_colors.green);
// Names match by exact case: "green" gives the preset's address, "Green" gives null.
static_assert(button_colors.find("Green") == nullptr);
static_assert(button_colors.red.primary1 == rgba8{255, 105, 31, 255});

void set_button_colors(engine::tintable_button& btn, const button_color_set& colors) {
    using state = engine::tintable_button::state;
    btn.set_primary_color(state::normal, colors.primary0.to_color());
    btn.set_secondary_color(state::normal, colors.secondary0.to_color());
    btn.set_primary_color(state::pressed, colors.primary1.to_color());
    btn.set_secondary_color(state::pressed, colors.secondary1.to_color());
}

}  // namespace ui
