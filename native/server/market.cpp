/*
 * Computes market rows from rules, a seed and a time, with no stored state: the same arguments
 * give the same row again. The rules are read once from a table, with wrong fields replaced and
 * unusable bands dropped, so the row functions can divide and clamp without checks of their own.
 * Dealer rows come from seeded draws, player rows from the player's storage and prices, and both
 * look up the commodity's band first.
 */
#include "native/server/market.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"

namespace velmora2::native::market {

namespace {

// A seed of one dealer's commodity (and step): FNV-1a over the owner id, mixed with the rest.
std::uint64_t row_seed(std::uint64_t world_seed, const std::string& owner, int commodity_id, std::int64_t step) {
    // The commodity sits in the high bits and the step in the low ones, so that small values of
    // the two do not overlap. The first draw from the mixed seed is returned as the row's seed.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : owner) {
        h ^= c;
        h *= 1099511628211ull;
    }
    world_rules::draw d(h ^ (world_seed * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(commodity_id) << 48) ^
                        static_cast<std::uint64_t>(step));
    return d.next();
}

// Zero is refused as well as negative and non-finite numbers, because the drift period and the
// price step are used as divisors.
double positive(const util::value& v, double fallback) {
    double x = v.number_or(fallback);
    return std::isfinite(x) && x > 0 ? x : fallback;
}

// A fraction from 0 to 1, both ends allowed: a chance of 0 never happens, a chance of 1 always
// does.
double share(const util::value& v, double fallback) {
    double x = v.number_or(fallback);
    return std::isfinite(x) && x >= 0 && x <= 1 ? x : fallback;
}

}  // namespace

market_rules market_rules::read(const util::value& m) {
    market_rules r;
    r.drift_period = positive(m.get("drift_period"), r.drift_period);
    r.price_step = positive(m.get("price_step"), r.price_step);
    r.spread = share(m.get("spread"), r.spread);
    r.amount_min = std::max<std::int64_t>(1, m.get("amount_min").integer_or(r.amount_min));
    // The upper bound is raised to the lower one, not refused: a minimum of 50 with a maximum of
    // 20 gives 50 to 50. The durations below follow the same rule.
    r.amount_max = std::max(r.amount_min, m.get("amount_max").integer_or(r.amount_max));
    r.no_offer_chance = share(m.get("no_offer_chance"), r.no_offer_chance);
    r.no_order_chance = share(m.get("no_order_chance"), r.no_order_chance);
    r.duration_min = positive(m.get("duration_min"), r.duration_min);
    r.duration_max = std::max(r.duration_min, positive(m.get("duration_max"), r.duration_max));
    if (m.get("commodities").is_table()) {
        for (const auto& [key, c] : m.get("commodities").as_table()) {
            band b;
            b.commodity_id = static_cast<int>(c.get("id").integer_or(0));
            b.low = c.get("low").number_or(0);
            b.high = c.get("high").number_or(0);
            b.own_min = c.get("own_min").number_or(0);
            b.own_max = c.get("own_max").number_or(0);
            // Tested apart from the order of the bounds, since every comparison with NaN is false
            // and would let it through. A missing id, `low` or `high` reads as 0 and is caught by
            // the next test.
            bool finite = std::isfinite(b.low) && std::isfinite(b.high) && std::isfinite(b.own_min) && std::isfinite(b.own_max);
            if (b.commodity_id <= 0 || !finite || b.low <= 0 || b.low > b.high || b.own_min < 0 || b.own_min > b.own_max) {
                engine::logs().error("simulated server: market band of commodity " + std::to_string(b.commodity_id) +
                                     " left out (bounds out of order)");
                continue;
            }
            r.bands.push_back(b);
        }
    }
    std::sort(r.bands.begin(), r.bands.end(), [](const band& a, const band& b) { return a.commodity_id < b.commodity_id; });
    return r;
}

const band* market_rules::band_of(int commodity_id) const {
    for (const auto& b : bands)
        if (b.commodity_id == commodity_id) return &b;
    return nullptr;
}

shop_row dealer_row(const market_rules& rules, std::uint64_t world_seed, const world_rules::dealer& d, int commodity_id,
                    double t) {
    shop_row row;
    row.commodity_id = commodity_id;
    row.owner_id = d.profile.id;
    row.is_player = false;
    row.location = d.shop.where;
    const band* b = rules.band_of(commodity_id);
    // Without a band the row keeps its owner and place, but its prices and amounts stay at their
    // defaults.
    if (!b) return row;
    // For good: the swing's phase and the delivery time.
    world_rules::draw fixed(row_seed(world_seed, d.profile.id, commodity_id, -1));
    // Step -1 cannot come from a time of 0 or later, so these draws stay apart from the per-step
    // ones. Phase comes before duration; swapping them would change both for every dealer.
    double phase = fixed.fraction();
    row.duration = std::round(rules.duration_min + (rules.duration_max - rules.duration_min) * fixed.fraction());
    // Per step: the mid price and the amounts.
    auto step = static_cast<std::int64_t>(std::floor(t / rules.price_step));
    double held = static_cast<double>(step) * rules.price_step;
    // With the default rules, a band of 10 to 20, phase 0 and t = 1000: the step is 3, the held
    // time 900, a quarter of the period, so the swing is 1 and the mid price 20. Selling rounds to
    // 22 and is clamped to 20; purchase is 18.
    double swing = 0.5 + 0.5 * std::sin(2 * pi * (held / rules.drift_period + phase));
    double mid = b->low + (b->high - b->low) * swing;
    row.selling_price = std::clamp(std::round(mid * (1 + rules.spread)), b->low, b->high);
    row.purchase_price = std::clamp(std::round(mid * (1 - rules.spread)), b->low, b->high);
    world_rules::draw now(row_seed(world_seed, d.profile.id, commodity_id, step));
    // An amount is drawn only when the chance lets the offer through, so the order of these two
    // lines decides which draws the purchase side gets.
    row.selling_amount = now.fraction() < rules.no_offer_chance ? 0 : now.between(rules.amount_min, rules.amount_max);
    row.purchase_amount = now.fraction() < rules.no_order_chance ? 0 : now.between(rules.amount_min, rules.amount_max);
    return row;
}

shop_row player_row(const market_rules& rules, const world_rules::dealer& d, int commodity_id,
                    std::optional<item_price_record> prices, std::int64_t usage, std::int64_t capacity) {
    shop_row row;
    row.commodity_id = commodity_id;
    row.owner_id = d.profile.id;
    row.is_player = true;
    row.location = d.shop.where;
    row.duration = rules.duration_min;
    const band* b = rules.band_of(commodity_id);
    if (!b) return row;
    item_price_record p = prices.value_or(default_prices(*b));
    row.selling_price = p.sell_price;
    row.purchase_price = p.purchase_price;
    row.selling_amount = std::max<std::int64_t>(0, usage);
    // With 30 units in a storage of 100 the player sells 30 and buys up to 70. An overfull
    // storage, 120 of 100, still sells 120 but buys 0.
    row.purchase_amount = std::max<std::int64_t>(0, capacity - std::max<std::int64_t>(0, usage));
    return row;
}

item_price_record default_prices(const band& b) { return {b.commodity_id, b.high, b.low}; }

// Both ends of the range are allowed; a commodity without a band has no allowed price.
bool own_price_allowed(const market_rules& rules, int commodity_id, double price) {
    const band* b = rules.band_of(commodity_id);
    return b && std::isfinite(price) && price >= b->own_min && price <= b->own_max;
}

}  // namespace velmora2::native::market
