#pragma once
// `velmora2.skill_groups`: the skill groups of the native skills database as plain description
// records, for screens that show one level of a skill on its own (the upgrade description
// panel). Each group lists its skills with `id`, `type` (the kind string) and `levels`: the
// `max_level` and, per level number, the `title` and `description` (game strings), the `value`,
// the `player_level_requirement` and the cash `cost`.
//
// The records are read from the native database at each call, so they follow whatever data the
// native core has loaded; nothing is kept between calls.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora2 {

struct skill_level_description {
    std::string title;
    std::string description;
    double value = 0;
    int player_level_requirement = 0;
    std::int64_t cost = 0;
};

struct skill_levels_description {
    int max_level = 0;
    std::map<int, skill_level_description> by_level;  // level number (from 1) -> level
    // The level of a number, or nullptr when the skill has no such level.
    const skill_level_description* find(int level) const;
};

struct skill_description {
    int id = 0;
    std::string type;
    skill_levels_description levels;
};

struct skill_group_description {
    std::string name;
    std::vector<skill_description> skills;
};

std::vector<skill_group_description> skill_groups();

// The skill of an id in any group, or nothing.
std::optional<skill_description> find_skill_description(int skill_id);

}  // namespace velmora2
