// The initial tutorial's request controller: deal requests answered locally on the next frame
// with a plain success and no busy overlay; every other request passed on.

#include "game/scripts/network/tutorial_online_controller.hpp"

#include <gtest/gtest.h>

#include "engine/core/frame_loop.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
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
        controller = network::tutorial_online_controller::create(network::game_online_controller::create());
        network::online_controller().set_default(controller);
    }
    online_request request(std::string_view path) {
        online_request r;
        r.url = std::string(path);
        r.body = xml_node::element("request");
        r.on_completed = [this](const xml_node& reply) { replies.push_back(reply); };
        return r;
    }
    std::shared_ptr<network::tutorial_online_controller> controller;
    std::vector<xml_node> replies;
};

TEST_F(tutorial_controller_test, a_deal_is_answered_on_the_next_frame_with_a_plain_success) {
    for (auto path : {proto::buy_path, proto::sell_path}) {
        SCOPED_TRACE(std::string(path));
        replies.clear();
        const auto before = server->requests().size();
        network::online_controller().send(request(path));
        EXPECT_TRUE(replies.empty()) << "never inside the send";
        EXPECT_EQ(ui::event_view::count(), 0u);
        engine::frames().tick(1.0 / 60);
        ASSERT_EQ(replies.size(), 1u);
        const auto& r = replies[0];
        EXPECT_EQ(r.child("dealResult")->text_form(), "SUCCESS");
        for (auto name : {"courierWasChased", "location", "payOffPrice", "freeEscapeAllowed", "chaseRpReward"}) {
            ASSERT_NE(r.child(name), nullptr) << name;
            EXPECT_EQ(r.child(name)->text_form(), "") << name;
        }
        EXPECT_EQ(server->requests().size(), before) << "nothing reached the server";
        engine::frames().tick(1.0 / 60);
        EXPECT_EQ(replies.size(), 1u) << "answered once";
    }
    EXPECT_EQ(controller->answered().size(), 2u);
}

TEST_F(tutorial_controller_test, other_requests_go_on_to_the_controller_before_it) {
    server->reply(std::string(proto::get_state_path));
    network::online_controller().send(request(proto::get_state_path));
    EXPECT_EQ(ui::event_view::count(), 1u) << "the game controller's overlay";
    run_network();
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(server->paths().back(), proto::get_state_path);
    EXPECT_TRUE(controller->answered().empty());
}

TEST_F(tutorial_controller_test, without_a_controller_behind_it_another_request_is_dropped_and_logged) {
    auto alone = network::tutorial_online_controller::create(nullptr);
    alone->send(request(proto::get_state_path));
    run_network();
    EXPECT_TRUE(replies.empty());
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
}

}  // namespace
