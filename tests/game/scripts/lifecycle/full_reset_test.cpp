/*
 * Runs `full_reset()` on a logged-in game and checks both what is gone afterwards and that a new
 * game can start on what remains. The reset works through a fixed list of steps, and much of the
 * set-up here puts work into the middle of it: modal boxes whose handlers open another box, send a
 * request, leave a chat room or ask for a second reset. The modals close before the chat, the
 * queues and the network, so whatever their handlers start is still handled by a later step.
 * Several tests then queue a login reply, call `start_game()` and run the network, in that order,
 * to see that nothing of the old game leaks into the new one.
 */
#include "game/scripts/lifecycle/full_reset.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lifecycle/device_handlers.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/player.hpp"
#include "native/core/shops.hpp"
#include "native/core/world.hpp"
#include "native/network/account.hpp"
#include "native/network/network.hpp"
#include "engine/core/file_store.hpp"
#include "game/scripts/social/xmpp_ext/xep_0045.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/records.hpp"

namespace {

class full_reset_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);
        start_logged_in();
        ASSERT_TRUE(velmora2::game_set_up());
    }

    // A message box with a hand-made `finished` handler that runs `then` after closing it, even
    // when the reset closes it: the game's own dialogs run nothing after the reset's dismissal,
    // so only such a handler can open more while the reset closes the modals.
    static void show_box(std::string text, std::function<void()> then = {}) {
        auto box = ui::information_view::create(std::move(text), {ui::information_view::BUTTON_OK});
        ui::core::view_delegate d;
        d.finished = [then = std::move(then)](ui::core::view& v) {
            // Closes the box before `then` runs, so a box that `then` opens comes after this one
            // has left the controller.
            ui::core::view_controller().close_modal_view(v);
            if (then) then();
        };
        ui::core::delegate_builder(std::move(d)).build(box);
        ui::core::view_controller().show_modal_view(box);
    }

    static std::size_t ambient_heard() {
        std::size_t n = 0;
        // `rfind` with position 0 tests the prefix alone, so a name with "ambient/" further in
        // does not count.
        for (const auto& s : engine::sounds().heard())
            if (s.rfind("ambient/", 0) == 0) ++n;
        return n;
    }
};

TEST_F(full_reset_test, tears_the_game_down_in_order_with_modals_that_open_more_while_closing) {
    // Declared ahead of the boxes because their handlers hold it by reference and run during the
    // reset below.
    std::vector<std::string> closed;
    // One box opens another while it closes; one sends a request while it closes; one is held
    // by nothing but the view controller and its own handler drops the last outside reference.
    show_box("first", [&] {
        closed.push_back("first");
        show_box("opened while closing", [&] { closed.push_back("opened while closing"); });
    });
    show_box("second", [&] {
        closed.push_back("second");
        velmora2::native::network::collect_passive_deals([] {});
    });
    {
        // The shared holder lets the handler own the box it belongs to. The inner scope drops the
        // local holder, which leaves the handler's copy as the test's last way to the box until
        // `holder->reset()` clears it in mid-close.
        auto holder = std::make_shared<std::shared_ptr<ui::information_view>>();
        *holder = ui::information_view::create("self-held", {ui::information_view::BUTTON_OK});
        ui::core::view_delegate d;
        d.finished = [holder, &closed](ui::core::view& v) {
            ui::core::view_controller().close_modal_view(v);
            holder->reset();  // its creator lets go while its own finalize runs
            closed.push_back("self-held");
        };
        ui::core::delegate_builder(std::move(d)).build(*holder);
        ui::core::view_controller().show_modal_view(*holder);
    }
    // The handle lives until the end of the test, so a count of 0 after the reset means the reset
    // closed the overlay, not the handle going out of scope.
    [[maybe_unused]] auto busy = ui::event_view::show();

    velmora2::openid_show_relogin();
    velmora2::full_reset();

    // The whole sequence is compared, so a step that is skipped, repeated or moved fails. "modals"
    // has to precede "queues" and "network" for the request sent by the second box to be dropped.
    const std::vector<std::string> steps = {"tutorial", "busy",   "modals", "chat",  "inbox",   "main_view", "queues",
                                            "shops",    "player", "device", "frame", "network", "records"};
    EXPECT_EQ(velmora_test::full_reset_steps(), steps);
    // Three boxes shown up front plus the one opened during the closing. A reset that walked a
    // fixed copy of the modal list would miss the fourth.
    EXPECT_EQ(closed.size(), 4u);
    EXPECT_NE(std::find(closed.begin(), closed.end(), "opened while closing"), closed.end());
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_FALSE(velmora2::Player_IsCreated());
    EXPECT_FALSE(velmora2::device_handlers_installed());
    EXPECT_FALSE(velmora2::game_set_up());
    EXPECT_EQ(velmora2::main_screen(), nullptr);
    const auto& f = velmora2::window_frame();
    EXPECT_TRUE(!f.status_panel && !f.stack && !f.window && !f.main_view);
    EXPECT_EQ(velmora2::native::network::queued_count(), 0u) << "the request sent while closing is dropped";
    EXPECT_NE(velmora2::current_login_screen(), nullptr);
    EXPECT_FALSE(velmora2::full_reset_running());
}

// Unlike the hand-made boxes, these go through `show_message`, whose handlers must stay silent
// when the reset dismisses them. The second would queue a request, so the empty queue confirms
// from the other side that it did not run.
TEST_F(full_reset_test, the_messages_it_closes_run_no_follow_up) {
    int handled = 0;
    velmora2::show_message("first", [&] { ++handled; });
    velmora2::show_message("second", [&] {
        ++handled;
        velmora2::native::network::collect_passive_deals([] {});
    });
    velmora2::full_reset();
    EXPECT_EQ(handled, 0) << "no handler after a dismissal";
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
    EXPECT_EQ(velmora2::native::network::queued_count(), 0u);
}

TEST_F(full_reset_test, stops_the_ambient_timer_so_the_next_start_plays_once) {
    // Twelve seconds at 60 frames a second, 720 ticks, after which the music has to be playing;
    // otherwise the checks for silence below would prove nothing.
    tick(1.0 / 60, 60 * 12);
    ASSERT_TRUE((engine::music().current_state() == engine::music_player::state::playing));
    velmora2::openid_show_relogin();
    velmora2::full_reset();
    EXPECT_FALSE((engine::music().current_state() == engine::music_player::state::playing));
    const auto before = ambient_heard();
    // 25 s is longer than the 21 s in which the restarted game plays one ambient sound, so a
    // surviving timer would be heard here.
    tick(1.0 / 60, 60 * 25);
    EXPECT_EQ(ambient_heard(), before) << "no ambient sound after the reset";
    EXPECT_FALSE((engine::music().current_state() == engine::music_player::state::playing));
    // A trip to the background and back would restart the music if its view handlers had outlived
    // the reset.
    engine::views().enter_background();
    engine::views().enter_foreground();
    EXPECT_FALSE((engine::music().current_state() == engine::music_player::state::playing)) << "the music handlers went too";

    // The next start builds a clean frame and plays its ambient sound once per period.
    queue_login_reply();
    velmora2::start_game();
    run_network();
    ASSERT_TRUE(velmora2::game_set_up());
    ASSERT_NE(velmora2::main_screen(), nullptr);
    const auto& f = velmora2::window_frame();
    EXPECT_TRUE(f.status_panel && f.stack && f.window && f.main_view);
    EXPECT_EQ(f.stack->size(), 0u) << "nothing pushed is left from the last game start";
    // Taken after the start, so a sound played by the start itself is not counted as one of the
    // timer's.
    const auto at_start = ambient_heard();
    // 21 s hold one ambient sound from a single timer. A second timer left from the old game would
    // raise the count by two.
    tick(1.0 / 60, 60 * 21);
    EXPECT_EQ(ambient_heard(), at_start + 1) << "one timer: one sound per period";
    EXPECT_TRUE(velmora2::device_handlers_installed());
}

TEST_F(full_reset_test, no_handler_of_the_market_signals_survives_into_the_next_game) {
    // Handlers attached by id: nothing of theirs would ever disconnect them.
    int market_updates = 0, network_changes = 0;
    // The proxies are kept across the reset, so the same two signals can be asked about their
    // handlers before it, after it and in the next game.
    const auto updated = velmora2::Shops().getUpdatedSignalProxy();
    const auto changed = velmora2::ShopsNetwork().getChangedSignalProxy();
    const auto updated_id = updated.connect([&] { ++market_updates; });
    const auto changed_id = changed.connect([&] { ++network_changes; });
    ASSERT_TRUE(updated.connected(updated_id));
    ASSERT_TRUE(changed.connected(changed_id));

    velmora2::openid_show_relogin();
    velmora2::full_reset();
    EXPECT_FALSE(updated.connected(updated_id));
    EXPECT_FALSE(changed.connected(changed_id));
    EXPECT_EQ(updated.size(), 0u);
    EXPECT_EQ(changed.size(), 0u);

    // The next game attaches its own, and only they hear the market.
    queue_login_reply();
    velmora2::start_game();
    run_network();
    ASSERT_TRUE(velmora2::game_set_up());
    // A market change in the new game: the old counters must stay at 0 even though the signal has
    // listeners again.
    velmora2::Shops().replace({});
    EXPECT_EQ(market_updates, 0);
    EXPECT_EQ(network_changes, 0);
    EXPECT_GT(updated.size(), 0u) << "the new main screen listens again";
}

TEST_F(full_reset_test, a_reset_asked_for_while_one_runs_does_nothing_more) {
    int resets_inside = 0;
    show_box("closing resets again", [&] {
        ++resets_inside;
        // Called from within the "modals" step of the outer reset, so it has to return at once and
        // leave the remaining steps to the outer call.
        velmora2::full_reset();
    });
    velmora2::openid_show_relogin();
    velmora2::full_reset();
    EXPECT_EQ(resets_inside, 1);
    const auto steps = velmora_test::full_reset_steps();
    EXPECT_EQ(steps.back(), "records");
    // A nested reset that ran its own steps would put "chat" into the list twice.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "chat"), 1);
}

TEST_F(full_reset_test, a_chat_screen_closed_by_the_reset_still_sends_then_the_chat_closes) {
    auto& chat = velmora_test::chat_logged_in();
    // Held for comparison with the connection that the next login opens.
    auto keep = engine::chat().latest();
    const std::string room = "global@muc.chat.velmora";
    // A modal that leaves the room when it closes, as the global chat tab does.
    show_box("room", [room] { social::jabber().muc()->leave(room); });
    // One unread message gives the inbox something to store: the count goes to 0 with the reset
    // and comes back as 1 after the next login.
    chat.receive(velmora_test::private_message(41, "unread"));
    ASSERT_EQ(velmora2::inbox::new_conversations(), 1);
    velmora2::openid_show_relogin();
    velmora2::full_reset();
    ASSERT_FALSE(chat.sent().empty());
    // The room's leave is the last thing sent, which shows that the modals close while the chat
    // can still send. `p1` is the player's name within the room.
    EXPECT_EQ(chat.sent().back().content.attribute_or_empty("type"), "unavailable");
    EXPECT_EQ(chat.sent().back().content.attribute_or_empty("to"), room + "/p1");
    EXPECT_EQ(chat.state(), engine::chat_state::closed);
    EXPECT_FALSE(social::jabber().listener());
    EXPECT_FALSE(velmora2::inbox::initialised());
    EXPECT_EQ(velmora2::inbox::new_conversations(), 0);
    EXPECT_TRUE(engine::files().exists(velmora2::inbox::store_path)) << "the unread message is on disk";

    // The next login reads it back on a new connection; the extensions stay loaded.
    queue_login_reply();
    velmora2::start_game();
    run_network();
    // One connection from the first login and one from the second; the reset opens none itself.
    EXPECT_EQ(engine::chat().opened(), 2u);
    EXPECT_NE(engine::chat().latest(), keep);
    // Still three: the reset does not unload the extensions, and the second login does not load
    // them again.
    EXPECT_EQ(social::jabber().loaded_extensions().size(), 3u);
    EXPECT_EQ(velmora2::inbox::new_conversations(), 1);
}

}  // namespace
