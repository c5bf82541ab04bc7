#pragma once
// The rank progress rule: how far a player with a respect-point (RP) total has come within a
// rank, from the thresholds of the levels database's rank records (`getRespectPoints()`, the
// RP total at which a rank starts). The respect modal and the deal-completed ribbon both show
// it, each in its own way (`respect_bar_fill`, `ribbon_fill`).
//
// With L the rank and RP the total, when the records L and L + 1 both exist: rp = RP - RP(L)
// (the points gained within the rank), span = RP(L + 1) - RP(L), and the points to the next
// rank are span - rp = RP(L + 1) - RP, not clamped (0 or below once the next threshold is
// reached, above the span below the current one). Otherwise the rank is the top one: there is
// no next rank and no points-to-next figure.
//
// Two consecutive ranks with the same threshold have a span of 0; neither fill divides by it:
// both show an empty bar there.
//
// The texts of a rank (its name) come from its record; a rank beyond the levels table (a
// server ahead of the device's database) takes the last rank's record, so it still shows a
// name. A rank below 1, or an empty table, has no record.

#include <cstdint>
#include <optional>
#include <string>

#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

// The record whose texts a rank shows: its own, the last one's beyond the table, else nothing.
LevelPtr rank_record(int level_id);

// The rank's name: the game string of its record's name key ("" without a record).
std::string rank_name(int level_id);

struct rank_progress {
    int level = 0;
    std::int64_t respect_points = 0;  // the player's total
    bool top = true;                  // no next rank (or no record of this one)
    std::int64_t gained = 0;          // rp: the points within the rank (0 at the top)
    std::int64_t span = 0;            // RP(L + 1) - RP(L) (0 at the top)

    // span - rp; none at the top.
    std::optional<std::int64_t> points_to_next() const;
    // True once rp reaches the span (not at the top): the bar of a ribbon reads "RANK UP!".
    bool next_reached() const { return !top && gained >= span; }
};

// The rule for a rank and an RP total.
rank_progress rank_progress_of(int level_id, std::int64_t respect_points);
// The same for the player object now.
rank_progress rank_progress_of(const player& p);

// The respect modal's bar: rp / span clamped to 0..1; a full bar at the top; an empty one for
// a span of 0.
double respect_bar_fill(const rank_progress& r);
// The ribbon's fill target: rp / span, not clamped (a bar shows 1 or more as full); an empty
// bar at the top and for a span of 0.
double ribbon_fill(const rank_progress& r);

}  // namespace velmora2
