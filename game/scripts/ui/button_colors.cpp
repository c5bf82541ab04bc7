// The presets are constants and `set_button_colors` works on any tintable button type, so the
// whole module lives in its header; this unit checks the presets where they are defined.
#include "game/scripts/ui/button_colors.hpp"

namespace ui {

static_assert(button_colors.find("green") == &button_colors.green);
static_assert(button_colors.find("Green") == nullptr);
static_assert(button_colors.red.primary1 == rgba8{255, 105, 31, 255});

}  // namespace ui
