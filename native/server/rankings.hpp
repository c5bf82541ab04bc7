#pragma once
// The rankings of the simulated game server: the leaderboards and the friends ranking, kept
// apart from its request handling so that the ranking rule and the world's players can be
// tested (and measured) on their own.
//
// - Ranking (`rank`): best score first, players with equal scores in the order of their ids
//   (as texts), so that the same world always gives the same rows. A player's place is one more
//   than the number of players with a higher score: tied players share a place, and the next
//   place after them skips as many as they are ("1, 2, 2, 4"). The rows are the first `shown`
//   places; the asking player's own row follows them when it stands below them, so that the
//   player always finds its place. Cost: the order of the first `shown` rows takes
//   O(n log shown), the own place one pass over the players, so a board of n players costs no
//   more than n log n.
// - The world's players besides the accounts that log in: world.json's "players" crowd, drawn
//   from the world's seed alone (the same players with the same figures at every start), and
//   the world's chatting players (chat.json's "players"), whose figures are drawn for the rank
//   chat.json gives them. A crowd player has a Facebook id (from "first_facebook_id" on, one
//   each); the chat's players have none. Their figures are what the server ranks them by.
// - Boards (world.json's "leaderboards"): each a title the game shows as it is and the figure it
//   ranks by ("fame", "respect_points" or "money"); "rows" places per board; the friends
//   ranking ranks by "friends_stat". A part of the rules that cannot be read is logged, naming
//   it, and its default taken (boards "Fame", "Respect" and "Cash", 100 rows, friends by fame).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "native/core/world.hpp"
#include "native/server/simulated_chat.hpp"

namespace velmora2::native::rankings {

// One player as a board sees it; `id` must outlive the ranking.
struct entry {
    std::string_view id;
    std::int64_t score = 0;
};

struct place {
    std::string id;
    std::int64_t rank = 0;
    std::int64_t score = 0;
    friend bool operator==(const place&, const place&) = default;
};

// The first `shown` places of the players, and the own row after them when `own_id` is among
// the players but below those places (see above). The entries are reordered.
std::vector<place> rank(std::vector<entry>& players, std::size_t shown, std::string_view own_id);

// The figure a board ranks by.
enum class stat { fame, respect_points, money };
// "fame", "respect_points", "money"; none for any other name.
std::optional<stat> stat_named(std::string_view name);

struct figures {
    std::int64_t respect_points = 0;
    std::int64_t fame = 0;
    std::int64_t money = 0;
    std::int64_t of(stat s) const;
    friend bool operator==(const figures&, const figures&) = default;
};

struct board_rule {
    std::string name;
    stat by = stat::fame;
};

struct board_rules {
    std::size_t rows = 100;
    std::vector<board_rule> boards;
    stat friends_by = stat::fame;
};
// The most rows a board may show.
inline constexpr std::size_t max_rows = 1000;

// world.json's "leaderboards" (nil: the defaults); every part that cannot be read is logged.
board_rules read_board_rules(const util::value& rules);

// One of the world's players besides the accounts.
struct world_player {
    profile_record profile;
    std::string facebook_id;  // empty: not on Facebook
    figures stats;
    friend bool operator==(const world_player&, const world_player&) = default;
};

// The most players world.json's crowd may hold.
inline constexpr std::int64_t max_crowd = 1'000'000;

// The crowd of world.json's "players" (nil: none), drawn from the world's seed; a part of the
// rules that cannot be read is logged and the crowd left out. The levels database must be
// loaded (a player's rank follows its respect points).
std::vector<world_player> draw_crowd(const util::value& rules, std::uint64_t world_seed);
// The chat's players, their figures drawn from the world's seed for the rank they have.
std::vector<world_player> rank_chat_players(const std::vector<chat_player>& players, const util::value& rules,
                                            std::uint64_t world_seed);

}  // namespace velmora2::native::rankings
