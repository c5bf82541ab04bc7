#pragma once
// The simulated server's quest rules (simulated_server_quests.cpp), apart from its request
// handling so that each rule can be tested on its own.
//
// A task is done once skipped or once its count reaches its target (a target of 0 is done from
// the start); a quest is completed once every task is done. A timed quest expires at the time
// its activation set, unless it is completed by then. A quest takes work (trades counted,
// skips, goods handed over) while it is activated, on show, not completed and not expired.
// Skipping a task costs its `skip_gold` times the share of its target still missing, rounded
// up, at least 1 gold while it is not done; a done task costs nothing.

#include <cstdint>

#include "native/server/simulated_records.hpp"

namespace velmora2::native::quest_rules {

bool task_done(const server_world::quest_task& t);
bool completed(const server_world::quest& q);
bool timed(const server_world::quest& q);
bool expired(const server_world::quest& q, double now);
bool open_for_work(const server_world::quest& q, double now);
std::int64_t skip_price(const server_world::quest_task& t);

}  // namespace velmora2::native::quest_rules
