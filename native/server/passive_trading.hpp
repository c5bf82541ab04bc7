#pragma once
// The simulated server's passive trading: what its dealers did with a player's standing
// offers and orders during an absence (rules in native/data/passive_trading.json).
//
// - `passive_trading_rules::read` takes the rules from the data file's table; a missing or
//   wrong field takes its default (logged by the caller when the file itself is missing).
// - `deals_of_absence` draws the deals of `away` seconds: none below `min_absence`, else one per
//   `seconds_per_deal` (at least one), at most `max_deals`. Each deal is, in turn, a "SELL" (a
//   dealer took the player's offer) or a "BUYING" (a dealer filled the player's order) of one of
//   the commodities the player trades (1 to `commodities`), with a count and unit price between
//   the bounds. A "BUYING" deal is made only while the player's cash, less what the deals
//   before it cost, pays for it. The draw depends on `seed` alone (its own generator, the same
//   on every machine).
// - Each deal is a table { id, dealer (a dealer table), deal_type, item_id, count, price,
//   respect, fame }, its id counting on from `first_id`.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/value.hpp"

namespace velmora2::native {

struct passive_trading_rules {
    double min_absence = 600;
    double seconds_per_deal = 1800;
    std::int64_t max_deals = 12;
    std::int64_t respect_per_deal = 2;
    std::int64_t fame_per_deal = 1;
    std::int64_t count_min = 1, count_max = 20;
    std::int64_t price_min = 20, price_max = 60, price_step = 15;
    std::vector<util::value> dealers;  // { id, nickname, level, avatar_url, is_player }

    static passive_trading_rules read(const util::value& data);
};

std::vector<util::value> deals_of_absence(const passive_trading_rules& rules, double away, int commodities,
                                          std::int64_t cash, std::uint64_t seed, std::int64_t first_id);

}  // namespace velmora2::native
