/*
 * Runs the account settings window inside a set-up game and checks what its switches and its
 * progress reset do to the stored settings, the audio, the server traffic and the login state.
 * Most tests get the window from open(), which takes it from the side menu's slot, pushes it on
 * the stack and runs one frame. Tests that loop over cases share one game, so they pop the window
 * or log in again before the next round. Counters such as file writes, requests and logouts run on
 * through a test and are therefore compared with a value taken just before the action.
 */
#include "game/scripts/ui/settings/account_settings_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/ui/modal/confirm_window.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/records.hpp"

namespace {

namespace p = velmora2::native::protocol;

class account_settings_view_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        // A Facebook player on a device that offers it: the entry starts the game at once, and
        // a re-login with logout leaves Facebook.
        start_facebook_player();
        // The tests use the window frame and its stack directly, which needs a game that is set
        // up. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(velmora2::game_set_up());
    }

    // Opens the window the way the side menu's entry does: through its slot, onto the stack.
    std::shared_ptr<ui::account_settings_view> open() {
        const auto& slot = ui::side_menu_screens_record().account_settings;
        // These checks are EXPECT because ASSERT returns without a value and does not compile in a
        // function that returns the window. Execution therefore goes on after a failure here.
        EXPECT_TRUE(slot) << "the module fills the side menu's slot";
        auto w = std::dynamic_pointer_cast<ui::account_settings_view>(slot());
        EXPECT_NE(w, nullptr);
        velmora2::window_frame().stack->push_window(w);
        // One frame of 1/60 s passes after the push, before the caller reads or taps the window.
        engine::frames().tick(1.0 / 60);
        return w;
    }

    // Counts how often the settings path occurs in the file store's list of writes. The number
    // covers the whole list so far, so only the difference between two calls says what an action
    // wrote.
    static std::size_t settings_writes() {
        const auto& w = engine::files().writes();
        return static_cast<std::size_t>(std::count(w.begin(), w.end(), std::string(velmora2::settings_path)));
    }
    static std::string text(std::string_view key) { return engine::messages().lookup(key); }
    // Gives the first modal view that is a confirm window and skips modals of other types. It
    // returns null when there is none, so callers assert the result before they use it.
    static std::shared_ptr<ui::confirm_window> confirm_shown() {
        for (auto& m : ui::core::view_controller().modal_views())
            if (auto c = std::dynamic_pointer_cast<ui::confirm_window>(m)) return c;
        return nullptr;
    }
};

TEST_F(account_settings_view_test, the_side_menu_settings_entry_pushes_it) {
    auto panel = velmora2::window_frame().status_panel;
    ASSERT_NE(panel, nullptr);
    // This test takes the longer way on purpose of its check: the status panel shows the menu, the
    // profile bar comes from the panel, and its entry pushes the window. The order matters, as the
    // bar is asked for only after the menu is shown.
    panel->show_profile_info();
    auto bar = std::dynamic_pointer_cast<ui::profile_bar>(panel->profile_bar());
    ASSERT_NE(bar, nullptr);
    bar->show_account_settings();
    auto top = velmora2::window_frame().stack->top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->get_type(), "ui.account_settings_view");
}

TEST_F(account_settings_view_test, shows_the_title_and_the_player_id) {
    auto w = open();
    EXPECT_EQ(w->title(), text("KEY_ACCOUNT_SETTINGS_WINDOW_NAME"));
    // The player's id is passed to the lookup as the message's argument, so the expected text
    // holds the id of the player now logged in.
    EXPECT_EQ(w->ui.account_id->text(),
              engine::messages().lookup("KEY_ACCOUNT_SETTINGS_ACCOUNT_ID", velmora2::Player_GetInstance()->id()));
    EXPECT_EQ(w->ui.background->texture(), "ui/solid_background:filtered");
}

TEST_F(account_settings_view_test, each_switch_turns_its_effect_and_setting_and_writes_at_once) {
    struct switch_case {
        const char* name;
        // Returns a reference, and the lambdas say "-> auto&" for the same reason: the test must
        // tap and read the live window's own parts, not a copy of them.
        std::function<ui::account_settings_view::switch_ui&(ui::account_settings_view&)> pick;
        std::string setting, label_on, label_off, texture_on, texture_off;
        std::function<bool()> effect_on;  // the sound pool unmuted / the music playing
    };
    const std::vector<switch_case> cases = {
        {"sound", [](auto& w) -> auto& { return w.ui.sound; }, "sound_fx_enabled", "KEY_ACCOUNT_SETTINGS_SOUND_ON",
         "KEY_ACCOUNT_SETTINGS_SOUND_OFF", "ui/settings/btn_sound:filtered", "ui/settings/btn_sound_off:filtered",
         [] { return !engine::sounds().muted(); }},
        {"music", [](auto& w) -> auto& { return w.ui.music; }, "background_music_enabled",
         "KEY_ACCOUNT_SETTINGS_MUSIC_ON", "KEY_ACCOUNT_SETTINGS_MUSIC_OFF", "ui/settings/btn_music:filtered",
         "ui/settings/btn_music_off:filtered",
         [] { return engine::music().current_state() == engine::music_player::state::playing; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ambient timer queues the music track after ten seconds; the switch plays it.
        for (int i = 0; i < 60 * 11; ++i) engine::frames().tick(1.0 / 60);
        auto w = open();
        auto& s = c.pick(*w);
        EXPECT_EQ(s.label->text(), text(c.label_on)) << "no setting: on";
        EXPECT_EQ(s.button->texture(), c.texture_on);
        const auto writes = settings_writes();
        ASSERT_TRUE(tap(*s.button));
        // The fallback is the opposite of the expected value: a missing setting would read as true
        // and fail. The check after the second tap does the same with false, so both pass only
        // when the value was really stored.
        EXPECT_FALSE(velmora2::settings().get(c.setting, true).bool_or(true));
        EXPECT_EQ(s.label->text(), text(c.label_off));
        EXPECT_EQ(s.button->texture(), c.texture_off);
        EXPECT_FALSE(c.effect_on());
        // Exactly one write for each tap: one more than before after switching off, two more after
        // switching on again. A write delayed until the window closes would fail here.
        EXPECT_EQ(settings_writes(), writes + 1);
        ASSERT_TRUE(tap(*s.button));
        EXPECT_TRUE(velmora2::settings().get(c.setting, false).bool_or(false));
        EXPECT_EQ(s.label->text(), text(c.label_on));
        EXPECT_TRUE(c.effect_on());
        EXPECT_EQ(settings_writes(), writes + 2);
        // Takes this case's window off the stack, so the next case opens a new one without the old
        // one under it.
        velmora2::window_frame().stack->pop_window();
    }
}

TEST_F(account_settings_view_test, cancelling_the_reset_changes_nothing_and_sends_nothing) {
    for (bool by_back : {false, true}) {
        auto w = open();
        // Counted after the window is open, so requests made before the reset tap do not matter.
        // run_network() comes before the comparison to let a request that is still waiting reach
        // the server and be counted.
        const auto requests = server->requests().size();
        ASSERT_TRUE(tap(*w->ui.reset_progress));
        auto confirm = confirm_shown();
        ASSERT_NE(confirm, nullptr);
        if (by_back) engine::views().back();
        else ASSERT_TRUE(tap(*confirm->ui.cancel));
        run_network();
        EXPECT_EQ(server->requests().size(), requests) << by_back;
        EXPECT_FALSE(ui::core::view_controller().has_modal_views());
        EXPECT_TRUE(velmora2::Player_IsCreated());
        velmora2::window_frame().stack->pop_window();
    }
}

// The reset of the progress ends at the login screen whatever the server answered: the busy
// overlay always closes.
TEST_F(account_settings_view_test, the_progress_reset_ends_at_the_login_screen_on_every_answer) {
    struct answer_case {
        const char* name;
        // Scripts what the server says to the new-game request: a normal login reply in the first
        // case, an error with status 500 in the second.
        std::function<void(velmora2::native::scripted_server&)> answer;
    };
    const std::vector<answer_case> cases = {
        {"fresh player", [](auto& s) { s.reply(std::string(p::new_game_path), login_reply()); }},
        {"refused", [](auto& s) { s.error(std::string(p::new_game_path), 500, "no new game today"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the game from SetUp. Its reset ends at the login screen without a
        // player, so the second case has to log in again before it can open the window.
        if (!velmora2::game_set_up()) {
            queue_login_reply();
            velmora2::start_game();
            run_network();
            ASSERT_TRUE(velmora2::game_set_up());
        }
        velmora_test::chat_logged_in().receive(velmora_test::private_message(41, "still there?"));
        // One new conversation is in place before the reset, so the zero expected afterwards shows
        // that the inbox was cleared and not merely empty all along.
        ASSERT_EQ(velmora2::inbox::new_conversations(), 1);
        auto w = open();
        ASSERT_TRUE(tap(*w->ui.reset_progress));
        auto confirm = confirm_shown();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->ui.confirm->text(), text("KEY_ACCOUNT_SETTINGS_RESET_CONFIRM"));
        // The answer is scripted before the confirm tap, so it is ready when the request goes out.
        c.answer(*server);
        const auto logouts = engine::facebook().logout_count();
        ASSERT_TRUE(tap(*confirm->ui.confirm));
        // Checked between the tap and run_network(), the only moment when the request is still
        // unanswered and the overlay has to be up.
        EXPECT_EQ(ui::event_view::count(), 1u) << "busy while the server answers";
        run_network();
        // As the last path in the list, it also shows that no other request followed the new-game
        // one.
        EXPECT_EQ(server->paths().back(), p::new_game_path);
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_EQ(engine::facebook().logout_count(), logouts + 1);
        EXPECT_NE(velmora2::current_login_screen(), nullptr);
        EXPECT_EQ(velmora2::inbox::new_conversations(), 0);
        EXPECT_FALSE(velmora2::Player_IsCreated());
        // Fatal, because the next line calls back(), which is undefined on an empty list.
        ASSERT_FALSE(velmora_test::full_reset_steps().empty());
        EXPECT_EQ(velmora_test::full_reset_steps().back(), "records");
        EXPECT_TRUE(callbacks->calls.empty()) << "a refusal is no critical error";
    }
}

}  // namespace
