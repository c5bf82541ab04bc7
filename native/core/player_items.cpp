// The player's equipment deliveries and stats.

#include <algorithm>
#include <cmath>

#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/core/stats.hpp"

namespace velmora2 {

namespace {

// Seconds of delivery that one gold buys.
constexpr double seconds_per_gold = 300;

// Starts with a default-constructed Stats, so the pointer is not null even before
// set_default_stats has run.
struct stats_slot {
    std::shared_ptr<const Stats> stats = std::make_shared<const Stats>();
};

stats_slot& stats_state() { return engine::service<stats_slot>(); }

}  // namespace

native_list<int> player::getPendingItems() const {
    std::vector<int> ids;
    for (const auto& d : state_.item_deliveries) ids.push_back(d.item_id);
    return native_list<int>(std::move(ids));
}

// Returns 0 when the item has no pending delivery, the same value a delivery time of 0 would give.
double player::getItemDeliveryTime(int item_id) const {
    for (const auto& d : state_.item_deliveries)
        if (d.item_id == item_id) return d.delivery_time;
    return 0;
}

// An id with no pending delivery is ignored, so this cannot grant an item that was not on its way.
// The ownsItem check keeps an id from being listed twice.
void player::setItemDelivered(int item_id) {
    auto& list = state_.item_deliveries;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.item_id == item_id; });
    if (it == list.end()) return;
    list.erase(it);
    if (!ownsItem(item_id)) state_.owned_items.push_back(item_id);
}

// Gold to finish a delivery now; 0 if it is due or not pending. With price 100, start 0 and
// delivery at 1000, now = 750 leaves a quarter of the span and costs 25. Without a positive price
// and span, time alone counts: 301 seconds left cost 2 gold.
std::int64_t player::getItemDeliveryPrice(int item_id, double now) const {
    for (const auto& d : state_.item_deliveries) {
        if (d.item_id != item_id) continue;
        double left = d.delivery_time - now;
        if (left <= 0) return 0;
        const double span = d.delivery_time - d.start_time;
        // The cap at 1.0 holds the cost to the full price when now is before the start.
        // Subtracting 1e-9 stops rounding noise from adding a gold, and the minimum of 1 keeps an
        // unfinished delivery from being free.
        if (d.price > 0 && span > 0)
            return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(static_cast<double>(d.price) * std::min(1.0, left / span) - 1e-9)));
        return static_cast<std::int64_t>(std::ceil(left / seconds_per_gold));
    }
    return 0;
}

bool player::ownsItem(int item_id) const {
    const auto& owned = state_.owned_items;
    return std::find(owned.begin(), owned.end(), item_id) != owned.end();
}

StatsPtr player::getDefaultStats() const { return native::default_stats(); }

namespace native {

// Swaps in a new object instead of changing the current one, so anyone sharing the old one keeps
// reading unchanged figures.
void set_default_stats(Stats stats) { stats_state().stats = std::make_shared<const Stats>(std::move(stats)); }

StatsPtr default_stats() { return StatsPtr(stats_state().stats); }

}  // namespace native
}  // namespace velmora2
