/*
 * Sends the app to the background and back through `engine::views()` and checks what the device
 * handlers do on both edges. Leaving schedules local notifications, stores the suspend time and
 * takes one lock on the location service; returning cancels the notifications, gives the lock back
 * and may log in again. The fixture logs in first, because the handlers are installed by the
 * game's set-up and not by the engine. Two clocks run through the tests: notification times count
 * from the device clock, while the length of an absence is measured on the server clock.
 */
#include "game/scripts/lifecycle/device_handlers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/lifecycle/busy_world.hpp"
#include "tests/game/scripts/shell_fixture.hpp"

namespace {

// Set far from the server's `start_time`, so a notification computed from the wrong clock misses
// its expected time.
constexpr double device_start = 2'000'000'000;

class device_handlers_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);  // the entry starts the game at once
        engine::device_clock().set(device_start);
        start_logged_in();
        ASSERT_TRUE(velmora2::device_handlers_installed()) << "the set-up installs them";
        // Taken after the login, so the tests compare differences: a lock the running game already
        // holds does not disturb them.
        base_locks = engine::locations().lock_count();
    }

    // A busy world: two items and a crew member on their way, heat cooling, three runners.
    static void script_world() {
        // Starts from the logged-in player's own state and changes a copy, so whatever
        // `fill_busy_world` does not touch stays as the login left it.
        velmora2::player_state st = velmora2::Player_GetInstance()->state();
        velmora_test::fill_busy_world(st, start_time);
        velmora2::native::receive_player_state(st);
    }

    static std::string id(std::string_view name) { return velmora2::notification_identifier(name); }
    static std::string text(std::string_view key) { return engine::messages().lookup(key); }

    int base_locks = 0;
};

TEST_F(device_handlers_test, leaving_schedules_the_notifications_of_the_world_and_notes_the_time) {
    script_world();
    velmora2::settings().set("ambient_sfx_enabled", true);
    engine::views().enter_background();

    struct expected {
        std::string identifier;
        double time;
    };
    // The order counts, since the loop below compares by index: the three come-backs after 1, 3
    // and 7 days (86'400 s is one day), then deliveries, heat and deal.
    const std::vector<expected> want = {
        {id(velmora2::COME_BACK_1), device_start + 86'400},
        {id(velmora2::COME_BACK_2), device_start + 259'200},
        {id(velmora2::COME_BACK_3), device_start + 604'800},
        {id(velmora2::EQUIPMENT_DELIVERY), device_start + 10'800},  // the item that arrives last
        {id(velmora2::SKILL_DELIVERY), device_start + 900},
        {id(velmora2::HEAT_DROP), device_start + 100},
        {id(velmora2::DEAL_FINISHED), device_start + 120},  // the runner that ends first
    };
    const auto& pending = engine::local_notifications().pending();
    // Stops the test on a wrong count, because the loop would otherwise index past the end of
    // `pending`.
    ASSERT_EQ(pending.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(pending[i].identifier, want[i].identifier) << i;
        EXPECT_DOUBLE_EQ(pending[i].time, want[i].time) << want[i].identifier;
    }
    EXPECT_EQ(pending[0].text, text("KEY_COME_BACK_1_NOTIFICATION"));
    EXPECT_EQ(pending[3].text, engine::messages().lookup("KEY_EQUIPMENT_DELIVERY_NOTIFICATION", "Street Jacket"));
    EXPECT_EQ(pending[5].text, text("KEY_POLICE_SAFE_NOTIFICATION"));
    EXPECT_EQ(pending[6].text, "12 Weed delivered, boss!");

    // The suspend time is in server time, unlike the notification times. The fallback of 0 makes a
    // missing entry fail here.
    EXPECT_DOUBLE_EQ(velmora2::settings().get(velmora2::last_app_suspend_key, 0.0).number_or(0), start_time);
    EXPECT_EQ(engine::locations().lock_count(), base_locks + 1) << "the updates wait while away";

    engine::views().enter_foreground();
    EXPECT_TRUE(engine::local_notifications().pending().empty());
    EXPECT_EQ(engine::local_notifications().calls().back(), "cancel all");
    EXPECT_EQ(engine::locations().lock_count(), base_locks);
}

// The return renews the server session after a long absence or a clock that went back, not
// while a tutorial runs; the lock of the leaving is released in every case.
TEST_F(device_handlers_test, the_return_renews_a_stale_session_and_always_releases_the_lock) {
    struct return_case {
        const char* name;
        double away;  // server seconds between leaving and returning (negative: clock went back)
        bool tutorial;
        bool renews;
    };
    const std::vector<return_case> cases = {
        {"short absence", 60, false, false},
        {"exactly the limit", 600, false, false},
        {"long absence", 601, false, true},
        {"clock went back", -30, false, true},
        {"long absence in a tutorial", 4'000, true, false},
    };
    // Carried from case to case, so each absence starts where the previous one ended: the first
    // leaves at `start_time` and returns at `start_time + 60`.
    double now = start_time;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tutorial) velmora2::tutorial().start("intro", {{[] {}, {}}});
        velmora2::native::clock().set(now);
        engine::views().enter_background();
        now += c.away;
        velmora2::native::clock().set(now);
        // Counted before the return, so the check sees just this case's login. With 600 s away the
        // count stays the same; with 601 s it grows by one.
        const auto logins = login_requests();
        // The reply has to be waiting before the return, which sends the login that `run_network`
        // then answers.
        if (c.renews) queue_login_reply();
        engine::views().enter_foreground();
        run_network();
        EXPECT_EQ(login_requests(), logins + (c.renews ? 1 : 0));
        EXPECT_EQ(engine::locations().lock_count(), base_locks) << "no lock left from the leaving";
        EXPECT_EQ(ui::event_view::count(), 0u) << "the busy overlay closed with the login";
        velmora2::tutorial().reset();
        // Read back from the clock, because a login in this case may have moved the server time
        // away from `now`.
        now = velmora2::server_time();
    }
}

// The reset itself has to give back the lock taken on leaving, since it also removes the handler
// that would do so on the return. The later return must then find nothing to release, or the count
// would fall below `base_locks`.
TEST_F(device_handlers_test, a_game_torn_down_while_away_leaves_no_lock) {
    engine::views().enter_background();
    ASSERT_EQ(engine::locations().lock_count(), base_locks + 1);
    velmora2::openid_show_relogin();
    velmora2::full_reset();
    EXPECT_FALSE(velmora2::device_handlers_installed());
    EXPECT_EQ(engine::locations().lock_count(), base_locks);
    engine::views().enter_foreground();
    EXPECT_EQ(engine::locations().lock_count(), base_locks) << "nothing released twice";
}

TEST_F(device_handlers_test, leaving_clears_the_location_message_suppression) {
    engine::locations().report_failure(engine::location_error::timeout);
    ASSERT_TRUE(velmora2::location_error_suppressed());
    ASSERT_TRUE(ui::core::view_controller().has_modal_views());
    // The first message has to be gone before the second failure, or `has_modal_views()` at the
    // end would be true without a new one.
    ui::core::view_controller().modal_views().front()->finalize();
    engine::views().enter_background();
    // Checked while still away: it is the leaving that clears the flag, not the return.
    EXPECT_FALSE(velmora2::location_error_suppressed());
    engine::views().enter_foreground();
    engine::locations().report_failure(engine::location_error::timeout);
    EXPECT_TRUE(ui::core::view_controller().has_modal_views()) << "a failure after the return shows again";
}

}  // namespace
