/*
 * Runs the real start-up entry on the shell fixture and checks what it leads to: the login screen,
 * or a started game with the main window as root view. From the login screen a game can start by
 * the skip button, by a connected sign-in status or by a finished Facebook login. These roads
 * share one started state, so the tests count login requests and compare window pointers to show
 * that overlapping triggers start a single game. Replies, location and device state have to be set
 * before the step that uses them.
 */
#include "game/scripts/login.hpp"

#include <gtest/gtest.h>

#include "engine/device/device_service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "tests/game/scripts/shell_fixture.hpp"

namespace {

class login_test : public velmora_test::shell_fixture {
protected:
    // The window is tested first, so this gives false rather than dereferencing null while no main
    // window exists.
    static bool main_window_is_root() {
        auto& f = velmora2::window_frame();
        return f.window && engine::views().root_view() == f.window->pdata();
    }
};

TEST_F(login_test, the_start_up_decision_follows_the_stored_identity_and_the_device) {
    struct row {
        const char* name;
        bool identity;
        bool facebook;
        bool login_screen;
    };
    // Only a guest on a device with Facebook gets the login screen. A stored identity goes
    // straight into the game, and so does a guest without Facebook, who could not log in with it
    // anyway.
    for (auto r : {row{"guest with Facebook", false, true, true}, row{"stored identity", true, true, false},
                   row{"no Facebook", false, false, false}}) {
        SCOPED_TRACE(r.name);
        // The fixture is rebuilt by hand so that no identity, window or request count of one row
        // reaches the next. The calls stay paired: this TearDown matches the framework's SetUp or
        // the previous row's, and the framework's TearDown ends the last row.
        TearDown();
        SetUp();
        engine::facebook().set_available(r.facebook);
        if (r.identity) store_facebook_identity();
        report_location();
        velmora2::run_entry();
        tick(1.0 / 60);
        EXPECT_EQ(velmora2::current_login_screen() != nullptr, r.login_screen);
        EXPECT_EQ(main_window_is_root(), !r.login_screen);
        EXPECT_EQ(velmora2::game_started(), !r.login_screen);
        EXPECT_EQ(login_requests(), r.login_screen ? 0u : 1u);
    }
}

TEST_F(login_test, the_guard_lets_one_start_through_until_the_relogin_reopens_it) {
    report_location();
    // One reply for each of the two logins this test expects: the skipped login screen's and the
    // one after the relogin.
    queue_login_reply();
    queue_login_reply();
    velmora2::run_entry();
    auto screen = velmora2::current_login_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->ui.facebook->visible());
    ASSERT_TRUE(tap(*screen->ui.skip));
    tick(1.0 / 60);
    auto first_window = velmora2::window_frame().window;
    ASSERT_TRUE(main_window_is_root());
    engine::device().report_sign_in_status(engine::sign_in_status::connected);
    tick(1.0 / 60, 3);
    EXPECT_EQ(velmora2::window_frame().window, first_window) << "no second game start";
    EXPECT_EQ(login_requests(), 1u);

    velmora2::openid_show_relogin();
    EXPECT_FALSE(velmora2::game_started());
    auto again = velmora2::current_login_screen();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, screen) << "a fresh screen";
    engine::device().report_sign_in_status(engine::sign_in_status::connected);
    EXPECT_TRUE(velmora2::game_started());
    EXPECT_NE(velmora2::window_frame().window, first_window);
    // The repeated status must be swallowed again after the relogin: the total stays at 2, one
    // login for each start.
    engine::device().report_sign_in_status(engine::sign_in_status::connected);
    tick(1.0 / 60, 3);
    EXPECT_EQ(login_requests(), 2u);
}

TEST_F(login_test, two_facebook_taps_before_the_answer_start_the_game_once) {
    report_location();
    velmora2::run_entry();
    auto screen = velmora2::current_login_screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tap(*screen->ui.facebook));
    // The busy overlay now covers the screen; a second tap that got in before it came up:
    screen->ui.facebook->click();
    // Both taps were accepted and each holds the overlay once, so the single start checked below
    // cannot come from the second tap being ignored.
    EXPECT_EQ(ui::event_view::count(), 2u);
    EXPECT_FALSE(velmora2::game_started());
    engine::facebook().report_login_state(1, "tok", std::nullopt);
    ASSERT_EQ(engine::facebook().graph_requests().size(), 1u);
    engine::graph_reply reply;
    reply.data = util::value::make_table();
    reply.data["id"] = "fb-7";
    engine::facebook().answer_graph(0, reply);
    EXPECT_TRUE(velmora2::game_started());
    tick(1.0 / 60, 3);
    EXPECT_EQ(login_requests(), 1u);
}

TEST_F(login_test, a_failed_facebook_login_speaks_only_when_the_device_is_offline) {
    // Network type 0 is the offline case, the only one that expects a message and the error sound.
    // In both cases the same login screen stays, so the player can try again.
    for (int network : {1, 0}) {
        SCOPED_TRACE(network);
        TearDown();
        SetUp();
        engine::device().set_network_type(network);
        velmora2::run_entry();
        auto screen = velmora2::current_login_screen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(tap(*screen->ui.facebook));
        engine::facebook().report_login_state(0, "", std::string("cancelled"));
        EXPECT_FALSE(velmora2::game_started());
        EXPECT_EQ(ui::core::view_controller().has_modal_views(), network == 0);
        auto heard = engine::sounds().heard();
        EXPECT_EQ(std::find(heard.begin(), heard.end(), "ui/UI_Error.wav") != heard.end(), network == 0);
        EXPECT_EQ(velmora2::current_login_screen(), screen);
    }
}

}  // namespace
