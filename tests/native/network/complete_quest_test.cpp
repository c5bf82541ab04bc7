// `complete_quest`: its body, and its callback that runs once per answer, after the answer's
// player has been taken in, also when the server refused (with `refused` first then).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/core/player.hpp"
#include "native/network/complete_quest.hpp"
#include "native/network/network.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace p = velmora2::native::protocol;

class complete_quest_test : public velmora_test::session {};

TEST_F(complete_quest_test, sends_the_quest_id_and_calls_back_once_the_answer_s_player_is_in) {
    log_in();
    // The quest goes into the player directly, with no reply scripted for it, so the only traffic
    // after the log-in is what `complete_quest` sends.
    velmora2::player_state s = velmora2::Player_GetInstance()->state();
    velmora2::quest_record q;
    q.id = "street_run-1";
    s.quests = {q};
    velmora2::native::receive_player_state(s);
    // One object is held through both rows, so `isCompleted()` speaks of the quest as it was known
    // before the answer, even once the player no longer lists it.
    auto held = velmora2::Player_GetInstance()->getQuest("street_run-1");
    ASSERT_TRUE(held);

    struct row {
        const char* name;
        bool refuse;
        std::vector<std::string> calls;
        bool completed;
    };
    // The refused row has to come first: the answered row marks `held` completed for good, and a
    // refusal after it would then read true where false is expected.
    for (const auto& r : {row{"refused", true, {"refused", "callback"}, false}, row{"answered", false, {"callback"}, true}}) {
        SCOPED_TRACE(r.name);
        if (r.refuse) {
            server->error(std::string(p::complete_quest_path), p::error_no_quest, "not yet on show");
        } else {
            auto reply = login_reply();
            server->reply(std::string(p::complete_quest_path), {reply.back()});  // the player without the quest
        }
        std::vector<std::string> calls;
        bool completed_at_callback = false;
        velmora2::native::network::complete_quest(
            "street_run-1",
            [&] {
                calls.push_back("callback");
                // Sampled inside the callback, not after `run_network`, because only this shows
                // that the answer's player was taken in before the callback ran.
                completed_at_callback = held->isCompleted();
            },
            [&] { calls.push_back("refused"); });
        EXPECT_TRUE(calls.empty());  // never inside the call
        run_network();
        EXPECT_EQ(calls, r.calls);
        EXPECT_EQ(completed_at_callback, r.completed);
        // Each row sends one request of its own, so the newest entry belongs to the row at hand.
        const auto& sent = server->requests().back();
        EXPECT_EQ(sent.wire.path, "/api/quests/complete.do");
        const xml_node* quest = sent.body.child(p::quest);
        ASSERT_TRUE(quest && quest->child(p::id));
        EXPECT_EQ(quest->child(p::id)->text_form(), "street_run-1");
    }
    EXPECT_TRUE(callbacks->calls.empty());  // the refusal was handled
}

}  // namespace
