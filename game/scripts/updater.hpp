#pragma once
// The version migrations (module scripts/updater): they bring the data stored on the device in
// line with the running build when the stored build number ("version" of the settings) differs
// from the engine's build number.
//
// `run_updater(handler)`: answers false when the stored number equals the running one (nothing
// else happens; the caller starts the game). Otherwise logs "Running updater cur: %i; prev: %i",
// opens the update screen, adds the steps of every known build number strictly above the
// stored one (a list in list order; build numbers in ascending order), and answers true; when
// the update screen has finished it is closed, "version" is set to the running build number
// and flushed, and then `handler` runs. A process that ends before the finish keeps the old
// number, so the next start runs the same steps again (they remove what is there, which does
// no harm twice).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/views/update_screen.hpp"

namespace velmora2 {

using migration_step_factory = std::function<std::unique_ptr<engine::update_step>()>;

// The migration of each build number, its steps in list order.
const std::map<std::int64_t, std::vector<migration_step_factory>>& known_migrations();

bool run_updater(std::function<void()> handler);

}  // namespace velmora2
