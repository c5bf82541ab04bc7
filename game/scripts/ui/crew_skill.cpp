/*
 * Finds crew skills by name in the database on each call, then asks the player for the owned level
 * by skill id.
 */
#include "game/scripts/ui/crew_skill.hpp"

#include "native/core/player.hpp"

namespace ui {

velmora2::SkillPtr crew_skill(std::string_view name) {
    auto group = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP");
    return group ? group->getSkill(name) : velmora2::SkillPtr();
}

int owned_crew_level(const velmora2::player& p, std::string_view name) {
    auto skill = crew_skill(name);
    return skill ? p.getSkillLevel(skill->getId()) : 0;
}

}  // namespace ui
