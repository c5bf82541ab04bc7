#pragma once
// The trading rules of the simulated game server (world.json's "trades"), kept apart from its
// request handling so that each rule can be tested on its own.
//
// - Heat: a deal raises the player's police heat by `heat_per_deal` points plus `heat_per_cash`
//   points per unit of the deal's cash value, never above the police rules' `max_points`.
// - Chase: the heat the player had before the deal, as a share h of `max_points` (0 to 1),
//   makes a chase likelier: the chance is `chase_chance` + `chase_chance_heat` x h, and a chase
//   ends in a bust with the chance `bust_share` + `bust_share_heat` x h (each at most 1). Both
//   are drawn from the server's seeded source, so the same world and the same deals give the
//   same outcomes on every machine.
// - An escape earns `chase_rp_reward` respect points.
// - A bust's bribe: `payoff_gold_per_cash` gold per unit of the deal's cash value, rounded up,
//   at least `payoff_gold_min`. A bust may also be settled by sharing it on Facebook with the
//   drawn chance `fb_share_chance`.
// - Storage: each commodity's storage holds `storage_capacity` units plus `storage_per_level`
//   units per storage level of the player's equipment stats.

#include <cstdint>

#include "engine/core/value.hpp"

namespace velmora2::native::deal_rules {

struct outcome {
    bool chased = false;
    bool busted = false;
    bool fb_share = false;     // a bust that sharing may settle
    double payoff_price = 0;   // the bribe in gold, for a bust
    std::int64_t rp_reward = 0;  // the respect of an escape
};

// The outcome of one deal of `cash_value` with the heat share `heat_share` (0 to 1) before it.
outcome decide(const util::value& rules, std::uint64_t seed, double heat_share, double cash_value);

// The heat points a deal of `cash_value` adds.
double heat_of_deal(const util::value& rules, double cash_value);

// The bribe of a bust of a deal of `cash_value`, in whole gold.
std::int64_t payoff_price(const util::value& rules, double cash_value);

// The storage capacity of a commodity for a storage level of the player's stats.
std::int64_t storage_capacity(const util::value& rules, int storage_level);

// Whether an agreed unit price is the server's own (a hair of rounding noise passes).
bool same_price(double agreed, double own);

}  // namespace velmora2::native::deal_rules
