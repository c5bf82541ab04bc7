// The rankings' rule and the world's players: the order and places of a board (ties share a
// place, the own row after the shown places), the boards' rules with their fallbacks, and the
// crowd drawn the same every time within its rules.

#include "native/server/rankings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "native/db/databases.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace rk = velmora2::native::rankings;

class rankings_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        velmora2::native::load_databases();
    }
    // Fails the test when the text is not JSON. The malformed rules below are all valid JSON, even
    // "7", so their refusal comes from the code that reads the rules and not from the parser.
    static util::value json(const std::string& text) {
        auto v = engine::read_json(text);
        EXPECT_TRUE(v.ok()) << v.error;
        return v.value;
    }
    bool logged(std::string_view part) const {
        for (const auto& e : engine::logs().entries())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// One board to rank: the players as id and score, how many rows are shown, and whose own row is
// wanted. An expected place lists id, place and score.
struct rank_case {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> players;
    std::size_t shown;
    std::string own;
    std::vector<rk::place> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// rank_case. Failures then print the case's name instead of its raw bytes.
void PrintTo(const rank_case& c, std::ostream* os) { *os << c.name; }

class rank_cases : public rankings_test, public ::testing::WithParamInterface<rank_case> {};

// Higher scores come first, and equal scores are ordered by id. A place is one more than the
// number of better scores: 9, 9, 4, 1 give places 1, 1, 3, 4. An own row below the cut is added
// with its true place: with two rows shown, a score of 5 behind 30, 20 and 10 follows as place 4,
// and place 3 is left out.
TEST_P(rank_cases, order_by_score_then_id_and_give_the_own_place_below_the_shown_ones) {
    const auto& c = GetParam();
    std::vector<rk::entry> entries;
    for (const auto& [id, score] : c.players) entries.push_back({id, score});
    EXPECT_EQ(rk::rank(entries, c.shown, c.own), c.expected);
}

// In the tie at the cut, "b" and "me" both have 5 and only "b" fits by id order, so "me" follows
// as a third row that also has place 2. Case names become part of the test names, so they must be
// unique and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, rank_cases,
    ::testing::Values(
        rank_case{"best_first", {{"a", 5}, {"b", 9}, {"c", 7}}, 10, "a", {{"b", 1, 9}, {"c", 2, 7}, {"a", 3, 5}}},
        rank_case{"ties_share_a_place_and_the_next_skips",
                  {{"d", 4}, {"c", 9}, {"b", 9}, {"a", 1}},
                  10,
                  "zz",
                  {{"b", 1, 9}, {"c", 1, 9}, {"d", 3, 4}, {"a", 4, 1}}},
        rank_case{"own_below_the_shown_places_follows_them",
                  {{"a", 10}, {"b", 20}, {"c", 30}, {"me", 5}, {"e", 1}},
                  2,
                  "me",
                  {{"c", 1, 30}, {"b", 2, 20}, {"me", 4, 5}}},
        rank_case{"own_among_the_shown_places_comes_once", {{"a", 10}, {"me", 20}, {"c", 30}}, 2, "me",
                  {{"c", 1, 30}, {"me", 2, 20}}},
        rank_case{"own_tied_below_the_cut_shares_the_place", {{"a", 9}, {"b", 5}, {"me", 5}}, 2, "me",
                  {{"a", 1, 9}, {"b", 2, 5}, {"me", 2, 5}}},
        rank_case{"an_own_id_not_ranked_adds_nothing", {{"a", 1}, {"b", 2}}, 1, "me", {{"b", 1, 2}}},
        rank_case{"nobody", {}, 5, "me", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(rankings_test, board_rules_take_their_defaults_part_by_part_and_log_what_cannot_be_read) {
    // An empty value stands for a world file without this table.
    auto defaults = rk::read_board_rules(util::value{});
    EXPECT_EQ(defaults.rows, 100u);
    ASSERT_EQ(defaults.boards.size(), 3u);
    EXPECT_EQ(defaults.boards[1].name, "Respect");
    EXPECT_EQ(defaults.boards[1].by, rk::stat::respect_points);

    auto read = rk::read_board_rules(json(R"({"rows": 5, "friends_stat": "money",
        "boards": [{"name": "Richest", "stat": "money"}, {"name": "Famous", "stat": "fame"}]})"));
    EXPECT_EQ(read.rows, 5u);
    EXPECT_EQ(read.friends_by, rk::stat::money);
    ASSERT_EQ(read.boards.size(), 2u);
    EXPECT_EQ(read.boards[0].name, "Richest");
    EXPECT_EQ(read.boards[1].by, rk::stat::fame);
    // Neither the absent table nor the readable one may log anything.
    EXPECT_TRUE(engine::logs().entries().empty());

    // Rows may run from 1 to 1000, so 0 and 1001 lie just outside. One board with an unknown stat
    // or without a name brings back the whole default list of three, and "7" is no table at all.
    for (const char* bad : {R"({"rows": 0})", R"({"rows": 1001})", R"({"friends_stat": "gold"})",
                            R"({"boards": [{"name": "X", "stat": "heat"}]})", R"({"boards": [{"stat": "fame"}]})", "7"}) {
        // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
        engine::logs().clear_entries();
        auto r = rk::read_board_rules(json(bad));
        EXPECT_EQ(r.rows, 100u) << bad;
        EXPECT_EQ(r.boards.size(), 3u) << bad;
        EXPECT_TRUE(logged("world.json's leaderboards/")) << bad;
    }
}

TEST_F(rankings_test, the_crowd_is_drawn_the_same_every_time_within_its_rules) {
    const auto rules = json(R"({"crowd": 40, "first_id": 500, "first_facebook_id": 9000, "nicknames": ["Vex", "Rico"],
        "respect_max": 10000, "fame_per_respect": [0.1, 0.2], "cash": [100, 200], "cash_per_respect": [1, 2]})");
    auto crowd = rk::draw_crowd(rules, 7);
    ASSERT_EQ(crowd.size(), 40u);
    EXPECT_EQ(crowd, rk::draw_crowd(rules, 7)) << "the same seed, the same crowd";
    EXPECT_NE(crowd, rk::draw_crowd(rules, 8));
    EXPECT_EQ(crowd[0].profile.id, "500");
    EXPECT_EQ(crowd[0].facebook_id, "9000");
    // Ids count up from first_id: 500 + 39 = 539 for the last of the 40.
    EXPECT_EQ(crowd[39].profile.id, "539");
    EXPECT_EQ(crowd[0].profile.nickname, "Vex");
    EXPECT_EQ(crowd[1].profile.nickname, "Rico");
    // The two nicknames are used in turn, and from the second round on a number is added to keep
    // them apart: index 2 is "Vex" again and becomes "Vex 2".
    EXPECT_EQ(crowd[2].profile.nickname, "Vex 2");
    for (const auto& p : crowd) {
        const auto& f = p.stats;
        EXPECT_GE(f.respect_points, 0);
        EXPECT_LE(f.respect_points, 10000);
        // Fame and money are bound to the player's own respect. At 5000 points, fame lies between
        // 500 and 1000, and money between 100 + 5000 = 5100 and 200 + 10000 = 10200.
        EXPECT_GE(f.fame, f.respect_points / 10);
        EXPECT_LE(f.fame, f.respect_points / 5);
        EXPECT_GE(f.money, 100 + f.respect_points);
        EXPECT_LE(f.money, 200 + 2 * f.respect_points);
        // The level follows from the points and is not drawn separately, so the two cannot
        // disagree.
        EXPECT_EQ(p.profile.level, velmora2::native::level_for_points(f.respect_points));
        EXPECT_TRUE(p.profile.is_player);
        EXPECT_LE(p.profile.nickname.size(), 15u);
    }
}

TEST_F(rankings_test, the_chat_players_get_figures_within_their_rank_and_no_facebook_id) {
    // Here the level comes first, 7 and 1, and the figures are drawn to fit it: the points must
    // lead back to the same level. The numeric id becomes text, so 4101 turns into "4101" in the
    // profile.
    std::vector<velmora2::native::chat_player> cast{{4101, "Marlo", 7, "http://pic/4101"}, {4102, "Kima", 1, ""}};
    auto ranked = rk::rank_chat_players(cast, util::value{}, 3);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].profile, (velmora2::profile_record{"4101", "Marlo", 7, "http://pic/4101", true}));
    EXPECT_TRUE(ranked[0].facebook_id.empty());
    for (const auto& p : ranked) EXPECT_EQ(velmora2::native::level_for_points(p.stats.respect_points), p.profile.level);
}

TEST_F(rankings_test, a_crowd_whose_rules_cannot_be_read_is_left_out_and_logged) {
    // Unlike the board rules, which fall back part by part, one unreadable part here costs the
    // whole crowd. The range [2, 1] is out of order. "AVeryLongName" has 13 characters and is
    // refused although a finished nickname may have 15, since a number may still be added to it.
    for (const char* bad : {R"({"crowd": -1})", R"({"crowd": 2000000})", R"({"fame_per_respect": [2, 1]})",
                            R"({"nicknames": ["AVeryLongName"]})", R"({"nicknames": []})", "7"}) {
        engine::logs().clear_entries();
        EXPECT_TRUE(rk::draw_crowd(json(bad), 1).empty()) << bad;
        EXPECT_TRUE(logged("the world has no crowd")) << bad;
    }
    // With no rules at all the crowd is empty as well; the log is not checked for this case.
    EXPECT_TRUE(rk::draw_crowd(util::value{}, 1).empty());
}

}  // namespace
