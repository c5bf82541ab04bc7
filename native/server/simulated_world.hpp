#pragma once
// The world rules of the simulated game server (world.json's "map", "dealers" and "runs"),
// kept apart from its request handling so that each rule can be tested on its own.
//
// - Tiles: a place is in the tile of the grid at the map's zoom (native/core/geo.hpp). A tile
//   is named by the place of the list nearest to the tile's centre (its country and place);
//   the same tile always gets the same names.
// - Dealers: every tile holds dealers the game runs, from `per_tile_min` to `per_tile_max`
//   of them, each with one shop at a point inside the tile. They are drawn from the world's
//   seed and the tile alone, so a tile holds the same dealers at every visit and in every run
//   of the app. Real players who stand in the tile are dealers there too, at their place.
// - Runs: a runner sent on a deal at `start` is on its way until `start + trip_seconds`
//   (purchasing or selling). A drawn share `chase_chance` of the trips meets the police at
//   `chase_start` of the way for `chase_seconds`: the runner is chased then, and afterwards
//   either busted (a drawn share `bust_share` of the chases; it stays busted) or back on its
//   way. Once the trip's time is over the runner keeps its deal's state until the deal is
//   completed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.hpp"
#include "native/core/enums.hpp"
#include "native/core/geo.hpp"
#include "native/core/player.hpp"
#include "native/core/world.hpp"

namespace velmora2::native::world_rules {

// A seeded number source: splitmix64 over the state, so draws are the same on every machine.
class draw {
public:
    explicit draw(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A whole number from low to high, both included.
    std::int64_t between(std::int64_t low, std::int64_t high);
    // A fraction in [0, 1).
    double fraction();

private:
    std::uint64_t state_;
};

// The seed of a tile of the world.
std::uint64_t tile_seed(std::uint64_t world_seed, int zoom, int x, int y);

// The map's zoom (world.json "map"/"zoom", 14 when absent).
int map_zoom(const util::value& rules);

// The tile of a place at the map's zoom, with its names.
tile_record tile_of(const util::value& rules, geo_point where);
// The names of a tile: the nearest listed place to its centre ("", "" with no places listed).
tile_record named_tile(const util::value& rules, int zoom, int x, int y);
// Where a player who never gave a valid location stands: the "default_place" (1-based) of the
// list, or (0, 0) with no places listed.
geo_point default_place(const util::value& rules);

// One dealer of a tile with its shop.
struct dealer {
    profile_record profile;
    shop_record shop;
};
// The dealers the game runs in a tile (not the real players).
std::vector<dealer> tile_dealers(const util::value& rules, std::uint64_t world_seed, int zoom, int x, int y);

// One runner's trip as the server keeps it.
struct run {
    CourierState kind = CourierStatePurchasing;  // purchasing or selling
    double start = 0;
    double end = 0;
    std::optional<double> chase_at;  // when the police chase begins
    double chase_end = 0;
    bool busted = false;
    std::string shop_id;
    geo_point where;
};
// A new trip from `start` to a shop, its chase drawn from `seed`.
run plan_run(const util::value& rules, std::uint64_t seed, CourierState kind, double start, const shop_record& shop);
// The runner's state at `t`.
CourierState run_state(const run& r, double t);

}  // namespace velmora2::native::world_rules
