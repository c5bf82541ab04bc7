/*
 * Copies the native skills database into plain records, group by group, skill by skill and level
 * by level, with the text keys already resolved to game strings. The results own their data, so
 * later changes in the database don't reach them. find_skill_description builds the whole set for
 * each lookup, so callers that need several skills do better with one skill_groups call.
 */
#include "game/scripts/velmora2/skill_groups.hpp"

#include "native/db/databases.hpp"

namespace velmora2 {

const skill_level_description* skill_levels_description::find(int level) const {
    auto it = by_level.find(level);
    // The pointer leads into this record's map and dies with it, so keep the description alive
    // while using the level.
    return it == by_level.end() ? nullptr : &it->second;
}

std::vector<skill_group_description> skill_groups() {
    const auto& strings = StringsDatabase();
    std::vector<skill_group_description> out;
    for (const auto& group : SkillsDatabase().groups_) {
        if (!group) continue;
        skill_group_description g;
        g.name = group->getName();
        for (const auto& skill : group->getSkills()) {
            if (!skill) continue;
            skill_description s;
            s.id = skill->getId();
            s.type = skill->getType();
            for (int id = 1; id <= static_cast<int>(skill->getLevelsCount()); ++id) {
                auto level = skill->getLevel(id);
                if (!level) continue;  // a gap in the ladder stays a gap
                skill_level_description l;
                l.title = strings.get(level->getTitleKey());
                l.description = strings.get(level->getDescriptionKey());
                l.value = level->getValue();
                l.player_level_requirement = level->getLevelRequired();
                l.cost = level->getCost();
                s.levels.by_level[id] = std::move(l);
                // Ids rise, so the last level found wins. If level 2 of 3 is missing, max_level is
                // 3 while by_level holds two entries; a skill without levels keeps 0.
                s.levels.max_level = id;
            }
            g.skills.push_back(std::move(s));
        }
        out.push_back(std::move(g));
    }
    return out;
}

std::optional<skill_description> find_skill_description(int skill_id) {
    // The loop keeps the temporary groups alive until it ends, so the match can be moved out
    // rather than copied.
    for (auto& group : skill_groups())
        for (auto& skill : group.skills)
            if (skill.id == skill_id) return std::move(skill);
    return std::nullopt;
}

}  // namespace velmora2
