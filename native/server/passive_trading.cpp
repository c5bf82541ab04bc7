/*
 * Draws the deals that dealers made while a player was away, as a pure function of the rules, the
 * absence, the cash and a seed. Reading the rules first puts the bounds in order, and the draws
 * rely on that. Each pass of the loop then draws a whole deal before deciding whether the player
 * can pay for it.
 */
#include "native/server/passive_trading.hpp"

#include <algorithm>
#include <cmath>

namespace velmora2::native {

namespace {

// A small generator of its own, so the same seed draws the same deals everywhere.
class draw {
public:
    explicit draw(std::uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    // Both ends are included: 1 to 20 gives a span of 20 and a remainder of 0 to 19. The low bits
    // of such a generator repeat after short cycles, so the upper 31 are used. An empty or
    // single-value range returns `low` without advancing the state.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        if (high <= low) return low;
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        auto span = static_cast<std::uint64_t>(high - low + 1);
        return low + static_cast<std::int64_t>((state_ >> 33) % span);
    }

private:
    std::uint64_t state_;
};

}  // namespace

passive_trading_rules passive_trading_rules::read(const util::value& data) {
    passive_trading_rules r;
    r.min_absence = std::max(0.0, data.get("min_absence").number_or(r.min_absence));
    r.seconds_per_deal = data.get("seconds_per_deal").number_or(r.seconds_per_deal);
    // Used as a divisor later, so zero and negative values fall back to the default.
    if (r.seconds_per_deal <= 0) r.seconds_per_deal = 1800;
    r.max_deals = std::max<std::int64_t>(0, data.get("max_deals").integer_or(r.max_deals));
    r.respect_per_deal = data.get("respect_per_deal").integer_or(r.respect_per_deal);
    r.fame_per_deal = data.get("fame_per_deal").integer_or(r.fame_per_deal);
    r.count_min = std::max<std::int64_t>(1, data.get("count").get("min").integer_or(r.count_min));
    r.count_max = std::max(r.count_min, data.get("count").get("max").integer_or(r.count_max));
    r.price_min = std::max<std::int64_t>(1, data.get("price").get("min").integer_or(r.price_min));
    r.price_max = std::max(r.price_min, data.get("price").get("max").integer_or(r.price_max));
    r.price_step = std::max<std::int64_t>(0, data.get("price").get("price_step").integer_or(r.price_step));
    const auto& dealers = data.get("dealers");
    // Walked by index from 1, so the list order is fixed; deals pick dealers by position, and
    // another order would change who appears for a seed. Entries without a positive id are passed
    // over.
    if (dealers.is_table())
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(dealers.as_table().size()); ++i) {
            const auto& d = dealers.get(i);
            if (d.is_table() && d.get("id").integer_or(0) > 0) r.dealers.push_back(d);
        }
    return r;
}

std::vector<util::value> deals_of_absence(const passive_trading_rules& rules, double away, int commodities,
                                          std::int64_t cash, std::uint64_t seed, std::int64_t first_id) {
    std::vector<util::value> out;
    if (away < rules.min_absence || rules.dealers.empty() || commodities < 1) return out;
    // By default 5400 seconds give 3 deals: SELL, BUYING, SELL. An absence of 700 seconds floors
    // to 0 and is raised to 1.
    auto n = static_cast<std::int64_t>(std::floor(away / rules.seconds_per_deal));
    n = std::clamp<std::int64_t>(n, 1, rules.max_deals);
    draw random(seed);
    for (std::int64_t i = 0; i < n; ++i) {
        bool sell = i % 2 == 0;
        int item = static_cast<int>(random.between(1, commodities));
        std::int64_t count = random.between(rules.count_min, rules.count_max);
        // Later commodities cost more: with the default step of 15, item 3 adds 30, so 20 to 60
        // becomes 50 to 90.
        std::int64_t price = random.between(rules.price_min, rules.price_max) + rules.price_step * (item - 1);
        const auto& dealer = rules.dealers[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(rules.dealers.size()) - 1))];
        if (!sell) {
            // All draws are done by now, so skipping a deal leaves the later ones unchanged. Sales
            // do not add to the cash counted here.
            if (price * count > cash) continue;
            cash -= price * count;
        }
        // The id counts the deals kept, so a skipped one leaves no gap.
        out.push_back(util::table{{"id", first_id + static_cast<std::int64_t>(out.size())},
                                  {"dealer", dealer},
                                  {"deal_type", sell ? "SELL" : "BUYING"},
                                  {"item_id", item},
                                  {"count", count},
                                  {"price", price},
                                  {"respect", rules.respect_per_deal},
                                  {"fame", rules.fame_per_deal}});
    }
    return out;
}

}  // namespace velmora2::native
