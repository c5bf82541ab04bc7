/*
 * Loading this module runs load_step, which requires the upgrades tracker; add_pending_item
 * triggers that load and ignores its argument.
 */
#include "game/scripts/velmora2/pending_items_tracker.hpp"

#include "game/scripts/velmora2/upgrades_tracker.hpp"

namespace velmora2::pending_items_tracker {

namespace {

void load_step() { util::require(upgrades_tracker::upgrades_tracker_module); }

}  // namespace

constexpr util::module_definition pending_items_tracker_module{"velmora2/pending_items_tracker", &load_step};

void add_pending_item(int /*item_id*/) { util::require(pending_items_tracker_module); }

}  // namespace velmora2::pending_items_tracker
