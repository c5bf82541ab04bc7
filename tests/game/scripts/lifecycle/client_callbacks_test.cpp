/*
 * Raises server and network events and checks what the player then sees: the modal on top, its
 * texts, the sound played and the lock on location updates. Some events come through the scripted
 * server, with an answer queued for a path before the request is run, and others by calling the
 * client callbacks directly. Game events such as updates, news and the activity report wait until
 * frames have passed, so those tests tick before looking. Closing a modal is itself a step under
 * test, since it can repeat a request, reset the game, mark news as read or add points.
 */
#include "game/scripts/lifecycle/client_callbacks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/custom_error_view.hpp"
#include "game/scripts/ui/modal/error.hpp"
#include "game/scripts/ui/modal/game_update.hpp"
#include "game/scripts/ui/modal/server_error.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/news_archive.hpp"
#include "native/core/player.hpp"
#include "native/network/account.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/records.hpp"

namespace {

namespace p = velmora2::native::protocol;

class client_callbacks_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        start_facebook_player();
        ASSERT_TRUE(velmora2::game_set_up());
        // Taken once the game is up, so the tests compare with the locks the running game already
        // holds instead of with zero.
        base_locks = engine::locations().lock_count();
    }

    static std::string text(std::string_view key) { return engine::messages().lookup(key); }
    // The last modal in the list is the one on top; with none open the result is null, which the
    // tests use to show that nothing appeared.
    static ui::core::view_ptr top_modal() {
        auto modals = ui::core::view_controller().modal_views();
        return modals.empty() ? nullptr : modals.back();
    }
    // Dumps the view's whole widget tree as text, so a test can search for a label or a button
    // without knowing where it sits in the layout.
    static std::string screen_of(const ui::core::view& v) {
        return engine::dump_widget_tree(*v.pdata()->root_widget());
    }
    static bool heard(std::string_view sound) {
        auto h = engine::sounds().heard();
        return std::find(h.begin(), h.end(), sound) != h.end();
    }
    static velmora2::server_notification update_notice(std::string type, std::string body) {
        velmora2::server_notification n;
        n.type = std::move(type);
        n.body = std::move(body);
        return n;
    }
    static velmora2::server_notification forced_update() {
        return update_notice("FORCE_APP_UPDATE_AVAILABLE", "You must update");
    }
    static velmora2::server_notification optional_update() {
        return update_notice("APP_UPDATE_AVAILABLE", "You may update");
    }
    // Runs `receive` while a blocking modal keeps the game events waiting, then closes the
    // modal and lets the events show.
    void behind_a_blocker(const std::function<void()>& receive) {
        // The blocker must be up before the events arrive, otherwise the first one could show at
        // once and nothing would be left waiting to be replaced.
        auto blocker = ui::information_view::create("wait", {ui::information_view::BUTTON_OK});
        ui::core::view_controller().show_modal_view(blocker);
        receive();
        blocker->finalize();
        ui::core::view_controller().close_modal_view(*blocker);
        // Waiting events show during later frames, not inside the close call, so a few frames have
        // to pass.
        tick(1.0 / 60, 5);
    }
    // The game's own callbacks, as the game module installed them.
    velmora2::game_client_callbacks callbacks_;
    int base_locks = 0;
};

// The failures a new try mends: driven through the server, they show their view with
// the location updates locked; closing it unlocks them and sends the failed request again.
TEST_F(client_callbacks_test, a_failure_that_a_new_try_mends_shows_then_repeats_the_request) {
    struct failure_case {
        const char* name;
        // Queues one failing answer for the given path; the request made after it runs into that
        // answer.
        std::function<void(velmora2::native::scripted_server&, const std::string&)> fail;
        std::string kind;       // the modal shown
        std::vector<std::string> must_show;  // texts and buttons it shows
        double wait = 0;                     // seconds of the server's clock after the request went
    };
    // The rows share one request, so they differ only in how it fails.
    const std::string path(p::collect_passive_deals_path);
    const std::vector<failure_case> cases = {
        {"no network", [](auto& s, const std::string& at) { s.connection_failure(at); }, "ui.information_view",
         {text("KEY_NETWORK_STATE_ERROR"), "\"Try again\""}},
        {"http 502", [](auto& s, const std::string& at) { s.reply_raw(at, "bad gateway", 502); }, "ui.server_error",
         {"Failed to connect", "#details"}},
        {"not a game server", [](auto& s, const std::string& at) { s.reply_raw(at, "<html>hotel wifi</html>"); },
         "ui.custom_error_view", {"unable to connect to the game server", "\"Browser\"", "\"Try again\""}},
        {"no answer", [](auto& s, const std::string& at) { s.silence(at); }, "ui.information_view",
         {text("KEY_NETWORK_STATE_ERROR"), "\"Try again\""}, velmora2::native::network::request_timeout()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail(*server, path);
        int done = 0;
        // The counter goes up when the request is answered with success, so it stays at 0 through
        // the failure and shows the repeat later.
        velmora2::native::network::collect_passive_deals([&] { ++done; });
        run_network();
        if (c.wait > 0) {
            EXPECT_EQ(top_modal(), nullptr) << "nothing shows while the answer may still come";
            // Moves the server's clock by the full request timeout instead of waiting; the next
            // network run then treats the silent request as failed.
            velmora2::native::clock().advance(c.wait);
            run_network();
        }
        auto view = top_modal();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->get_type(), c.kind);
        for (const auto& t : c.must_show) EXPECT_NE(screen_of(*view).find(t), std::string::npos) << t;
        EXPECT_TRUE(heard("ui/UI_Error.wav"));
        EXPECT_EQ(engine::locations().lock_count(), base_locks + 1);
        // The good answer has to be queued before the view closes, because closing it sends the
        // request again.
        server->reply(path, {velmora2::xml_node::leaf(std::string(p::server_time), start_time)});
        view->finalize();
        run_network();
        // A count of 0 would mean the request was dropped with the view, and 2 that it was
        // repeated twice.
        EXPECT_EQ(done, 1) << "sent again and answered once";
        EXPECT_FALSE(ui::core::view_controller().has_modal_views());
        EXPECT_EQ(engine::locations().lock_count(), base_locks);
    }
}

TEST_F(client_callbacks_test, the_server_dead_codes_pick_the_dead_form) {
    // 404, 502 and 504 give the form with a details button and no retry; 500 gives the opposite, a
    // retry button and no details.
    for (int code : {404, 500, 502, 504}) {
        callbacks_.http_connection_error(code);
        // The cast gives null for a modal of another type as well as for no modal, so the check
        // below covers both.
        auto view = std::dynamic_pointer_cast<ui::server_error>(top_modal());
        ASSERT_NE(view, nullptr);
        const bool dead = code != 500;
        EXPECT_EQ(view->ui.details != nullptr, dead) << code;
        EXPECT_EQ(view->ui.try_again != nullptr, !dead) << "the plain connection form";
        // Each view is closed before the next code is raised, so the top modal in the next round
        // belongs to that code.
        view->finalize();
    }
    EXPECT_EQ(engine::locations().lock_count(), base_locks);
}

// The three failures that end the game start: closing their message shows the login screen,
// then the full reset tears the game down.
TEST_F(client_callbacks_test, a_failure_that_ends_the_game_start_goes_to_the_login_screen) {
    struct ending_case {
        const char* name;
        std::function<void(velmora2::game_client_callbacks&)> raise;
        std::string must_show;
        // Whether location updates are locked while the message shows. In these rows this is the
        // reverse of logging out: the expired token logs out of Facebook without a lock, and the
        // other two lock without logging out.
        bool locks;
        bool logs_out;
    };
    const std::vector<ending_case> cases = {
        {"token expired", [](auto& c) { c.facebook_token_expired(); }, text("KEY_FACEBOOK_TOKEN_EXPIRED"), false,
         true},
        {"session expired, not silent", [](auto& c) { c.session_expired(false); }, text("KEY_FORCE_RELOGIN"), true,
         false},
        {"critical error", [](auto& c) { c.critical_server_error("database on fire"); },
         "Something went horribly wrong", true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A round ends with the player gone and the login screen up, so the next one must log in
        // and start the game again before it has anything to tear down.
        if (!velmora2::game_started()) {  // the previous case ended at the login screen
            queue_login_reply();
            velmora2::start_game();
            run_network();
        }
        ASSERT_TRUE(velmora2::Player_IsCreated());
        // The count runs on across the rounds, so it is compared with its value from just before
        // the failure.
        const auto logouts = engine::facebook().logout_count();
        [[maybe_unused]] auto busy = ui::event_view::show();  // the reset force-closes it
        c.raise(callbacks_);
        auto view = top_modal();
        ASSERT_NE(view, nullptr);
        EXPECT_NE(screen_of(*view).find(c.must_show), std::string::npos) << screen_of(*view);
        EXPECT_EQ(engine::locations().lock_count(), base_locks + (c.locks ? 1 : 0));
        // Closing the message is what sets off the login screen and the reset; up to here the game
        // is still whole.
        view->finalize();
        EXPECT_NE(velmora2::current_login_screen(), nullptr) << "the login screen is the root view";
        EXPECT_EQ(engine::facebook().logout_count(), logouts + (c.logs_out ? 1 : 0));
        EXPECT_FALSE(velmora2::Player_IsCreated());
        EXPECT_FALSE(velmora2::game_set_up());
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_FALSE(ui::core::view_controller().has_modal_views());
        EXPECT_EQ(engine::locations().lock_count(), base_locks) << "released though the reset closed it";
        // The last step is read below, and back() on an empty list is undefined, so the test has
        // to stop here if no step was noted.
        ASSERT_FALSE(velmora_test::full_reset_steps().empty());
        // The records must go last, since an earlier step that reached for one after that would
        // build it afresh and leave it behind.
        EXPECT_EQ(velmora_test::full_reset_steps().back(), "records");
    }
}

TEST_F(client_callbacks_test, a_silent_session_renewal_shows_only_the_busy_overlay) {
    const auto logins = login_requests();
    callbacks_.session_expired(true);
    ASSERT_EQ(ui::core::view_controller().modal_views().size(), 1u);
    EXPECT_EQ(top_modal()->get_type(), "ui.event_view") << "only the busy overlay";
    EXPECT_EQ(ui::event_view::count(), 1u);
    // Queued only after the overlay was checked, so the renewal is seen while it is still open and
    // then finishes in the network run.
    queue_login_reply();
    run_network();
    // Exactly one more login request than before: the renewal logs in again in the background
    // without going through the login screen.
    EXPECT_EQ(login_requests(), logins + 1);
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_TRUE(velmora2::game_set_up()) << "nothing of the game is rebuilt";
}

TEST_F(client_callbacks_test, the_refused_user_stays_on_a_message_that_back_cannot_close) {
    callbacks_.user_not_allowed();
    auto view = std::dynamic_pointer_cast<ui::error>(top_modal());
    ASSERT_NE(view, nullptr);
    // The view refuses closing, so Back is pressed twice below to show that repeated presses do
    // not get past it either.
    EXPECT_FALSE(view->closable());
    EXPECT_NE(screen_of(*view).find(text("KEY_LOGIN_ERROR_USER_NOT_ALLOWED")), std::string::npos);
    EXPECT_TRUE(heard("ui/UI_Error.wav"));
    engine::views().back();
    engine::views().back();
    EXPECT_EQ(top_modal(), view) << "Back does nothing";
    EXPECT_TRUE(view->valid());
}

TEST_F(client_callbacks_test, an_optional_update_never_replaces_a_waiting_forced_one) {
    behind_a_blocker([this] {
        // The two notices come in separate calls, the forced one first, so the later optional one
        // meets a forced one already waiting.
        callbacks_.notifications_received({forced_update()});
        callbacks_.notifications_received({optional_update()});
    });
    auto notice = std::dynamic_pointer_cast<ui::game_update>(top_modal());
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(screen_of(*notice).find("You must update"), std::string::npos) << screen_of(*notice);
    notice->finalize();
    tick(1.0 / 60, 5);
    // The optional notice is dropped for good and not merely delayed: closing the forced one
    // brings up nothing else.
    EXPECT_FALSE(ui::core::view_controller().has_modal_views()) << "no game event after a forced notice";
}

TEST_F(client_callbacks_test, a_forced_update_replaces_a_waiting_optional_one) {
    // Here both come in one call with the optional one first, so the forced one has to take its
    // place within the same batch.
    behind_a_blocker([this] { callbacks_.notifications_received({optional_update(), forced_update()}); });
    auto notice = std::dynamic_pointer_cast<ui::game_update>(top_modal());
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(screen_of(*notice).find("You must update"), std::string::npos);
    EXPECT_EQ(screen_of(*notice).find("You may update"), std::string::npos);
}

TEST_F(client_callbacks_test, news_counts_every_item_and_shows_the_first) {
    auto panel = velmora2::window_frame().status_panel;
    ASSERT_NE(panel, nullptr);
    // The panel may already count pending items, so the checks below look at the change from this
    // value.
    const int before = panel->ui.new_pending_items;
    callbacks_.show_latest_news({{"First", "one", "", ""}, {"Second", "two", "", ""}, {"Third", "three", "", ""}});
    // The count rises by the whole batch at once, before a modal has been shown.
    EXPECT_EQ(panel->ui.new_pending_items, before + 3);
    tick(1.0 / 60, 5);
    ASSERT_EQ(ui::core::view_controller().modal_views().size(), 1u) << "one news modal";
    auto modal = top_modal();
    EXPECT_EQ(modal->get_type(), "ui.news_modal");
    EXPECT_NE(screen_of(*modal).find("First"), std::string::npos);
    modal->finalize();
    // Closing the modal counts one item as read: three came in and one was shown, which leaves two
    // pending.
    EXPECT_EQ(panel->ui.new_pending_items, before + 2);
    EXPECT_TRUE(velmora2::archives::news().marked(1));
    tick(1.0 / 60, 5);
    // The second and third items stay in the archive and the counter; they do not open modals of
    // their own.
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
}

// The archive's item shown is the one marked read when its modal closes, even after newer news
// have come in before it and moved it down the archive.
TEST_F(client_callbacks_test, news_closed_after_newer_news_came_in_marks_the_item_shown) {
    auto& archive = velmora2::archives::news();
    archive.take_latest({{"First", "one", "", ""}});
    // Hands over the archive's own item, read from position 1, where the newest one stands.
    callbacks_.show_latest_news({*archive.get(1)});
    tick(1.0 / 60, 5);
    auto modal = top_modal();
    ASSERT_NE(modal, nullptr);
    ASSERT_NE(screen_of(*modal).find("First"), std::string::npos);
    // Newer news goes in at position 1 and pushes "First" to 2 while its modal is still open. A
    // modal that remembered only the position would now mark the wrong item.
    archive.take_latest({{"Newer", "two", "", ""}});
    ASSERT_EQ(archive.get(2)->title, "First");
    modal->finalize();
    EXPECT_TRUE(archive.marked(2)) << "the item shown";
    EXPECT_FALSE(archive.marked(1)) << "the newer one stays unread";
}

TEST_F(client_callbacks_test, the_activity_report_collects_the_deals_and_adds_the_points_when_it_closes) {
    // Read before the report arrives, so the check further down measures only the 40 points it
    // brings.
    const auto rp = velmora2::Player_GetInstance()->getRespectPoints();
    callbacks_.show_activity_log({velmora2::passive_deal{.id = 11, .dealer = {}, .deal = {}}, velmora2::passive_deal{.id = 12, .dealer = {}, .deal = {}}}, 40, 3);
    tick(1.0 / 60, 5);
    auto report = top_modal();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->get_type(), "ui.activity_log_view");
    // Queued before the report closes, because its close steps send the request that collects the
    // deals.
    server->reply(std::string(p::collect_passive_deals_path),
                  {velmora2::xml_node::leaf(std::string(p::server_time), start_time)});
    // A new report with no deals closes the open one through its close steps.
    callbacks_.show_activity_log({}, 0, 0);
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
    // The points are there as soon as the report has closed, before the network has run, so they
    // do not depend on the server's answer.
    EXPECT_EQ(velmora2::Player_GetInstance()->getRespectPoints(), rp + 40);
    run_network();
    // The last request on the server is the collecting one, which shows that closing the report
    // sent it although no button was pressed.
    EXPECT_EQ(server->paths().back(), p::collect_passive_deals_path);
    tick(1.0 / 60, 5);
    EXPECT_FALSE(ui::core::view_controller().has_modal_views()) << "nothing new shows";
}

}  // namespace
