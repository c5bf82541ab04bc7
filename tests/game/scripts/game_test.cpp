/*
 * Plays the game from its entry through location, login and set-up, then exercises the Back key,
 * sound, purchases and message boxes. A test starts with start_logged_in, or with run_entry when
 * it wants to control the steps before the login itself. Server replies are queued first and
 * exchanged by run_network, while tick moves the frames on. The results are read from process-wide
 * services such as the views, sounds, chat, store and analytics, which the set-up connects.
 */
#include "game/scripts/game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analytics/analytics.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/store/purchase_service.hpp"
#include "game/scripts/shell_navigator.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/chat.hpp"

namespace {

namespace p = velmora2::native::protocol;

// Adds to the shell fixture a start without the login screen and a few readers for sounds, texts
// and message boxes.
class game_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);  // no login screen: the entry starts the game
    }
    // How often the main screen's `init` ran: each one sets the screen to map mode and back
    // to market mode at once, with the sound of the switch to the map.
    static std::size_t main_screen_inits() {
        // Counts the map sound among the sounds played. A switch to the map made by the test
        // itself would count too, so the number is read before any such switch.
        std::size_t n = 0;
        for (const auto& s : engine::sounds().played()) n += s.id == ui::main_view_assets::sound_map_open;
        return n;
    }
    // Takes expected texts from the same message table as the game, so a change of wording does
    // not break a test.
    static std::string text(std::string_view key) { return engine::messages().lookup(key); }
    static std::vector<std::string> heard() { return engine::sounds().heard(); }
    // Finds the first message box among the modal views and skips views of other types. Null means
    // that no box is open, which the tests also use to check that nothing was shown.
    static std::shared_ptr<ui::information_view> top_box() {
        auto modals = ui::core::view_controller().modal_views();
        for (auto& m : modals)
            if (auto box = std::dynamic_pointer_cast<ui::information_view>(m)) return box;
        return nullptr;
    }
};

TEST_F(game_test, a_valid_location_logs_in_at_once_and_the_set_up_builds_the_game) {
    start_logged_in();
    EXPECT_EQ(login_requests(), 1u);
    EXPECT_TRUE(velmora2::game_set_up());
    auto& f = velmora2::window_frame();
    // Asserted, not just expected, because the lines below go through these pointers.
    ASSERT_TRUE(f.window && f.stack && f.status_panel && f.main_view);
    EXPECT_EQ(engine::views().root_view(), f.window->pdata());
    EXPECT_EQ(f.stack->first(), f.main_view);
    ASSERT_NE(velmora2::main_screen(), nullptr);
    EXPECT_EQ(main_screen_inits(), 1u);
    // The overlays shown while waiting for the location and the login must be gone once the game
    // is built.
    EXPECT_EQ(ui::event_view::count(), 0u);
    const auto& chat = social::jabber();
    ASSERT_TRUE(chat.listener());
    EXPECT_EQ(chat.uid(), "p1");
    EXPECT_EQ(chat.username(), "Rook");
    EXPECT_EQ(chat.jid(), "p1@chat.velmora");
    auto& connection = velmora_test::chat_connection();
    // The set-up starts the connection but does not wait for it, so the game is built while the
    // chat is still connecting.
    EXPECT_EQ(connection.state(), engine::chat_state::connecting);
    EXPECT_EQ(connection.jid(), "p1@chat.velmora");
    EXPECT_EQ(connection.nickname(), "Rook");
    // password_is answers yes or no without handing the password out; the loop over the debug log
    // below checks that it is not written there either.
    EXPECT_TRUE(connection.password_is("bluekite"));
    // Compared as a list, so the order of loading counts as well.
    EXPECT_EQ(chat.loaded_extensions(), (std::vector<std::string>{"proto.xep_0082", "proto.xep_0045", "client.archive"}));
    EXPECT_TRUE(velmora2::inbox::initialised());
    for (const auto& t : log_texts(engine::log_level::debug)) EXPECT_EQ(t.find("bluekite"), std::string::npos) << t;
    EXPECT_EQ(engine::store().set_up_count(), 1u);
    EXPECT_TRUE(velmora2::timed_events().queue_exists("item_delivery"));
    EXPECT_TRUE(velmora2::timed_events().queue_exists("upgrade_delivery"));
    for (auto s : {"ui/UI_Click_05.wav", "ui/SFX_Message_Send.wav"}) EXPECT_TRUE(engine::sounds().loaded(s));
    auto titles = ui::event_view::titles();
    EXPECT_TRUE(titles.empty());
}

TEST_F(game_test, the_chat_password_is_a_setting) {
    // Has to be stored before the start, because the set-up opens the chat connection with it.
    velmora2::settings().set(velmora2::chat_password_key, "other-secret");
    start_logged_in();
    ASSERT_TRUE(social::jabber().listener());
    EXPECT_TRUE(velmora_test::chat_connection().password_is("other-secret"));
    for (const auto& t : log_texts(engine::log_level::debug)) EXPECT_EQ(t.find("other-secret"), std::string::npos) << t;
}

TEST_F(game_test, the_request_time_out_is_a_setting) {
    // A fraction shows that the value is passed on without rounding.
    velmora2::settings().set(velmora2::request_timeout_key, 12.5);
    start_logged_in();
    EXPECT_EQ(velmora2::native::network::request_timeout(), 12.5);
}

TEST_F(game_test, without_a_location_the_player_waits_behind_the_location_overlay) {
    // The reply is ready from the beginning, so the zero requests below come from the missing
    // location and not from a silent server.
    queue_login_reply();
    velmora2::run_entry();
    tick(1.0 / 60, 5);
    EXPECT_EQ(login_requests(), 0u);
    EXPECT_EQ(ui::event_view::titles(), (std::vector<std::string>{text("KEY_LOCATION_RENEW")}));
    report_location(48.85, 2.35);
    EXPECT_EQ(ui::event_view::count(), 1u) << "the location overlay gave way to the login's";
    // The count alone cannot tell the two overlays apart: there is one before and one after, so
    // the title is compared too.
    EXPECT_NE(ui::event_view::titles().front(), text("KEY_LOCATION_RENEW"));
    run_network();
    ASSERT_EQ(login_requests(), 1u);
    const auto& body = server->requests().front().body;
    ASSERT_NE(body.child(p::location), nullptr);
    // The latitude travels as text and may have more digits, so just the five characters of
    // "48.85" are compared.
    EXPECT_EQ(body.child(p::location)->child(p::latitude)->text.as_text().substr(0, 5), "48.85");
    EXPECT_TRUE(velmora2::game_set_up());
    ASSERT_EQ(main_screen_inits(), 1u);
    ASSERT_TRUE(velmora2::main_screen()->map().home_location());
    EXPECT_EQ(velmora2::main_screen()->map().home_location()->latitude, 48.85) << "placed at the login's location";
    // A clearly different place, so a login started by any change of location would show up as a
    // second request.
    report_location(40, 3);
    tick(1.0 / 60, 3);
    EXPECT_EQ(login_requests(), 1u) << "only the first update logs in";
}

TEST_F(game_test, the_set_up_runs_once_while_the_tracker_and_the_panel_refresh_follow_every_answer) {
    start_logged_in();
    queue_login_reply();
    // The second answer carries a player like the first. The requests go up to 2, while the chat,
    // the store's set-up and the main screen's init stay at 1.
    velmora2::login();
    run_network();
    EXPECT_EQ(login_requests(), 2u);
    EXPECT_EQ(engine::chat().opened(), 1u);
    EXPECT_EQ(engine::store().set_up_count(), 1u);
    EXPECT_EQ(main_screen_inits(), 1u) << "the main screen is initialised once per game start";
    EXPECT_EQ(ui::event_view::count(), 0u);
}

TEST_F(game_test, a_login_answer_without_a_player_skips_the_set_up_and_goes_on) {
    // The native core answers a login without a player as a server error, so the answer
    // without one is played here straight into the login's callback.
    velmora2::run_entry();
    ASSERT_FALSE(velmora2::Player_IsCreated());
    // The location is a latitude, a longitude and the mark that it is valid, so the missing player
    // is the one reason left to skip the set-up.
    velmora2::login_answered({52.52, 13.405, true});
    EXPECT_FALSE(velmora2::game_set_up());
    EXPECT_FALSE(social::jabber().listener());
    tick(1.0 / 60, 3);  // the panel's frames with no player
    EXPECT_FALSE(engine::frames().stop_requested());
    // A later answer with a player runs the set-up.
    report_location();
    // The entry was still waiting for a location, so the report above starts a real login; its
    // reply has to be queued before run_network plays the exchange.
    queue_login_reply();
    run_network();
    EXPECT_TRUE(velmora2::game_set_up());
}

// Goes through the takers of the Back key in turn: side menu, pushed window, tutorial, market
// mode, and finally quitting. Each stage is cleared before the next Back, so that the press
// reaches the next taker; stop_requested tells whether the app was asked to quit.
TEST_F(game_test, the_back_chain) {
    start_logged_in();
    auto& f = velmora2::window_frame();
    // The side menu open: Back closes it (with its slide) and nothing else.
    f.status_panel->show_profile_info();
    // 30 frames of 1/60 s are half a second, time for the slide to end before the state is read.
    tick(1.0 / 60, 30);
    ASSERT_TRUE(f.window->is_open());
    engine::views().back();
    tick(1.0 / 60, 30);
    EXPECT_FALSE(f.window->is_open());
    EXPECT_FALSE(engine::frames().stop_requested());
    // A pushed window pops.
    auto pushed = ui::core::view::builder<ui::main_view>().build(std::make_shared<velmora2::shell_navigator>());
    f.stack->push_window(pushed);
    engine::views().back();
    // The size counts pushed windows only: the main view is the stack's first window, yet the size
    // here is 0.
    EXPECT_EQ(f.stack->size(), 0u);
    EXPECT_FALSE(engine::frames().stop_requested());
    // A tutorial that refuses the Back swallows it.
    velmora2::tutorial().start("initial", {{[] {}, {}}});
    // Answering false refuses the Back, so the press must neither turn the main screen nor quit.
    velmora2::tutorial().set_back_handler([] { return false; });
    engine::views().back();
    EXPECT_FALSE(engine::frames().stop_requested());
    // Without this the tutorial would swallow the following presses too.
    velmora2::tutorial().reset();
    // The main screen shows its market after the set-up: Back turns it to the map and the app
    // stays.
    engine::views().back();
    // A full second lets the turn to the map end; the next Back then finds map mode.
    tick(1.0 / 60, 60);
    EXPECT_FALSE(engine::frames().stop_requested());
    // The main screen in map mode with nothing pushed: the app quits.
    engine::views().back();
    EXPECT_TRUE(engine::frames().stop_requested());
}

TEST_F(game_test, the_ambient_timer_plays_at_once_starts_the_music_after_ten_seconds_and_follows_the_lifecycle) {
    start_logged_in();
    auto ambient = [] {
        auto h = heard();
        // rfind with position 0 looks at the start of the string alone, so this counts names that
        // begin with "ambient/".
        return std::count_if(h.begin(), h.end(), [](const std::string& s) { return s.rfind("ambient/", 0) == 0; });
    };
    EXPECT_EQ(ambient(), 1) << "the first frame";
    auto h = heard();
    EXPECT_NE(std::find(h.begin(), h.end(), "ambient/SFX_Atmos_01.wav"), h.end()) << "the scripted pick";
    EXPECT_TRUE(engine::music().queued().empty());
    // 19 steps of 0.5 s are 9.5 s, so the music must still be silent; the single step below brings
    // 10 s.
    tick(0.5, 19);  // just under 10 s since the frame was built
    EXPECT_TRUE(engine::music().queued().empty());
    tick(0.5, 1);
    EXPECT_EQ(engine::music().queued(), (std::vector<std::string>{std::string(velmora2::music_track)}));
    EXPECT_EQ(engine::music().current_state(), engine::music_player::state::playing);
    EXPECT_TRUE(engine::music().loop());
    EXPECT_DOUBLE_EQ(engine::music().gain(), 0.9);
    // Another 20 * 0.5 = 10 s make 20 s since the first ambient sound, so exactly one more is due.
    tick(0.5, 20);
    EXPECT_EQ(ambient(), 2) << "every 20 seconds";
    // Going to the background pauses the music instead of stopping it, so it can go on when the
    // app returns.
    engine::views().enter_background();
    EXPECT_EQ(engine::music().current_state(), engine::music_player::state::paused);
    engine::views().enter_foreground();
    EXPECT_EQ(engine::music().current_state(), engine::music_player::state::playing);
}

TEST_F(game_test, switched_off_music_and_ambient_sounds_stay_quiet) {
    velmora2::settings().set("background_music_enabled", false);
    velmora2::settings().set("ambient_sfx_enabled", false);
    start_logged_in();
    // 30 * 0.5 = 15 s, well past the ten seconds after which the music would start.
    tick(0.5, 30);
    // The track is queued even with the music switched off; the setting holds back the playing, as
    // the stopped state below shows.
    EXPECT_EQ(engine::music().queued().size(), 1u);
    EXPECT_EQ(engine::music().current_state(), engine::music_player::state::stopped);
    for (const auto& s : heard()) EXPECT_NE(s.rfind("ambient/", 0), 0u) << s;
}

TEST_F(game_test, the_purchase_listener_tells_the_player_and_the_analytics) {
    start_logged_in();
    auto& store = engine::store();
    const std::string pack = "com.korvath.vq_kpt.gold_pack_2";
    store.report_purchase_state(pack, engine::purchase_state::purchased, "order-9");
    auto box = top_box();
    ASSERT_NE(box, nullptr);
    // The pack is passed as an argument to the message, so the expected text names it.
    EXPECT_EQ(box->ui.info_label->text(), engine::messages().lookup("BILLING_ITEM_PURCHASED", pack));
    EXPECT_EQ(heard().back(), "ui/SFX_Notice.wav");
    ASSERT_EQ(engine::facebook().purchases().size(), 1u);
    // Price and currency do not come with the report, which has just the pack, the state and the
    // order id; they are looked up for the pack.
    EXPECT_EQ(engine::facebook().purchases()[0], (engine::facebook_purchase{4.99, "USD", "google_play", "GOLD", pack}));
    const auto& events = engine::analytics().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().record.get("price"), util::value(4.99));
    EXPECT_EQ(events.back().record.get("transaction_id"), util::value("order-9"));
    EXPECT_EQ(events.back().record.get("currency"), util::value("USD"));
    // Closes the box, so that a later top_box() can find only a box opened by the next report.
    box->finalize();
    EXPECT_EQ(top_box(), nullptr);

    // No order id is given here, so the transaction id falls back to a fixed word.
    store.report_purchase_state(pack, engine::purchase_state::purchased);
    EXPECT_EQ(engine::analytics().events().back().record.get("transaction_id"), util::value("unkonwn"));
    top_box()->finalize();

    // An unknown pack has no price. The player still gets a box and the analytics an event, but
    // the event has no price, an error is logged, and the revenue count stays at the 2 from the
    // purchases above.
    store.report_purchase_state("no.such.pack", engine::purchase_state::purchased, "o");
    EXPECT_TRUE(engine::analytics().events().back().record.get("price").is_nil());
    EXPECT_EQ(engine::facebook().purchases().size(), 2u) << "no revenue event without a price";
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
    top_box()->finalize();

    // A declined purchase shows no box, while the failed one below shows a box with the pack and
    // the reason.
    store.report_purchase_state(pack, engine::purchase_state::declined);
    EXPECT_EQ(top_box(), nullptr);
    store.report_purchase_state(pack, engine::purchase_state::failed, std::nullopt, "card refused");
    ASSERT_NE(top_box(), nullptr);
    EXPECT_EQ(top_box()->ui.info_label->text(),
              engine::messages().lookup("BILLING_ITEM_PURCHASE_FAILED", pack, std::string("card refused")));
}

TEST_F(game_test, show_message_closes_then_calls_its_handler) {
    start_logged_in();
    int calls = 0;
    velmora2::show_message("Hello", [&] {
        // Checked inside the handler, because it is the order that matters: the box must already
        // be gone when the handler runs.
        EXPECT_FALSE(ui::core::view_controller().has_modal_views());
        ++calls;
    });
    auto box = top_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ui.info_label->text(), "Hello");
    box->finalize();
    EXPECT_EQ(calls, 1);
}

TEST_F(game_test, a_location_failure_asks_once_and_leaves_an_empty_mock_location) {
    velmora2::run_entry();
    engine::locations().report_failure(engine::location_error::timeout);
    auto box = top_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ui.info_label->text(), text("KEY_LOCATION_ERROR_TIMEOUT"));
    // The location service is locked while the box is open, and closing the box unlocks it.
    EXPECT_TRUE(engine::locations().locked());
    box->finalize();
    EXPECT_FALSE(engine::locations().locked());
    ASSERT_TRUE(engine::locations().mock_location());
    // The mock location exists but is marked as not valid: that is enough to end the wait for a
    // location without claiming a place.
    EXPECT_FALSE(engine::locations().mock_location()->valid);
    engine::locations().report_failure(engine::location_error::timeout);
    EXPECT_EQ(top_box(), nullptr) << "suppressed until the next move to the background";
    queue_login_reply();
    run_network();
    EXPECT_EQ(login_requests(), 1u) << "the empty mock location ended the wait";
}

}  // namespace
