#pragma once
// The game's native widget kinds. `register_widget_kinds()` adds them to the engine's kind
// directory, so layout files can name them ("cash_bar"); the start-up (and a test that loads
// such a file) calls it before the first layout file loads. The engine's directory is a
// platform service: after `engine::reset_services()` they are registered again. Registering
// twice does nothing.

#include "native/widgets/bars.hpp"
#include "native/widgets/commodities.hpp"
#include "native/widgets/game_widgets.hpp"
#include "native/widgets/map.hpp"
#include "native/widgets/picture_selector.hpp"
#include "native/widgets/price_button.hpp"

namespace velmora2::native {

void register_widget_kinds();

}  // namespace velmora2::native
