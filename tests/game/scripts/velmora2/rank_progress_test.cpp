/*
 * Checks the figures shown for a player's rank against a small levels table that the fixture
 * loads. One result of rank_progress_of, taken from a level and points or from the logged-in
 * player, feeds the points to go, both fills and the rank-up flag. The lookups of a rank's name
 * and record are checked for levels inside, above and below the table, and with no table at all.
 */
#include "game/scripts/velmora2/rank_progress.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/levels_table.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::rank_progress_of;

// Ranks 1 to 5 at 0, 100, 300, 300 (the same threshold as rank 3) and 700 RP.
class rank_progress_test : public velmora_test::session {
protected:
    void SetUp() override {
        session::SetUp();
        velmora_test::load_levels_table(data_dir(), {0, 100, 300, 300, 700});
    }
};

TEST_F(rank_progress_test, progress_within_a_rank_from_its_thresholds) {
    struct rank_case {
        const char* name;
        int level;
        std::int64_t rp;
        bool top;
        // Empty at the top rank, and 0 or less once the next threshold is reached.
        std::optional<std::int64_t> to_next;
        double bar;     // the respect modal's
        double ribbon;  // the ribbon's target
        bool rank_up;   // the ribbon's "RANK UP!"
    };
    // Worked on rank 2, which spans 100 to 300: 400 points give (400 - 100) / 200 = 1.5 for the
    // ribbon, held to 1 in the bar, and 50 points give -50 / 200 = -0.25, held to 0. Ranks 3 and 4
    // share 300, so that span is 0 and both fills are 0.
    const rank_case cases[] = {
        {"first rank, no points", 1, 0, false, 100, 0, 0, false},
        {"first rank, a quarter", 1, 25, false, 75, 0.25, 0.25, false},
        {"at the current threshold: empty, the whole span to go", 2, 100, false, 200, 0, 0, false},
        {"next threshold reached before the rank changed", 2, 300, false, 0, 1, 1, true},
        {"beyond the next threshold", 2, 400, false, -100, 1, 1.5, true},
        {"below the current threshold", 2, 50, false, 250, 0, -0.25, false},
        {"equal thresholds: an empty bar, no division", 3, 300, false, 0, 0, 0, true},
        {"equal thresholds below them", 3, 250, false, 50, 0, 0, false},
        {"top rank", 5, 900, true, std::nullopt, 1, 0, false},
        {"beyond the table", 8, 5000, true, std::nullopt, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = rank_progress_of(c.level, c.rp);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.points_to_next(), c.to_next);
        EXPECT_DOUBLE_EQ(velmora2::respect_bar_fill(r), c.bar);
        EXPECT_DOUBLE_EQ(velmora2::ribbon_fill(r), c.ribbon);
        EXPECT_EQ(r.next_reached(), c.rank_up);
    }
}

TEST_F(rank_progress_test, a_rank_beyond_the_table_shows_the_last_ranks_texts) {
    // Levels above 5 fall back to the last rank, while 0 and below have neither a name nor a
    // record.
    const std::pair<int, std::string> cases[] = {
        {1, "Corner Kid"}, {5, "Dealer"}, {6, "Dealer"}, {40, "Dealer"}, {0, ""}, {-3, ""},
    };
    for (const auto& [level, name] : cases) {
        EXPECT_EQ(velmora2::rank_name(level), name) << level;
        EXPECT_EQ(velmora2::rank_record(level) == nullptr, name.empty()) << level;
    }
    // The empty table replaces the five ranks, so rank 3 loses its record and even rank 1 counts
    // as the top.
    velmora_test::load_levels_table(data_dir(), {});
    EXPECT_EQ(velmora2::rank_record(3), nullptr) << "no table, no record";
    EXPECT_TRUE(rank_progress_of(1, 10).top);
}

TEST_F(rank_progress_test, the_players_rank_and_total) {
    log_in(login_reply("p1", "Rook", 2, 150));
    // 150 points are 50 into the span of 200 from rank 2 to rank 3: 150 to go, and 50 / 200 = 0.25
    // filled.
    auto r = rank_progress_of(*velmora2::Player_GetInstance());
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.respect_points, 150);
    EXPECT_EQ(r.points_to_next(), 150);
    EXPECT_DOUBLE_EQ(velmora2::respect_bar_fill(r), 0.25);
}

}  // namespace
