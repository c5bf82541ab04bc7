#pragma once
// `velmora2.pending_items_tracker`: stands beside the upgrades tracker, which it loads when it
// loads. It keeps nothing: `add_pending_item` takes an item id and changes nothing (no record,
// no file, no notification); the upgrades tracker alone says which items are new.

#include "game/scripts/lib/bootstrap.hpp"

namespace velmora2::pending_items_tracker {

extern const util::module_definition pending_items_tracker_module;

// Loads the module; then nothing.
void add_pending_item(int item_id);

}  // namespace velmora2::pending_items_tracker
