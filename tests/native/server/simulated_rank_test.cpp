// The simulated game server's rank and fame rules: the rank follows the respect of every
// collection as the levels table says, and a player away for a day or more loses fame, told at
// the next login with a FAME_DROP notification; the developer's raised fame drop takes fame by
// the same rule.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/leaderboards.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace net = velmora2::native::network;

// Helpers for tests that edit the stored account, start the app again and compare three places:
// the server's account, the client's player and the notifications of the last answer.
class simulated_rank_test : public velmora_test::simulated_app {
protected:
    // Takes the first account of the world, so it fits tests that keep to a single player. Call it
    // anew after edit_account: that starts the app again, and a reference kept from before may
    // point into the old world.
    const velmora2::native::server_world::account& stored() const { return sim->world().accounts.front().second; }
    // The one fame-drop notification of the last answer, with the loss and the time away it
    // tells; none at all when nothing was lost.
    void expect_fame_drop(std::int64_t lost, std::int64_t time_passed) const {
        if (lost == 0) {
            // The whole list has to be empty, so a notification of another type fails the check as
            // well.
            EXPECT_TRUE(callbacks->last_notifications.empty());
            return;
        }
        // ASSERT leaves only this helper, not the calling test. It has to stand before the index
        // below, which would read past an empty list.
        ASSERT_EQ(callbacks->last_notifications.size(), 1u);
        const auto& n = callbacks->last_notifications[0];
        EXPECT_EQ(n.type, "FAME_DROP");
        EXPECT_EQ(n.fame, lost);
        EXPECT_EQ(n.time_passed, time_passed);
    }
};

TEST_F(simulated_rank_test, the_rank_follows_the_respect_of_each_collection_by_the_levels_table) {
    start_app();
    const auto& levels = velmora2::LevelsDatabase();
    // The thresholds come from the levels table, so the steps below still hit the edges of a rank
    // when the table's figures change.
    const std::int64_t rank2 = levels.get(2)->getRespectPoints(), rank3 = levels.get(3)->getRespectPoints();
    const std::int64_t last = levels.get(static_cast<int>(levels.size()))->getRespectPoints();
    // Read now: each account edit starts the app again, which loads the databases anew.
    const int table_size = static_cast<int>(levels.size());
    struct step {
        std::int64_t respect;  // the finished deal's
        int level;             // the player's rank after its collection
    };
    // Each step gives the respect of one deal, not the total. The totals run rank2 - 1, rank2,
    // rank3 - 1, rank3, so ranks 2 and 3 are each tried one point short and exactly reached. The
    // last step goes well past the table's end; its level 0 means that the expected rank is
    // computed from the total.
    const step steps[] = {{rank2 - 1, 1}, {1, 2}, {rank3 - rank2 - 1, 2}, {1, 3}, {2 * last, 0}};
    std::int64_t total = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.respect);
        const double now = sim->now();
        edit_account([&](util::value& a) {
            // The deal ended a second before now, so it is ready to collect, and it carries no
            // items or money: respect is the figure it adds. The assignment replaces the whole
            // couriers table, so nothing of the step before is left.
            a["couriers"] = util::table{{"1", util::table{{"state", 1}, {"end_time", now - 1}, {"commodity_id", 1},
                                                          {"items", 0}, {"money", 0}, {"respect", s.respect}}}};
        });
        EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0);
        total += s.respect;
        EXPECT_EQ(player().getRespectPoints(), total);
        const int expected = s.level ? s.level : velmora2::native::level_for_points(total);
        EXPECT_EQ(player().getLevel(), expected);
        // The client's player and the server's account are compared apart, as either could be left
        // behind at the old rank.
        EXPECT_EQ(stored().level, expected);
    }
    // The last step took its expected rank from level_for_points, the rule under test. This check
    // ties the result to the table's size instead.
    EXPECT_EQ(player().getLevel(), table_size) << "far beyond: the table's last rank";
}

TEST_F(simulated_rank_test, a_rank_the_player_has_is_never_taken_back) {
    start_app();
    const double now = sim->now();
    // The account holds level 4 with just 10 respect points. The deal's 5 make 15, which are
    // counted, while the level has to stay as stored and not be worked out afresh from the points.
    edit_account([now](util::value& a) {
        a["level"] = 4;
        a["respect_points"] = 10;
        a["couriers"] = util::table{{"1", util::table{{"state", 1}, {"end_time", now - 1}, {"commodity_id", 1},
                                                      {"items", 0}, {"money", 0}, {"respect", 5}}}};
    });
    EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getLevel(), 4);
    EXPECT_EQ(player().getRespectPoints(), 15);
}

TEST_F(simulated_rank_test, a_player_away_for_a_day_or_more_loses_fame_at_the_next_login) {
    struct away_case {
        const char* name;
        std::int64_t fame;
        double away;
        std::int64_t lost;  // 0: no notification
    };
    const double day = 86400;
    // The figures follow a tenth of the fame for each whole day. 2.5 days count as two: 100 loses
    // 20. Forty days would cost 400, so the loss stops at the 100 there are. Fame 5 would lose 0.5
    // in a day, which rounds down to 0, and then no notification comes either.
    const away_case cases[] = {
        {"under a day", 100, day - 1, 0},
        {"one day", 100, day, 10},
        {"two and a half days", 100, 2.5 * day, 20},
        {"a long time: all of it", 100, 40 * day, 100},
        {"too little to lose", 5, day, 0},
        {"no fame", 0, 3 * day, 0},
    };
    start_app();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double now = sim->now();
        // Cleared before the edit, because the edit starts the app again and the login in it
        // brings the notification. Clearing afterwards would throw away what is checked.
        callbacks->last_notifications.clear();
        edit_account([&](util::value& a) {
            a["fame"] = c.fame;
            a["last_seen"] = now - c.away;
        });
        EXPECT_EQ(stored().fame, c.fame - c.lost);
        // The time told is the whole absence in seconds, not just the days charged: 2.5 days are
        // told as 216000 although two days cost fame.
        expect_fame_drop(c.lost, static_cast<std::int64_t>(std::floor(c.away)));
    }
}

TEST_F(simulated_rank_test, a_raised_fame_drop_takes_the_fame_of_the_shortest_costly_absence_and_tells_it) {
    struct raised_case {
        std::int64_t fame;
        std::int64_t lost;  // 0: no notification
        std::int64_t days;  // the absence the notification names
    };
    // The absence is the fewest days that cost at least one point at a tenth a day. Fame 5 loses
    // 0.5 in one day, so two days are needed to lose 1; fame 2 needs five days and fame 1 ten.
    // Fame 0 has nothing to lose and names no days.
    const raised_case cases[] = {{250, 25, 1}, {100, 10, 1}, {5, 1, 2}, {2, 1, 5}, {1, 1, 10}, {0, 0, 0}};
    const double day = 86400;
    start_app();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fame);
        const double now = sim->now();
        edit_account([&](util::value& a) {
            a["fame"] = c.fame;
            // Last seen now, so the login itself takes nothing and the fame is still whole when
            // the drop is raised.
            a["last_seen"] = now;
        });
        ASSERT_EQ(stored().fame, c.fame) << "no drop at a login without an absence";
        // Here the list is cleared after the login, unlike in the test above: the notification
        // comes with the raised drop's answer.
        callbacks->last_notifications.clear();
        sim->raise(velmora2::native::raised_condition::fame_drop);
        // The next answer, a ranking, already ranks the lowered fame.
        std::vector<velmora2::leaderboard> boards;
        net::leaderboards([&](std::vector<velmora2::leaderboard> b) { boards = std::move(b); });
        run_network();
        ASSERT_FALSE(boards.empty());
        // One answer uses up the raised condition, also when the fame is 0 and nothing is lost.
        EXPECT_EQ(sim->raised_count(), 0u);
        EXPECT_EQ(stored().fame, c.fame - c.lost);
        // Stays empty when the player has no row on the Fame board. An empty optional equals no
        // number, so a missing row fails below and does not pass for a score of 0.
        std::optional<std::int64_t> ranked;
        for (const auto& b : boards) {
            if (b.name != "Fame") continue;
            for (const auto& row : b.rows)
                if (row.player && row.player->id() == player().id()) ranked = row.score;
        }
        EXPECT_EQ(ranked, c.fame - c.lost);
        expect_fame_drop(c.lost, static_cast<std::int64_t>(c.days * day));
        if (c.lost == 0) continue;
        // Kept as the server's own: the next start of the app finds the lowered fame.
        edit_account([](util::value&) {});
        EXPECT_EQ(stored().fame, c.fame - c.lost);
    }
}

TEST(idle_periods_to_lose_fame, the_fewest_whole_periods_that_cost_a_point) {
    using velmora2::native::idle_periods_to_lose_fame;
    struct periods_case {
        std::int64_t fame;
        double share;
        std::int64_t periods;
    };
    // At share 0.1, fame 9 loses 0.9 in one period and 1.8 in two, so two are needed. At 0.3, fame
    // 1 needs four, as three give 0.9. A share above 1 still takes one period. The result 0 stands
    // for "no number of periods costs a point": no fame, fame below 0, or a share that is 0,
    // negative or not a number.
    const periods_case cases[] = {{100, 0.1, 1}, {10, 0.1, 1}, {9, 0.1, 2}, {2, 0.1, 5},  {1, 0.1, 10},
                                  {7, 0.5, 1},   {1, 0.3, 4},  {1, 1, 1},   {1, 5, 1},   {0, 0.1, 0},
                                  {-3, 0.1, 0},  {100, 0, 0},  {100, -1, 0}, {100, std::nan(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(idle_periods_to_lose_fame(c.fame, c.share), c.periods) << c.fame << " at " << c.share;
        // Checks the answer against fame_lost itself. With a period length of 1 the idle time is
        // the number of periods: one fewer must cost nothing, the answer itself something.
        if (c.periods > 1) {
            EXPECT_EQ(velmora2::native::fame_lost(c.fame, static_cast<double>(c.periods - 1), 1, c.share), 0);
        }
        if (c.periods > 0) {
            EXPECT_GT(velmora2::native::fame_lost(c.fame, static_cast<double>(c.periods), 1, c.share), 0);
        }
    }
}

TEST(fame_lost, a_share_for_each_whole_idle_period_at_most_all) {
    using velmora2::native::fame_lost;
    EXPECT_EQ(fame_lost(100, 86399, 86400, 0.1), 0);
    EXPECT_EQ(fame_lost(100, 86400, 86400, 0.1), 10);
    // The five seconds past the third day do not count: three whole periods at 10 each.
    EXPECT_EQ(fame_lost(100, 3 * 86400 + 5, 86400, 0.1), 30);
    EXPECT_EQ(fame_lost(7, 86400, 86400, 0.5), 3) << "rounded down";
    // About 11574 whole days would cost 115740, so the loss is held at the fame there is.
    EXPECT_EQ(fame_lost(100, 1e9, 86400, 0.1), 100);
    EXPECT_EQ(fame_lost(-4, 1e9, 86400, 0.1), 0);
    EXPECT_EQ(fame_lost(100, 1e9, 0, 0.1), 0) << "no period, no drop";
    EXPECT_EQ(fame_lost(100, 1e9, 86400, 0), 0);
    // NaN fails ordinary comparisons and has no defined conversion to a whole number, so it has to
    // be caught before the periods are counted.
    EXPECT_EQ(fame_lost(100, std::nan(""), 86400, 0.1), 0);
}

}  // namespace
