#pragma once
// `velmora2.network.leaderboards` and `velmora2.network.friends`: the rankings of the game
// server, as `leaderboard` records the screens draw.
//
// - `leaderboards(callback)` sends "/api/leaderboards.do"; the callback gets every board in the
//   server's order (each with its title and its rows, best first).
// - `friends(count, ids, callback)` sends "/api/friends.do" with the Facebook ids in the order
//   given; the callback gets the ranking of those of them who play (the asking player among
//   them), best first.
//
// A row's `player` is the profile holder of that player: the profiles a reply carries are
// taken into `ProfileDatabase()` before the callback runs (as every reply's are), so a screen
// can look a ranked player up there later by id; the player's own row holds the player object.
//
// The callback runs once per request when the server answered. A refusal is handled here
// (logged with its code, never passed on to the critical-error callback) and answered with no
// boards / an empty ranking, as is a reply that lacks a part or carries one out of its range (a
// rank below 1, a score below 0 or above `protocol::max_figure`, a row of a player whose profile
// came with no reply): logged, naming the part, and nothing of it taken. A request that gets no
// readable answer waits in the queue like any other.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "native/core/player.hpp"
#include "native/network/request.hpp"

namespace velmora2 {

// One place of a ranking.
struct leaderboard_entry {
    ProfilePtr player;
    std::int64_t rank = 0;   // the place the server gives it (from 1; tied players share one)
    std::int64_t score = 0;  // the figure it is ranked by
};

// One board: its title and its rows, best first.
struct leaderboard {
    std::string name;
    std::vector<leaderboard_entry> rows;
};

// The friends ranking: its rows, best first.
struct friends_ranking {
    std::vector<leaderboard_entry> rows;
};

namespace native::network {

using leaderboards_callback = std::function<void(std::vector<leaderboard> boards)>;
using friends_callback = std::function<void(friends_ranking reply)>;

// The request records the functions queue (for tests and the server's side).
online_request leaderboards_request(leaderboards_callback callback);
online_request friends_request(std::size_t count, const std::vector<std::string>& ids, friends_callback callback);

void leaderboards(leaderboards_callback callback);
void friends(std::size_t count, const std::vector<std::string>& ids, friends_callback callback);

}  // namespace native::network

}  // namespace velmora2
