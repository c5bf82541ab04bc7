#pragma once
// `tutorial` (module scripts/tutorial/tutorials): fills the tutorial registry
// (`velmora2::tutorials().list`, velmora2/tutorial.hpp) with the scripted tutorials' stage
// lists by trigger name: "PASSIVE_TRADING" (scripts/tutorial/passive_trading, 18 stages),
// "CREW" (scripts/tutorial/crew, 10), "HEAT" (scripts/tutorial/heat, 10) and "BUSTING"
// (scripts/tutorial/bust, 7). The game module loads it (after the machine, before the main
// screen is built), once per process; the lists live as long as the registry.

#include "game/scripts/lib/bootstrap.hpp"

namespace ui {

extern const util::module_definition tutorials_module;
void load_tutorials();

}  // namespace ui
