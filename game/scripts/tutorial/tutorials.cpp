/*
 * Fills the tutorial registry with the stage lists of the scripted tutorials, each under its
 * tutorial's name, when the module is required.
 */
#include "game/scripts/tutorial/tutorials.hpp"

#include "game/scripts/tutorial/bust.hpp"
#include "game/scripts/tutorial/crew.hpp"
#include "game/scripts/tutorial/heat.hpp"
#include "game/scripts/tutorial/passive_trading.hpp"
#include "game/scripts/velmora2/tutorial.hpp"

namespace ui {

namespace {

void load_step() {
    // Assigning by key replaces an entry already under that name; triggers find a tutorial by this
    // exact string.
    auto& list = velmora2::tutorials().list;
    list[std::string(passive_trading_tutorial::name)] = passive_trading_tutorial::stages();
    list[std::string(crew_tutorial::name)] = crew_tutorial::stages();
    list[std::string(heat_tutorial::name)] = heat_tutorial::stages();
    list[std::string(bust_tutorial::name)] = bust_tutorial::stages();
}

}  // namespace

const util::module_definition tutorials_module{"tutorial/tutorials", &load_step};

void load_tutorials() { util::require(tutorials_module); }

}  // namespace ui
