// `velmora2.network.leaderboards` and `velmora2.network.friends` against the scripted server:
// what they send, the boards and rankings they read back (profiles taken in first, the own row
// holding the player object), and the safe empty answer to a refusal or a reply that cannot be
// read.

#include "native/network/leaderboards.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/core/world.hpp"
#include "tests/support/leaderboards.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;
using velmora_test::ranked_row;

// Each test starts with "p1" logged in, so requests leave at once and the player's own row has an
// object to point at. Log recording is on for `logged`, since several outcomes show only in the
// log.
class leaderboards_test : public velmora_test::session {
protected:
    void SetUp() override {
        session::SetUp();
        log_in();  // the player "p1"
        engine::logs().start_recording();
    }
    // Tells two outcomes apart: an empty optional means the callback never ran, an empty vector
    // means it ran with no boards. The callback writes to the local `out` by reference, so the
    // frames have to run before this returns.
    std::optional<std::vector<velmora2::leaderboard>> boards() {
        std::optional<std::vector<velmora2::leaderboard>> out;
        net::leaderboards([&](std::vector<velmora2::leaderboard> b) { out = std::move(b); });
        run_network();
        return out;
    }
    // Looks for a part of the text, so cases can name just the piece that matters and leave out
    // the rest of the line.
    bool logged(std::string_view part) const {
        for (const auto& e : engine::logs().entries())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// "p1" and "q2" share rank 2 on the first board, which shows that ranks are taken from the server
// and not counted from the row's place. The empty board keeps its place too, so "Cash" stays at
// index 2.
TEST_F(leaderboards_test, boards_come_in_the_servers_order_with_the_profiles_of_their_players) {
    server->reply(std::string(proto::leaderboards_path),
                  velmora_test::boards_reply({{"Fame", {{"q1", 1, 900}, {"p1", 2, 800}, {"q2", 2, 800}}},
                                              {"Empty", {}},
                                              {"Cash", {{"q2", 1, 1'200'005}}}}));
    auto b = boards();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->size(), 3u);
    EXPECT_EQ(velmora_test::body_line(server->requests().back().body), "request");
    EXPECT_EQ(server->requests().back().wire.path, "/api/leaderboards.do");
    const auto& fame = (*b)[0];
    EXPECT_EQ(fame.name, "Fame");
    ASSERT_EQ(fame.rows.size(), 3u);
    EXPECT_EQ(fame.rows[0].player->getNickname(), "Nick q1");
    EXPECT_EQ(fame.rows[0].rank, 1);
    EXPECT_EQ(fame.rows[0].score, 900);
    // Compares addresses, not ids: a copy of the profile with the same id would not do, as the row
    // has to be the very object that later updates change.
    EXPECT_EQ(fame.rows[1].player.get(), velmora2::Player_GetInstance().get()) << "the own row holds the player";
    EXPECT_EQ(fame.rows[2].rank, 2);
    EXPECT_TRUE((*b)[1].rows.empty());
    EXPECT_EQ((*b)[2].rows[0].score, 1'200'005);
    EXPECT_EQ(velmora2::ProfileDatabase().get("q2")->getLevel(), 3);
    EXPECT_TRUE(callbacks->calls.empty());
}

// The ids are given out of alphabetical order, so a sorted list would show in the body line. The
// two rows that come back have nothing to do with the count of 3 that was sent.
TEST_F(leaderboards_test, the_friends_request_sends_the_count_and_the_ids_in_order) {
    server->reply(std::string(proto::friends_path), velmora_test::friends_reply({{"q5", 1, 50}, {"p1", 2, 10}}));
    std::optional<velmora2::friends_ranking> got;
    net::friends(3, {"fb3", "fb1", "fb2"}, [&](velmora2::friends_ranking r) { got = std::move(r); });
    run_network();
    EXPECT_EQ(velmora_test::body_line(server->requests().back().body), "request(count=3,ids(id=fb3,id=fb1,id=fb2))");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->rows.size(), 2u);
    EXPECT_EQ(got->rows[0].player->id(), "q5");
    EXPECT_EQ(got->rows[1].player->id(), "p1");
}

// A reply that cannot be read, with the part of the log line expected for it. `name` also becomes
// the suffix of the generated test's name, so it may hold only letters, digits and underscores and
// must be unique.
struct unreadable_case {
    const char* name;
    std::vector<xml_node> reply;
    const char* logged;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of its bytes.
void PrintTo(const unreadable_case& c, std::ostream* os) { *os << c.name; }

// Wraps the rows in a single named board, so a fault in a row is the first one a reader can meet
// and the log speaks of board 1.
xml_node board_of(std::vector<xml_node> rows) {
    return xml_node::element(std::string(proto::leaderboards),
                             {xml_node::element(std::string(proto::leaderboard),
                                                {xml_node::leaf(std::string(proto::leaderboard_name), "Fame"),
                                                 xml_node::element(std::string(proto::leaderboard_rows), std::move(rows))})});
}
// Rank and score are `util::value` so that a case can put a text such as "lots" where a number
// belongs.
xml_node a_row(std::string id, util::value rank, util::value score) {
    return xml_node::element(std::string(proto::leaderboard_row),
                             {xml_node::leaf(std::string(proto::row_player_id), std::move(id)),
                              xml_node::leaf(std::string(proto::row_rank), std::move(rank)),
                              xml_node::leaf(std::string(proto::row_score), std::move(score))});
}

class leaderboards_unreadable : public leaderboards_test, public ::testing::WithParamInterface<unreadable_case> {};

TEST_P(leaderboards_unreadable, replies_give_no_boards_and_a_log_line_naming_the_part) {
    // These replies carry no profiles, so "q1" has to be known beforehand. In the case of player
    // "zz" the first row must pass for the log to name row 2; without this profile the reader
    // would stop at row 1.
    velmora2::ProfileDatabase().add({"q1", "Nick q1", 2, "", true});
    server->reply(std::string(proto::leaderboards_path), GetParam().reply);
    auto b = boards();
    ASSERT_TRUE(b) << "the caller hears of it";
    // One bad row costs the whole reply, not just its board or itself: in the "zz" case row 1 is
    // good and still nothing is handed over.
    EXPECT_TRUE(b->empty());
    EXPECT_TRUE(logged(GetParam().logged)) << GetParam().logged;
    EXPECT_TRUE(callbacks->calls.empty()) << "no critical error";
}

// Boards and rows are counted from 1 in the log, so the second row of the only board is "board 1
// row 2". Rank 0 is the nearest value below the lowest rank allowed, and an empty player id counts
// as none.
INSTANTIATE_TEST_SUITE_P(
    cases, leaderboards_unreadable,
    ::testing::Values(
        unreadable_case{"no_leaderboards", {}, "leaderboards: the reply has no leaderboards; no boards taken"},
        unreadable_case{"a_board_without_a_name",
                        {xml_node::element(std::string(proto::leaderboards), {xml_node::element(std::string(proto::leaderboard))})},
                        "board 1 has no name"},
        unreadable_case{"a_rank_below_1", {board_of({a_row("q1", 0, 5)})}, "board 1 row 1 has no rank from 1 on"},
        unreadable_case{"a_score_that_is_no_number", {board_of({a_row("q1", 1, "lots")})}, "board 1 row 1 has no score"},
        unreadable_case{"a_negative_score", {board_of({a_row("q1", 1, -3)})}, "board 1 row 1 has no score"},
        unreadable_case{"a_player_whose_profile_never_came", {board_of({a_row("q1", 1, 5), a_row("zz", 2, 4)})},
                        "board 1 row 2 names player zz, whose profile the reply did not carry"},
        unreadable_case{"a_row_without_a_player", {board_of({a_row("", 1, 5)})}, "board 1 row 1 has no player id"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two refusals have different codes, 42 and 43, so each log line can be traced to its own
// request. Both callbacks still run, which lets a caller that waits for an answer go on.
TEST_F(leaderboards_test, a_refusal_is_handled_with_no_boards_and_an_empty_ranking) {
    server->error(std::string(proto::leaderboards_path), 42, "down");
    server->error(std::string(proto::friends_path), 43, "down");
    auto b = boards();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->empty());
    std::optional<velmora2::friends_ranking> got;
    // A count of 0 with no ids is still sent and answered; the log line with code 43 below could
    // not appear otherwise.
    net::friends(0, {}, [&](velmora2::friends_ranking r) { got = std::move(r); });
    run_network();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->rows.empty());
    EXPECT_TRUE(logged("leaderboards refused by the server (code 42)"));
    EXPECT_TRUE(logged("friends refused by the server (code 43)"));
    EXPECT_TRUE(callbacks->calls.empty()) << "never the critical-error callback";
}

}  // namespace
