#pragma once
// `velmora2.upgrades_tracker`: which upgrades are new to the player, behind the new-upgrade
// marks and badges of the footer, the side menu, the status panel, the crew screen and the
// equipment screens.
//
// Two categories, each split into subcategories: "items" by an item's slot type (upgrade ids
// are item ids, required level `Item::getLevelRequired`) and "skills" by a crew skill's id
// (upgrade ids are level ids within the skill, required level `SkillLevel::getLevelRequired`).
// Per subcategory the tracker remembers the player level of the last visit
// (`last_visitied_level`, 1 until the first visit) and a list of upgrades marked new whatever
// their level (`freshly_delivered`). An upgrade is new when `last_visitied_level` < its
// required level <= the asked level, or while it is listed as freshly delivered (no operation
// takes it off the list).
//
// Lifetime: the cache and the records are process state: built by `init` (after every login
// that a game start made) and kept by the full reset, so refreshes made before the next
// `init` read the records of the previous one. Before the first `init` every query answers
// nothing new. The notification signal `list_updated()` belongs to the game start (dropped by
// the full reset with its connections); the status panel connects its refresh there.
//
// The file "/home/upgrades_tracker.sv" is a table dump, read as data and never run:
//
//     return { ["items"] = { [1] = { ["last_visitied_level"] = 5 }, ... },
//              ["skills"] = { [2] = { ["last_visitied_level"] = 1, ["freshly_delivered"] = { 3 } } } }
//
// Every stored record is written with all its fields (fields this version does not know are
// kept and written back), and so are records and categories that the databases no longer
// know. It is written whole and atomically on every visit and every delivered upgrade, never
// by `init`. `init` checks it: categories and records are tables, subcategory keys whole
// numbers, `last_visitied_level` a whole number from 0 to 1000, `freshly_delivered` a list of
// whole ids from 0; a file that fails (or does not parse, or is larger than `max_file_bytes`, or
// is a folder, a link or a FIFO) is moved aside by the file store (renamed to
// "/home/upgrades_tracker.sv.bad", a later one to ".bad.1", …), logged as an error, and the
// tracker starts fresh.
//
// `has_new_items` asks only about upgrades the player can reach: an "items" subcategory counts
// only while a slot takes items of that type and is unlocked at the player's level (the
// player object's level; the asked level while there is none); crew skills need no slot.
// `new_items` applies no such test.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/util/signal.hpp"

namespace velmora2 {
class player;
}

namespace velmora2::upgrades_tracker {

inline constexpr std::string_view file_path = "/home/upgrades_tracker.sv";
inline constexpr std::string_view bad_file_path = "/home/upgrades_tracker.sv.bad";  // the first one
inline constexpr std::uint64_t max_file_bytes = std::uint64_t(4) << 20;
inline constexpr std::string_view items_category = "items";
inline constexpr std::string_view skills_category = "skills";
// The range of required levels the items are taken from, and of stored levels.
inline constexpr int lowest_level = 0;
inline constexpr int highest_level = 1000;

// A query: the player level, and optionally a category and a subcategory key.
struct query {
    int level = 1;
    std::optional<std::string> category;
    std::optional<int> subcategory;
};

// The visit record of a subcategory.
struct visit_record {
    int last_visitied_level = 1;
    std::optional<std::vector<int>> freshly_delivered;  // absent until the first one is added
    util::value other_fields;                           // fields of the file this version does not read
    friend bool operator==(const visit_record&, const visit_record&) = default;
};

using subcategory_records = std::map<int, visit_record>;
using category_records = std::map<std::string, subcategory_records, std::less<>>;
// Category -> subcategory -> required level -> upgrade ids, in the order found.
using upgrade_cache = std::map<std::string, std::map<int, std::map<int, std::vector<int>>>, std::less<>>;

// The module: loading it does nothing more (`init` builds the cache and the records), but
// modules that stand beside the tracker load it.
extern const util::module_definition upgrades_tracker_module;

// Rebuilds the cache from the items and skills databases and the records from the file.
// Needs no player.
void init();

// Notified after every visit and every delivered upgrade (this game start's signal).
util::signal<>& list_updated();

// True when some matching stored subcategory that the player can reach has a new upgrade.
bool has_new_items(const query& q);
// The new upgrade ids and how many listings made them new (an id new by level and freshly
// delivered counts twice; ids of several subcategories merge in the set).
std::pair<std::set<int>, int> new_items(const query& q);

// Records a visit at the player's level, saves and notifies. A subcategory without a stored
// record gets one; a category the tracker does not have is ignored.
void visited_subcategory(const player& p, std::string_view category, int subcategory);
// Marks an upgrade new whatever its level, saves and notifies.
void add_delivered_item(std::string_view category, int subcategory, int id);

// --- observers ---
// The records and the cache (empty before the first `init`).
const category_records& categories();
const upgrade_cache& cache();
bool initialised();

}  // namespace velmora2::upgrades_tracker
