// The Facebook friends list: the graph request it makes, the ids it reads in Facebook's order
// (entries without one left out), a failed or unreadable answer, and the ranking it asks the
// game server for.

#include "game/scripts/social/facebook_friends.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/leaderboards.hpp"
#include "tests/support/session.hpp"

namespace {

namespace friends = velmora2::facebook_friends;
namespace proto = velmora2::native::protocol;

class facebook_friends_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    // The session can only log in once it is started, and log recording begins last, so nothing
    // logged during set-up counts towards the errors a test expects.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in();
        engine::logs().start_recording();
    }
    // Answers the newest graph request, so a request must have been made first: with an empty
    // list, size() - 1 would wrap round to a huge index.
    static void answer(util::value data) {
        engine::graph_reply reply;
        reply.data = std::move(data);
        engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, reply);
    }
    // One entry per call of the handler. An empty optional means the list could not be had, while
    // an empty vector means the player has no friends there.
    std::vector<std::optional<std::vector<std::string>>> answers;
    friends::ids_handler recorder() {
        return [this](std::optional<std::vector<std::string>> ids) { answers.push_back(std::move(ids)); };
    }
};

TEST_F(facebook_friends_test, the_ids_come_in_facebooks_order_and_entries_without_one_are_left_out) {
    friends::request_ids(recorder());
    ASSERT_EQ(engine::facebook().graph_requests().size(), 1u);
    const auto& g = engine::facebook().graph_requests()[0];
    EXPECT_EQ(g.path, "me/friends");
    EXPECT_EQ(g.method, "GET");
    EXPECT_EQ(g.permissions, (std::vector<std::string>{"user_friends"}));
    EXPECT_TRUE(answers.empty()) << "not before Facebook answers";
    // "b" stands before "a" so that a sorted result would show up. Entry 2 has no id, and entry 4
    // has a number where a text is needed, so both are left out.
    answer(util::table{{"data", util::table{{1, util::table{{"id", "b"}}}, {2, util::table{{"name", "no id"}}},
                                            {3, util::table{{"id", "a"}}}, {4, util::table{{"id", 5}}}}},
                       {"paging", util::table{{"next", "https://graph/next"}}}});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(engine::facebook().graph_requests().size(), 1u) << "no further pages";
    // One error for each of the two entries left out, while the good entries still reach the
    // handler.
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 2u);
}

TEST_F(facebook_friends_test, a_failed_or_unreadable_answer_gives_nothing) {
    friends::request_ids(recorder());
    engine::facebook().answer_graph(0, {false, "offline", {}});
    friends::request_ids(recorder());
    // The answer itself succeeds here, but "data" is a text instead of a table, so it ends like a
    // failed one.
    answer(util::table{{"data", "lots"}});
    friends::request_ids(recorder());
    answer(util::table{{"data", util::value::make_table()}});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    EXPECT_EQ(answers[2], std::vector<std::string>{}) << "no friends is an empty list";
}

TEST_F(facebook_friends_test, the_ranking_asks_the_server_with_the_ids_and_nothing_after_a_failed_list) {
    std::vector<velmora2::friends_ranking> rankings;
    // The server's answer is scripted before the request, so run_network() can deliver it as soon
    // as the ids have led to a ranking request.
    server->reply(std::string(proto::friends_path), velmora_test::friends_reply({{"q1", 1, 9}, {"p1", 2, 3}}));
    friends::request_ranking([&](velmora2::friends_ranking r) { rankings.push_back(std::move(r)); });
    answer(util::table{{"data", util::table{{1, util::table{{"id", "fb1"}}}}}});
    run_network();
    ASSERT_EQ(rankings.size(), 1u);
    ASSERT_EQ(rankings[0].rows.size(), 2u);
    EXPECT_EQ(rankings[0].rows[0].player->getNickname(), "Nick q1");
    // The one id read from Facebook is what goes into the request body, with the count to match.
    EXPECT_EQ(velmora_test::body_line(server->requests().back().body), "request(count=1,ids(id=fb1))");

    const auto sent = server->requests().size();
    friends::request_ranking([&](velmora2::friends_ranking r) { rankings.push_back(std::move(r)); });
    // Index 1 is this test's second graph request; the first was answered above.
    engine::facebook().answer_graph(1, {false, "offline", {}});
    run_network();
    // The handler is not called at all after a failed list, so the count stays at the 1 from the
    // first ranking, and the server gets no request.
    EXPECT_EQ(rankings.size(), 1u);
    EXPECT_EQ(server->requests().size(), sent);
}

}  // namespace
