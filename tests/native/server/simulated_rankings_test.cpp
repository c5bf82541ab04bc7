// The simulated server's rankings through the native core: every board ranks every player the
// server knows (the accounts, the world's crowd and its chatting players) by its figure now,
// with the player's own place below the shown rows, and the friends ranking ranks the Facebook
// friends who play with the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "native/core/world.hpp"
#include "native/network/leaderboards.hpp"
#include "native/server/rankings.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;

// Turns the callback requests into plain calls that return their answer, and switches between
// accounts by logging in.
class simulated_rankings_test : public velmora_test::simulated_app {
protected:
    // The callback writes into this function's locals, so the answer has to arrive within
    // run_network, before they are gone. The flag tells an answer without boards from no answer at
    // all. EXPECT is used since ASSERT cannot leave a function that returns a value.
    std::vector<velmora2::leaderboard> boards() {
        std::vector<velmora2::leaderboard> out;
        bool answered = false;
        net::leaderboards([&](std::vector<velmora2::leaderboard> b) {
            out = std::move(b);
            answered = true;
        });
        run_network();
        EXPECT_TRUE(answered);
        return out;
    }
    // The count is passed apart from the ids, so a test can send a count that does not match them.
    velmora2::friends_ranking friends(std::size_t count, const std::vector<std::string>& ids) {
        velmora2::friends_ranking out;
        bool answered = false;
        net::friends(count, ids, [&](velmora2::friends_ranking r) {
            out = std::move(r);
            answered = true;
        });
        run_network();
        EXPECT_TRUE(answered);
        return out;
    }
    // Finds the row by the player's id, wherever it stands; nullptr when there is none. The
    // pointer leads into the board passed in and is good only as long as that board's rows are.
    static const velmora2::leaderboard_entry* own_row(const velmora2::leaderboard& b) {
        for (const auto& r : b.rows)
            if (r.player->id() == player().id()) return &r;
        return nullptr;
    }
    // Replaces the identity source and logs in again, after which player() is that account's
    // player. An empty id offers no identity, which leads back to the account without Facebook.
    // The id is captured by copy, since the source is kept beyond this call.
    void log_in_as(const std::string& facebook_id) {
        net::set_identity_source([facebook_id] {
            if (facebook_id.empty()) return std::vector<velmora2::social_identity>{};
            return std::vector<velmora2::social_identity>{{"FACEBOOK", facebook_id, "", "tok"}};
        });
        net::login({}, [] {});
        run_network();
    }
};

TEST_F(simulated_rankings_test, every_board_ranks_every_player_by_its_figure_with_the_own_place_below) {
    start_app();
    auto b = boards();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].name, "Fame");
    EXPECT_EQ(b[1].name, "Respect");
    EXPECT_EQ(b[2].name, "Cash");
    for (const auto& board : b) {
        // 150 of the crowd, 6 who chat and the player: the first 100 places, then the player's.
        ASSERT_GE(board.rows.size(), 100u) << board.name;
        ASSERT_LE(board.rows.size(), 101u) << board.name;
        std::set<std::string> ids;
        for (std::size_t i = 0; i < board.rows.size(); ++i) {
            const auto& r = board.rows[i];
            ASSERT_TRUE(r.player) << board.name;
            EXPECT_TRUE(ids.insert(r.player->id()).second) << "each player once";
            if (i == 0) {
                EXPECT_EQ(r.rank, 1);
            }
            // Neighbours are compared within the first 100 rows only. The row after them is the
            // player's own and may stand many ranks further down.
            if (i > 0 && i < 100) {
                const auto& above = board.rows[i - 1];
                EXPECT_GE(above.score, r.score);
                // Equal scores share a rank, and the next lower score takes its position in the
                // list: scores 90, 80, 80, 70 get ranks 1, 2, 2, 4.
                EXPECT_EQ(r.rank, above.score == r.score ? above.rank : static_cast<std::int64_t>(i) + 1) << board.name;
            }
            // The player is left out here, as the own row is tested below by the object it holds.
            if (r.player->id() != player().id()) {
                EXPECT_TRUE(velmora2::ProfileDatabase().hasProfile(r.player->id())) << "a tap can find the player";
            }
        }
        const auto* own = own_row(board);
        // Has to stop the test here, as the next line reads through the pointer.
        ASSERT_NE(own, nullptr) << board.name;
        EXPECT_EQ(own->player.get(), velmora2::Player_GetInstance().get()) << "the own row holds the player object";
    }
    // A new player (no fame, 500 cash) stands below the shown places on the fame board.
    const auto& fame = b[0];
    // Compared by address: the row found by id is the very last one, not just a row with the same
    // figures.
    EXPECT_EQ(own_row(fame), &fame.rows.back());
    EXPECT_GT(fame.rows.back().rank, 100);
    EXPECT_EQ(fame.rows.back().score, 0);
    EXPECT_EQ(own_row(b[2])->score, 500);
    // The world's chatting players are ranked too, by the names the chat knows them by.
    EXPECT_EQ(velmora2::ProfileDatabase().get("4103")->getNickname(), "Bunk");
}

TEST_F(simulated_rankings_test, the_own_place_follows_the_players_figures) {
    start_app();
    // Kept across the restart that edit_account brings. own_row can still search it afterwards,
    // because the account and so the player's id stay the same.
    const auto before = boards();
    EXPECT_GT(own_row(before[2])->rank, 100) << "500 cash is little in this world";
    // Only fame and money are raised, so boards 0 and 2 must put the player first, while the
    // respect board serves as the control.
    edit_account([](util::value& a) {
        a["fame"] = std::int64_t{1'000'000};
        a["money"] = std::int64_t{5'000'000};
    });
    const auto after = boards();
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t board : {0u, 2u}) {
        EXPECT_EQ(after[board].rows[0].player->id(), player().id()) << after[board].name;
        EXPECT_EQ(after[board].rows[0].rank, 1);
        EXPECT_EQ(after[board].rows.size(), 100u) << "no own row after the places when it is among them";
    }
    EXPECT_EQ(after[2].rows[0].score, 5'000'000);
    EXPECT_EQ(own_row(after[1])->rank, own_row(before[1])->rank) << "the respect is as it was";
}

TEST_F(simulated_rankings_test, friends_are_the_facebook_friends_who_play_ranked_with_the_player) {
    start_app();
    log_in_as("fb-other");  // an account of its own, on Facebook
    // Copied now, because the next login changes who player() is.
    const std::string other = player().id();
    log_in_as("");
    const std::string me = player().id();
    ASSERT_NE(me, other);

    // Crowd players 4 and 19 (Facebook ids from 200001 on), the other account, and two who do
    // not play.
    auto ranking = friends(5, {"200004", "fb-other", "200019", "nobody", "200019"});
    std::set<std::string> ids;
    for (const auto& r : ranking.rows) ids.insert(r.player->id());
    // Of the five ids, "nobody" drops out and the second "200019" adds nothing, which leaves three
    // friends, and the player comes on top. A set would hide a repeated row, so the number of rows
    // is checked as well.
    EXPECT_EQ(ids, (std::set<std::string>{"7004", "7019", other, me}));
    ASSERT_EQ(ranking.rows.size(), 4u) << "each once";
    for (std::size_t i = 1; i < ranking.rows.size(); ++i) EXPECT_GE(ranking.rows[i - 1].score, ranking.rows[i].score);

    EXPECT_EQ(friends(0, {}).rows.size(), 1u) << "no friends: the player alone";
}

// One request that breaks a rule of the friends ranking; the name becomes part of the test's name.
struct refused_case {
    const char* name;
    std::size_t count;
    std::vector<std::string> ids;
};

class simulated_friends_refusals : public simulated_rankings_test, public ::testing::WithParamInterface<refused_case> {};

TEST_P(simulated_friends_refusals, answer_an_empty_ranking_and_log_it) {
    start_app();
    // Recording starts after the app has started and before the request, so the refusal is caught
    // in it.
    engine::logs().start_recording();
    const auto& c = GetParam();
    // friends() also expects its callback to have run, so a refusal still has to answer, with an
    // empty ranking, and not leave the caller waiting.
    EXPECT_TRUE(friends(c.count, c.ids).rows.empty());
    bool logged = false;
    for (const auto& e : engine::logs().entries()) logged = logged || e.text.find("friends refused by the server (code 10)") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(callbacks->calls.empty()) << "handled: no critical error";
}

// In the last case the count matches the ids, so it is the length of the list, one over the limit,
// that gets it refused. The names use underscores because GoogleTest takes only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(
    cases, simulated_friends_refusals,
    ::testing::Values(refused_case{"count_not_the_number_of_ids", 3, {"200004"}},
                      refused_case{"an_empty_id", 1, {""}},
                      refused_case{"too_many_ids", proto::max_friend_ids + 1,
                                   std::vector<std::string>(proto::max_friend_ids + 1, "200004")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
