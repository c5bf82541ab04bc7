// The initial tutorial's request controller: the five deal-flow requests answered locally on a
// later frame with their fixed replies and no busy overlay, each announced after its sender's
// callback; every other request goes on to the game's own controller.

#include "game/scripts/network/tutorial_online_controller.hpp"

#include <gtest/gtest.h>

#include "engine/core/frame_loop.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/network/complete_deal.hpp"
#include "native/server/protocol.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using network::online_request;
using network::xml_node;

class tutorial_controller_test : public velmora_test::dialog_fixture, protected velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in();
        velmora2::timed_events().reset();
        network::online_controller().install_game_controller(network::game_online_controller::create());
        controller = network::tutorial_online_controller::create();
        network::online_controller().set_default(controller);
        completed = controller->request_completed.connect([this](const std::string& url) {
            trace.push_back("completed " + url);
        });
    }
    online_request request(std::string_view path) {
        online_request r;
        r.url = std::string(path);
        r.body = xml_node::element("request");
        r.on_completed = [this, path = std::string(path)](const xml_node& reply) {
            replies.push_back(reply);
            trace.push_back("on_completed " + path);
        };
        r.on_server_error = [this](const network::request_error&) {
            trace.push_back("on_server_error");
            return true;
        };
        return r;
    }
    static void frame() { engine::frames().tick(1.0 / 60); }

    std::shared_ptr<network::tutorial_online_controller> controller;
    engine::scoped_connection completed;
    std::vector<xml_node> replies;
    std::vector<std::string> trace;
};

// Each of the five paths, sent through the facade as the main screen sends it (async or not):
// nothing inside the send, no overlay, nothing to the native queue; one frame later the fixed
// reply, then the announcement with the path.
TEST_F(tutorial_controller_test, the_five_paths_are_answered_on_a_later_frame_with_their_fixed_replies) {
    struct row {
        std::string_view path;
        bool async;
        bool deal;
    };
    const row rows[] = {{proto::buy_path, false, true},
                        {proto::sell_path, false, true},
                        {proto::premium_complete_deal_path, true, false},
                        {proto::complete_deal_path, true, false},
                        {proto::boost_path, true, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.path));
        replies.clear();
        trace.clear();
        const auto before = server->requests().size();
        if (r.async) network::online_controller().send_async(request(r.path));
        else network::online_controller().send(request(r.path));
        EXPECT_TRUE(replies.empty()) << "never inside the send";
        EXPECT_EQ(ui::event_view::count(), 0u) << "no busy overlay";
        EXPECT_EQ(velmora2::native::network::queued_count(), 0u) << "nothing for the native queue";
        EXPECT_EQ(controller->waiting(), 1u);
        frame();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(trace, (std::vector<std::string>{"on_completed " + std::string(r.path), "completed " + std::string(r.path)}))
            << "announced after the sender's callback returned";
        const auto& reply = replies[0];
        if (r.deal) {
            EXPECT_EQ(reply.name, "method");
            std::vector<std::string> names;
            for (const auto& c : reply.children) names.push_back(c.name);
            EXPECT_EQ(names, (std::vector<std::string>{"dealResult", "payOffPrice", "freeEscapeAllowed", "courierWasChased",
                                                       "chaseRpReward", "location"}));
            EXPECT_EQ(reply.child("dealResult")->text_form(), "SUCCESS");
            for (std::size_t i = 1; i < reply.children.size(); ++i) EXPECT_EQ(reply.children[i].text_form(), "") << names[i];
        } else {
            EXPECT_TRUE(reply.name.empty()) << "no reply tree";
            EXPECT_TRUE(reply.children.empty());
        }
        run_network();
        EXPECT_EQ(server->requests().size(), before) << "nothing reached the server";
        frame();
        EXPECT_EQ(replies.size(), 1u) << "answered once";
        EXPECT_EQ(controller->waiting(), 0u);
    }
    EXPECT_EQ(controller->answered().size(), 5u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "on_server_error"), 0);
}

// The main screen's own collection and boost records, sent through the facade, reach no server.
TEST_F(tutorial_controller_test, the_deal_flows_collection_and_boost_records_stay_on_the_client) {
    network::online_controller().send_async(velmora2::native::network::complete_deal_request(1, "COLLECT", nullptr));
    network::online_controller().send_async(velmora2::native::network::boost_courier_request(1, 7, nullptr));
    const auto before = server->requests().size();
    for (int i = 0; i < 4; ++i) frame();
    run_network();
    EXPECT_EQ(server->requests().size(), before);
    EXPECT_EQ(trace, (std::vector<std::string>{"completed " + std::string(proto::complete_deal_path),
                                               "completed " + std::string(proto::boost_path)}));
}

// Two requests of one frame come back on two frames, in the order sent; one sent from inside a
// frame's timed routine waits for a later frame all the same.
TEST_F(tutorial_controller_test, two_requests_of_one_frame_are_answered_on_two_frames_in_order) {
    network::online_controller().send(request(proto::buy_path));
    network::online_controller().send_async(request(proto::boost_path));
    frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"on_completed " + std::string(proto::buy_path), "completed " + std::string(proto::buy_path)}));
    frame();
    EXPECT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace.back(), "completed " + std::string(proto::boost_path));

    trace.clear();
    velmora2::timed_events().queue(0, [this] { network::online_controller().send(request(proto::sell_path)); });
    frame();  // the routine sends
    EXPECT_TRUE(trace.empty()) << "not on the frame of its send";
    frame();
    EXPECT_EQ(trace.size(), 2u);
}

// Requests the controller does not answer take the game's own road: its overlay, the native
// queue, the server's reply, the sender's callbacks; the controller announces nothing.
TEST_F(tutorial_controller_test, other_requests_go_on_to_the_games_own_controller) {
    server->reply(std::string(proto::get_state_path));
    network::online_controller().send(request(proto::get_state_path));
    EXPECT_EQ(ui::event_view::count(), 1u) << "the game controller's overlay";
    run_network();
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(server->paths().back(), proto::get_state_path);
    EXPECT_TRUE(controller->answered().empty());
    EXPECT_EQ(trace, (std::vector<std::string>{"on_completed " + std::string(proto::get_state_path)}));
}

TEST_F(tutorial_controller_test, without_the_games_controller_another_request_is_dropped_and_logged) {
    network::online_controller() = network::online_controller_facade{};
    auto alone = network::tutorial_online_controller::create();
    alone->send(request(proto::get_state_path));
    run_network();
    EXPECT_TRUE(replies.empty());
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
}

// An answer due after the controller was put out of place still reaches its sender, so that the
// holds and overlays its sender keeps end.
TEST_F(tutorial_controller_test, an_answer_due_after_the_swap_back_still_reaches_its_sender) {
    network::online_controller().send_async(request(proto::complete_deal_path));
    network::online_controller().restore_game_controller();
    controller.reset();
    frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"on_completed " + std::string(proto::complete_deal_path),
                                               "completed " + std::string(proto::complete_deal_path)}));
}

}  // namespace
