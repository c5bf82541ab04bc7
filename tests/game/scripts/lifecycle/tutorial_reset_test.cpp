// A tutorial that a failure ends in the middle of a stage: whichever way the game start ends
// (an expired Facebook token, an expired session, a critical server error), the full reset
// resets the tutorial machine, so the next login finds no abandoned stage: the game has its own
// request controller, touches, no location lock and no silent retry left over, and the
// server's trigger starts the same tutorial again at its stage 1.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "engine/location/location_provider.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lifecycle/client_callbacks.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/network/tutorial_online_controller.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/network/network.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/records.hpp"

namespace {

namespace p = velmora2::native::protocol;

class tutorial_reset_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);
        base_locks = engine::locations().lock_count();
        report_location();
        queue_login_with_trigger();
        velmora2::run_entry();
        // In place of the game's own CREW list, loaded with the game module by the entry (the
        // login's answer has not come in yet): stage 1 limits touches to a rectangle and swaps
        // in a controller of its own, as the initial tutorial's first stage does; stage 2 is
        // never reached here.
        velmora2::tutorials().list["CREW"] = {
            velmora2::tutorial_stage([this](velmora2::tutorial_machine&) {
                trace.push_back("stage 1");
                engine::views().set_touch_filter({0.4, 0.9}, {0.2, 0.1});
                auto& facade = network::online_controller();
                facade.set_default(network::tutorial_online_controller::create());
                return velmora2::stage_result{[this](velmora2::tutorial_machine&) { trace.push_back("clean 1"); }, "hire"};
            }),
            velmora2::tutorial_stage{}};
        run_network();
        base_locks = engine::locations().lock_count();
        run_tutorial_start();
    }

    void queue_login_with_trigger() {
        auto reply = login_reply();
        reply[2].children.push_back(velmora2::xml_node::leaf(std::string(p::active_trigger), "CREW"));
        server->reply(std::string(p::login_path), std::move(reply));
    }
    // A few frames: the TUTORIAL event shows once the main screen is on top with no modal.
    void run_tutorial_start() {
        for (int i = 0; i < 5; ++i) tick(1.0 / 60);
    }
    static ui::core::view_ptr top_modal() {
        auto modals = ui::core::view_controller().modal_views();
        return modals.empty() ? nullptr : modals.back();
    }

    std::vector<std::string> trace;
    int base_locks = 0;
    velmora2::game_client_callbacks callbacks_;
};

TEST_F(tutorial_reset_test, every_ending_of_the_game_start_leaves_no_abandoned_stage_behind) {
    struct ending {
        const char* name;
        std::function<void(velmora2::game_client_callbacks&)> raise;
    };
    const std::vector<ending> endings{
        {"token expired", [](auto& c) { c.facebook_token_expired(); }},
        {"session expired", [](auto& c) { c.session_expired(false); }},
        {"critical error", [](auto& c) { c.critical_server_error("database on fire"); }},
    };
    auto& machine = velmora2::tutorial();
    auto& facade = network::online_controller();
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(machine.at_stage("CREW", 1)) << "the tutorial runs at its first stage";
        ASSERT_NE(facade.default_controller(), facade.game_controller());
        ASSERT_TRUE(engine::views().touch_filter());
        ASSERT_TRUE(velmora2::native::network::silent_retry());
        trace.clear();

        e.raise(callbacks_);
        auto message = top_modal();
        ASSERT_NE(message, nullptr);
        message->finalize();  // the player closes it: the login screen, then the full reset

        EXPECT_EQ(trace, std::vector<std::string>{"clean 1"}) << "the stage's clean-up ran once";
        EXPECT_FALSE(machine.current_stage());
        EXPECT_EQ(facade.default_controller(), facade.game_controller());
        EXPECT_FALSE(engine::views().touch_filter());
        EXPECT_TRUE(engine::views().touch_filter_enabled());
        EXPECT_FALSE(velmora2::native::network::silent_retry());
        EXPECT_EQ(engine::locations().lock_count(), base_locks);
        ASSERT_FALSE(velmora_test::full_reset_steps().empty());
        EXPECT_EQ(velmora_test::full_reset_steps().front(), "tutorial");

        // The next login: the trigger comes back and the tutorial starts again at stage 1.
        queue_login_with_trigger();
        velmora2::start_game();
        run_network();
        run_tutorial_start();
        EXPECT_EQ(trace, (std::vector<std::string>{"clean 1", "stage 1"}));
        EXPECT_TRUE(machine.at_stage("CREW", 1));
        EXPECT_EQ(engine::locations().lock_count(), base_locks + 1) << "the new start's lock, and only that";
    }
}

// Back that reaches the root window while a stage runs and no Back handler is set ends the app;
// the tutorial begins again at its stage 1 at the next start.
TEST_F(tutorial_reset_test, back_during_a_tutorial_quits) {
    ASSERT_TRUE(velmora2::tutorial().current_stage());
    engine::views().back();
    EXPECT_TRUE(engine::frames().stop_requested());
}

}  // namespace
