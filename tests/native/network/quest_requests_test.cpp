// The quest requests: the activation's record as the carousel queues it, and the task requests
// whose callback runs once per answer, after the answer's player has been taken in, refusals
// included (handled, never passed on to the critical-error callback).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/core/player.hpp"
#include "native/network/network.hpp"
#include "native/network/quest_requests.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace p = velmora2::native::protocol;
namespace net = velmora2::native::network;

class quest_requests_test : public velmora_test::session {};

TEST_F(quest_requests_test, the_activation_names_the_quest_and_leaves_its_answer_to_the_sender) {
    log_in();
    // Two answers are prepared for the same path, a success and then an error, and are used up in
    // that order by the two requests queued below.
    server->reply(std::string(p::activate_quest_path));
    server->error(std::string(p::activate_quest_path), 42, "no");
    std::vector<std::string> heard;
    for (int i = 0; i < 2; ++i)
        net::push_back(net::activate_quest_request(
            "q-7", [&](const xml_node&) { heard.push_back("completed"); },
            [&](const velmora2::request_error& e) {
                heard.push_back("error " + std::to_string(e.code) + " " + e.description);
                // Returning true marks the error as handled by the sender.
                return true;
            }));
    run_network();
    EXPECT_EQ(heard, (std::vector<std::string>{"completed", "error 42 no"}));
    // The login is the first request, followed by the two activations, so `back()` is the second
    // activation, the refused one.
    ASSERT_EQ(server->requests().size(), 3u);
    const auto& sent = server->requests().back();
    EXPECT_EQ(sent.wire.path, "/api/quests/activate.do");
    EXPECT_EQ(velmora_test::body_line(sent.body), "request(questId=q-7)");
}

TEST_F(quest_requests_test, a_task_request_calls_back_once_the_answer_s_player_is_in_also_when_refused) {
    log_in();
    struct row {
        const char* name;
        bool skip;
        bool refuse;
        const char* path;
        const char* body;
    };
    const row rows[] = {
        {"skip answered", true, false, "/api/quests/skipTask.do", "request(questId=q-1,taskId=2,price=6)"},
        {"skip refused", true, true, "/api/quests/skipTask.do", "request(questId=q-1,taskId=2,price=6)"},
        {"give answered", false, false, "/api/quests/updateTask.do", "request(questId=q-1,taskId=2,amount=3)"},
        {"give refused", false, true, "/api/quests/updateTask.do", "request(questId=q-1,taskId=2,amount=3)"},
    };
    // Goes up by one for each answered row and stays put for a refused one, so the four rows
    // expect 11, 11, 12 and 12. A callback that ran before the new player was taken in would see
    // the older amount.
    std::int64_t gold = 10;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.refuse) {
            // A refusal carries no player, so the callback should still find the gold from the row
            // before.
            server->error(r.path, p::error_not_enough_gold, "short");
        } else {
            server->reply(r.path, {player_node("p1", "Rook", 1, 0, 500, ++gold)});
        }
        int calls = 0;
        // Starts at a value no row expects, so a callback that never ran can't pass the gold
        // check.
        std::int64_t gold_at_callback = -1;
        auto callback = [&] {
            ++calls;
            // The gold is read inside the callback, because a reading after `run_network` could
            // not tell whether the player was updated before or after the call.
            gold_at_callback = velmora2::Player_GetInstance()->getGold();
        };
        // Both calls share the quest and task; the third argument is the price 6 for a skip and
        // the amount 3 for an update, as the expected bodies show.
        if (r.skip) net::skip_quest_task("q-1", 2, 6, callback);
        else net::update_quest_task("q-1", 2, 3, callback);
        EXPECT_EQ(calls, 0);  // never inside the call
        run_network();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(gold_at_callback, gold);
        EXPECT_EQ(server->requests().back().wire.path, r.path);
        EXPECT_EQ(velmora_test::body_line(server->requests().back().body), r.body);
    }
    // Checked after all four rows, so neither refusal may have reached the game's callbacks, nor
    // may an answered request have triggered one.
    EXPECT_TRUE(callbacks->calls.empty());
}

}  // namespace
