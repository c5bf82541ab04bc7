#pragma once
// The player's crew as the screens read it: a skill of the crew group by its name ("COURIERS",
// "ITEM", "WALLET") and the level id the player owns of it. A database without the group or the
// skill answers nothing and level 0, so each screen keeps its own fallback for broken data.

#include <string_view>

#include "native/db/databases.hpp"

namespace velmora2 {
class player;
}

namespace ui {

// The skill of that name in the crew group "SMUGGLERSHIP", or nothing.
velmora2::SkillPtr crew_skill(std::string_view name);
// The level id the player owns of that crew skill: 0 without one.
int owned_crew_level(const velmora2::player& p, std::string_view name);

}  // namespace ui
