#pragma once
// `velmora2.upgrades_tracker`: which crew levels and equipment items the player has not looked
// at yet, behind the new-item marks of the side-menu button, the side menu and the main
// screen's footer.
//
// A query names the player's level and optionally a category ("items", "skills") and a
// subcategory (a skill id, an item slot). An upgrade counts as new when its required level is
// at most the query's level and above the last level its subcategory was visited at, or when
// it was freshly delivered and not yet seen.
//
// Whenever the record of new upgrades changes, the tracker notifies `list_updated()`; the
// status panel connects its `on_new_items_list_updated` there.
//
// This form keeps the upgrades that other screens announce (`add_upgrade`, `add_delivered`)
// and the visits (`mark_visited`); `init` empties it. Building the lists from the items and
// skills databases and the file "/home/upgrades_tracker.sv" come with the crew and equipment
// screens.

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "game/scripts/util/signal.hpp"

namespace velmora2::upgrades_tracker {

struct query {
    int level = 1;
    std::optional<std::string> category;
    std::optional<int> subcategory;
};

void init();

// Notified after every change of the record of new upgrades (this game start's signal).
util::signal<>& list_updated();

bool has_new_items(const query& q);
// The new upgrade ids and their count.
std::pair<std::set<int>, int> new_items(const query& q);

// An upgrade of a category and subcategory that the player may buy from `required_level` on.
void add_upgrade(std::string category, int subcategory, int id, int required_level);
// An upgrade just delivered: new until its subcategory is visited.
void add_delivered(std::string category, int subcategory, int id);
// The player has looked at the subcategory at this level.
void mark_visited(const std::string& category, int subcategory, int level);

}  // namespace velmora2::upgrades_tracker
