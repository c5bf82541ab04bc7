#pragma once
// The commodity market of the simulated game server (world.json's "market"), kept apart from
// its request handling so that each rule can be tested on its own.
//
// - Bands: every commodity of the market has a price band (`low` .. `high`, cash per unit) and
//   the range the server allows for a player's own prices (`own_min` .. `own_max`).
// - Dealers the game runs: each one has a shop row for every commodity of the market. Its
//   prices drift: a dealer's mid price swings through the band once per `drift_period`
//   seconds, from a phase drawn from the world's seed, the dealer and the commodity; it holds
//   still for `price_step` seconds at a time (the step of `t` is floor(t / price_step)), so a
//   price the player saw is still the server's a moment later. The dealer sells at the mid
//   price plus `spread` of it and buys at the mid price less `spread`, both rounded to whole
//   cash and kept within the band. The amounts (each from `amount_min` to `amount_max`, or 0
//   with the chance `no_offer_chance` / `no_order_chance`) are drawn anew every step; the
//   delivery time (from `duration_min` to `duration_max` seconds) belongs to the dealer and
//   commodity for good.
// - Real players standing in the tile: their row is their own shop: they sell at their own
//   selling price what their storage holds, and buy at their own buying price as much as
//   their storage has room for; a player without own prices uses the band's defaults.
// - Own prices: a new player's are the band's defaults (selling at `high`, buying at `low`);
//   a price is allowed when it is finite and within `own_min` .. `own_max` of its commodity.
//
// `shop_row_at` in the server (simulated_server.hpp) gives the row of one owner and commodity
// at a server time through these rules; every answer that carries the market carries the rows
// of the player's tile at the answer's time.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/value.hpp"
#include "native/core/player.hpp"
#include "native/core/shops.hpp"
#include "native/server/simulated_world.hpp"

namespace velmora2::native::market {

struct band {
    int commodity_id = 0;
    double low = 10, high = 20;          // dealers' prices
    double own_min = 1, own_max = 1000;  // the player's own prices
};

struct market_rules {
    double drift_period = 3600;
    double price_step = 300;
    double spread = 0.1;
    std::int64_t amount_min = 5, amount_max = 100;
    double no_offer_chance = 0.2, no_order_chance = 0.2;
    double duration_min = 60, duration_max = 600;
    std::vector<band> bands;  // by commodity, in id order

    // From world.json's "market" table; a missing or wrong field takes its default, a band
    // with low above high or own_min above own_max is left out (logged).
    static market_rules read(const util::value& market);
    // The band of a commodity; null for one the market does not trade.
    const band* band_of(int commodity_id) const;
};

// The row of a dealer the game runs for a commodity the market trades, at server time `t`.
shop_row dealer_row(const market_rules& rules, std::uint64_t world_seed, const world_rules::dealer& d, int commodity_id,
                    double t);
// The row of a real player's own shop: `prices` (none: the band's defaults), `usage` units in
// its storage out of `capacity`.
shop_row player_row(const market_rules& rules, const world_rules::dealer& d, int commodity_id,
                    std::optional<item_price_record> prices, std::int64_t usage, std::int64_t capacity);
// A new player's own prices of a commodity.
item_price_record default_prices(const band& b);
// Whether the server takes `price` as an own price of the commodity.
bool own_price_allowed(const market_rules& rules, int commodity_id, double price);

}  // namespace velmora2::native::market
