/*
 * Computes the map's tiles, their dealers and the runners' trips as plain functions of the rules,
 * a seed and a place or time. A place becomes grid coordinates in tile_of() and gets its names in
 * named_tile(), while tile_dealers() starts a number source from tile_seed() and draws each dealer
 * from it. plan_run() draws a trip's fate once, and run_state() then reads it for any moment
 * without drawing again. The order of the draws is part of the result: one draw added or moved
 * changes those after it.
 */
#include "native/server/simulated_world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora2::native::world_rules {

// The state moves on by a fixed step and the output is mixed from a copy of it. Unsigned
// arithmetic wraps, so overflow is part of the method. Another constant or shift would give every
// tile other dealers.
std::uint64_t draw::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An empty or reversed range answers low and uses up no draw. For 4 to 7 the span is 4, so a drawn
// 10 gives 4 + 2 = 6.
std::int64_t draw::between(std::int64_t low, std::int64_t high) {
    if (high <= low) return low;
    auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(next() % span);
}

// The upper 53 bits fit a double exactly, so the largest result stays just below 1 and is never
// rounded up to it.
double draw::fraction() { return static_cast<double>(next() >> 11) / static_cast<double>(1ull << 53); }

// The casts through 32 bits keep a negative number from spreading its sign over the upper bits.
// The zoom sits above bit 58, where the largest one map_zoom() gives, 24, still fits. x goes in
// between the two draws and y after them, so the two are not interchangeable.
std::uint64_t tile_seed(std::uint64_t world_seed, int zoom, int x, int y) {
    draw d(world_seed ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(zoom)) << 58));
    std::uint64_t a = d.next() ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(x));
    draw e(a);
    return e.next() ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 1);
}

// A zoom of 0 becomes 1 and one of 30 becomes 24.
int map_zoom(const util::value& rules) {
    return static_cast<int>(std::clamp<std::int64_t>(rules.get("map").get("zoom").integer_or(14), 1, 24));
}

tile_record named_tile(const util::value& rules, int zoom, int x, int y) {
    tile_record t;
    t.zoom = zoom;
    t.x = x;
    t.y = y;
    geo_point centre = tile_geo_point({x + 0.5, y + 0.5}, zoom);
    const auto& places = rules.get("map").get("places");
    if (!places.is_table()) return t;
    double best = std::numeric_limits<double>::infinity();
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(places.as_table().size()); ++i) {
        const auto& p = places.get(i);
        // A place without both coordinates is passed over, so it cannot lend its names to a tile.
        if (!p.get("latitude").is_number() || !p.get("longitude").is_number()) continue;
        // Equirectangular distance: enough to tell the nearest of a few far-apart places.
        double lat = p.get("latitude").as_number(), lon = p.get("longitude").as_number();
        // The remainder takes the short way round the globe: 179 against -179 is 358 degrees
        // apart, which becomes -2. The cosine of the middle latitude shrinks the degrees of
        // longitude towards the poles.
        double dlon = std::remainder(lon - centre.longitude, 360.0) * std::cos((lat + centre.latitude) / 2 * pi / 180);
        double d = dlon * dlon + (lat - centre.latitude) * (lat - centre.latitude);
        // The comparison is strict, so of two places equally near the earlier one in the list
        // gives the names.
        if (d < best) {
            best = d;
            t.country_name = p.get("country").text_or("");
            t.location_name = p.get("place").text_or("");
        }
    }
    return t;
}

tile_record tile_of(const util::value& rules, geo_point where) {
    int zoom = map_zoom(rules);
    tile_point p = tile_coordinates(where, zoom);
    return named_tile(rules, zoom, static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

geo_point default_place(const util::value& rules) {
    const auto& map = rules.get("map");
    const auto& p = map.get("places").get(map.get("default_place").integer_or(1));
    return {p.get("latitude").number_or(0), p.get("longitude").number_or(0)};
}

// The draws come in a fixed order: the count, then for each dealer the nickname, level, kind and
// the point in the tile. Keep that order, or the same seed gives other dealers.
std::vector<dealer> tile_dealers(const util::value& rules, std::uint64_t world_seed, int zoom, int x, int y) {
    const auto& r = rules.get("dealers");
    draw d(tile_seed(world_seed, zoom, x, y));
    std::int64_t low = std::max<std::int64_t>(0, r.get("per_tile_min").integer_or(4));
    // The upper bound is raised to the lower one, so a minimum of 5 with a maximum of 3 gives
    // exactly 5 dealers.
    std::int64_t high = std::max(low, r.get("per_tile_max").integer_or(7));
    std::int64_t count = d.between(low, high);
    const auto& kinds = r.get("kinds");
    const auto& names = r.get("nicknames");
    // A missing or empty list answers the fallback without a draw, so filling such a list shifts
    // the draws that follow.
    auto pick = [&](const util::value& list, std::string fallback) {
        if (!list.is_table() || list.as_table().empty()) return fallback;
        auto n = static_cast<std::int64_t>(list.as_table().size());
        return list.get(d.between(1, n)).text_or(fallback);
    };
    std::vector<dealer> out;
    std::string tile_key = std::to_string(zoom) + "-" + std::to_string(x) + "-" + std::to_string(y);
    for (std::int64_t i = 1; i <= count; ++i) {
        dealer e;
        // The id is built from the tile and the position, not from a draw, so dealers of different
        // tiles cannot share one even when their nicknames match.
        e.profile.id = "npc-" + tile_key + "-" + std::to_string(i);
        e.profile.nickname = pick(names, "Dealer");
        e.profile.level = static_cast<int>(d.between(r.get("level_min").integer_or(1), r.get("level_max").integer_or(10)));
        e.profile.is_player = false;
        e.shop.id = "shop-" + e.profile.id;
        e.shop.owner_id = e.profile.id;
        e.shop.kind = pick(kinds, "dealer");
        // Inside the tile, a margin of a twentieth from its edges.
        double u = 0.05 + 0.9 * d.fraction(), v = 0.05 + 0.9 * d.fraction();
        e.shop.where = tile_geo_point({x + u, y + v}, zoom);
        out.push_back(std::move(e));
    }
    return out;
}

run plan_run(const util::value& rules, std::uint64_t seed, CourierState kind, double start, const shop_record& shop) {
    const auto& r = rules.get("runs");
    draw d(seed);
    run out;
    // Any state other than selling is planned as a purchase, so run_state() falls back to one of
    // the two deal states.
    out.kind = kind == CourierStateSelling ? CourierStateSelling : CourierStatePurchasing;
    out.start = start;
    double trip = std::max(1.0, r.get("trip_seconds").number_or(120));
    out.end = start + trip;
    out.shop_id = shop.id;
    out.where = shop.where;
    if (d.fraction() < r.get("chase_chance").number_or(0.25)) {
        // With a start of 1000, a trip of 120 and the defaults, the chase runs from 1048 to 1068
        // and the trip ends at 1120. The bust is drawn only for a trip that has a chase.
        out.chase_at = start + trip * std::clamp(r.get("chase_start").number_or(0.4), 0.0, 1.0);
        out.chase_end = *out.chase_at + std::max(0.0, r.get("chase_seconds").number_or(20));
        out.busted = d.fraction() < r.get("bust_share").number_or(0.5);
    }
    return out;
}

// The chase includes its first moment and excludes its last. In a chase from 1048 to 1068 the
// runner is chased at 1048, and at 1068 is busted or back to its kind. The trip's end is not
// looked at, so a chase that begins late may run past it.
CourierState run_state(const run& r, double t) {
    if (r.chase_at && t >= *r.chase_at) {
        if (t < r.chase_end) return CourierStateChased;
        if (r.busted) return CourierStateBusted;
    }
    return r.kind;
}

}  // namespace velmora2::native::world_rules
