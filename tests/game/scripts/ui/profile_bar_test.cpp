/*
 * Exercises the side menu from its opening to its closing: which entries are locked, what the
 * player's head shows, when marks appear and what a tap leads to. A test prepares its data and
 * hooks, calls start() with a level, then open_menu(), and only then reaches the menu through
 * bar(). Effects are read from the window stack, the modal views and two shared records,
 * side_menu_frame_record() and side_menu_screens_record(), which also accept callbacks that
 * replace real screens. The lock rules and the openers run over tables of cases, the remaining
 * behaviour in single tests.
 */
#include "game/scripts/ui/profile_bar.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/sound_check_view.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/side_menu_fixture.hpp"

namespace {

using velmora_test::side_menu_fixture;

class profile_bar_test : public side_menu_fixture {
protected:
    // Valid only while the menu is open: menu() is null once it has closed, and the result is
    // dereferenced here without a check.
    ui::profile_bar& bar() { return *menu(); }
    // Names the windows in stack order. A pending_window answers with the screen it stands for, so
    // that a test can expect "ui.crew_view" without building the real one; other windows give
    // their own type.
    std::vector<std::string> pushed_kinds() const {
        std::vector<std::string> out;
        for (const auto& w : stack->stack()) {
            auto pending = std::dynamic_pointer_cast<ui::pending_window>(w);
            out.push_back(pending ? pending->screen() : std::string(w->get_type()));
        }
        return out;
    }
};

// One row of the lock table. The name becomes part of the test's name, so it must be unique in the
// suite and keep to letters, digits and underscores.
struct lock_case {
    const char* name;
    std::optional<std::string> balance_values;  // JSON object; none: the shipped data
    int level;
    bool equipment_locked;
    bool crew_locked;
};

class side_menu_locks : public profile_bar_test, public ::testing::WithParamInterface<lock_case> {};

TEST_P(side_menu_locks, entries_lock_below_their_unlock_level) {
    const auto& c = GetParam();
    // Loaded ahead of start() and open_menu(), so that the menu is built with this row's unlock
    // levels.
    if (c.balance_values) load_balance_values(*c.balance_values);
    start(c.level);
    open_menu();
    auto& b = bar();
    EXPECT_EQ(b.menu_buttons.equipment.locked, c.equipment_locked);
    EXPECT_EQ(b.menu_buttons.crew.locked, c.crew_locked);
    EXPECT_EQ(b.menu_buttons.equipment.button->texture(), c.equipment_locked ? "ui/side_menu/btn_sm_locked:filtered"
                                                                             : "ui/side_menu/btn_sm_center:filtered");
    // These four entries have no unlock level, so they are open even in the rows that start at
    // level 1.
    for (const auto* e : {&b.menu_buttons.bank, &b.menu_buttons.leaderboards, &b.menu_buttons.news,
                          &b.menu_buttons.settings}) {
        EXPECT_FALSE(e->locked);
        EXPECT_EQ(e->required_level, 0);
    }

    // A tap on a locked crew entry shows the notice; an open one pushes the crew window and
    // closes the menu.
    EXPECT_TRUE(tap(*b.menu_buttons.crew.button));
    if (c.crew_locked) {
        EXPECT_EQ(pushed_kinds(), std::vector<std::string>{});
        ASSERT_EQ(modal_views().size(), 1u);
        EXPECT_EQ(modal_views()[0]->get_type(), ui::information_view::kind_name);
        EXPECT_NE(menu(), nullptr);
        // The notice is recorded under a name of its own, in the same list that holds the screens
        // opened by unlocked entries.
        EXPECT_EQ(ui::side_menu_frame_record().opened, std::vector<std::string>{"ui.crew_locked"});
    } else {
        EXPECT_EQ(pushed_kinds(), std::vector<std::string>{"ui.crew_view"});
        EXPECT_TRUE(modal_views().empty());
    }
}

// With an empty JSON object, equipment is open at level 2, while crew is still locked at 2 and
// open at 4. The shipped data keep crew locked at 3. A crewUnlockLevel of 3 opens it at exactly 3,
// so reaching the level is enough, and an equipmentUnlockLevel of 5 holds equipment back at 4
// while crew is already open.
INSTANTIATE_TEST_SUITE_P(
    cases, side_menu_locks,
    ::testing::Values(
        lock_case{"level_1_without_balance_values", std::string("{}"), 1, true, true},
        lock_case{"level_2_without_balance_values", std::string("{}"), 2, false, true},
        lock_case{"level_4_without_balance_values", std::string("{}"), 4, false, false},
        lock_case{"level_3_shipped_values", std::nullopt, 3, false, true},
        lock_case{"crew_at_3_by_balance_value", std::string("{\"crewUnlockLevel\": 3}"), 3, false, false},
        lock_case{"equipment_at_5_by_balance_value", std::string("{\"equipmentUnlockLevel\": 5}"), 4, true, false}),
    [](const ::testing::TestParamInfo<lock_case>& info) { return std::string(info.param.name); });

TEST_F(profile_bar_test, head_shows_the_player_and_the_rank_progress_follows_the_stats) {
    start(2, 250);  // level 2 starts at 100 rp, level 3 at 300
    open_menu();
    auto held = menu();  // kept past the close below
    auto& b = *held;
    EXPECT_EQ(b.ui.nickname->text(), "Rook");
    EXPECT_EQ(b.ui.level_badge->count(), 2);
    EXPECT_EQ(b.ui.rank_name->text(),
              velmora2::StringsDatabase().get(velmora2::LevelsDatabase().get(2)->getNameKey()));
    // Progress counts from the start of the current rank: 250 - 100 = 150 points, out of the 300 -
    // 100 = 200 between the two ranks.
    EXPECT_DOUBLE_EQ(b.ui.level_progress->value(), 150.0 / 200.0);
    EXPECT_EQ(b.ui.level_progress->text(), "150/200");
    EXPECT_DOUBLE_EQ(b.ui.root_widget->size().x, 0.8);

    auto player = velmora2::Player_GetInstance();
    // A changed copy of the state is handed back as a server state would be. With 150 points the
    // text must become 150 - 100 = 50 of 200 without the menu being opened again.
    auto state = player->state();
    state.respect_points = 150;
    player->apply_server_state(state);
    EXPECT_EQ(b.ui.level_progress->text(), "50/200");

    // Closed, the menu no longer follows the player.
    gesture->hide_profile_info(true);
    state.respect_points = 200;
    player->apply_server_state(state);
    // A menu that still listened would read "100/200" here. The pointer in held keeps the closed
    // menu alive for this look.
    EXPECT_EQ(b.ui.level_progress->text(), "50/200");
}

TEST_F(profile_bar_test, at_the_last_rank_the_progress_is_full_without_text) {
    // The number of levels serves as the last level, so the test follows the database when ranks
    // are added.
    int last = static_cast<int>(velmora2::LevelsDatabase().size());
    start(last, 100'000'000);
    open_menu();
    EXPECT_DOUBLE_EQ(bar().ui.level_progress->value(), 1.0);
    EXPECT_EQ(bar().ui.level_progress->text(), "");
}

TEST_F(profile_bar_test, marks_come_from_the_new_upgrades_test_at_the_opening_and_show_no_number) {
    std::vector<std::string> asked;
    bool fresh_items = false;
    // Stands in for the test for new items and notes the level and category of each question, so
    // the number and order of the questions can be compared as well.
    ui::side_menu_screens_record().has_new_items = [&](int level, std::string_view category) {
        asked.push_back(std::to_string(level) + " " + std::string(category));
        return category == "items" && fresh_items;
    };
    start(5);
    open_menu();
    EXPECT_EQ(bar().menu_buttons.equipment.mark, nullptr);
    // One opening asks once for each category, items first, with the player's level.
    EXPECT_EQ(asked, (std::vector<std::string>{"5 items", "5 skills"}));
    gesture->hide_profile_info(true);

    fresh_items = true;  // delivered while the menu is closed
    open_menu();
    ASSERT_NE(bar().menu_buttons.equipment.mark, nullptr);
    // The count is 1, but the number display is off, so the mark appears without a figure. Only
    // "items" was answered with true, and crew therefore stays unmarked.
    EXPECT_EQ(bar().menu_buttons.equipment.mark->count(), 1);
    EXPECT_FALSE(bar().menu_buttons.equipment.mark->number_display());
    EXPECT_EQ(bar().menu_buttons.crew.mark, nullptr);
}

// One row of the opener table: the entry to tap, the windows expected on the stack, whether the
// menu closes, and the names expected in the frame's record.
struct opener_case {
    const char* name;
    const char* entry;
    std::vector<std::string> pushed;
    bool closes;
    std::vector<std::string> opened;
};

class side_menu_openers : public profile_bar_test, public ::testing::WithParamInterface<opener_case> {};

TEST_P(side_menu_openers, full_screens_push_then_close_with_the_slide_others_leave_the_menu_open) {
    const auto& c = GetParam();
    bool fan_page = false;
    int leaderboards = 0;
    ui::side_menu_screens_record().fan_page = [&] { fan_page = true; };
    ui::side_menu_screens_record().leaderboard = [&] { ++leaderboards; };
    start(9);
    open_menu();
    auto& b = bar();
    auto button = b.ui.root_widget->find<engine::container_button>(c.entry);
    ASSERT_NE(button, nullptr);

    // The window is on the stack before the close starts.
    std::vector<std::string> order;
    // Takes the place of the frame's own closing: it notes how many windows are on the stack at
    // that moment, then closes the menu itself. "close with 1 pushed" thus proves that the push
    // came first; the other order would give 0.
    ui::side_menu_frame_record().close_menu = [&] {
        order.push_back("close with " + std::to_string(stack->size()) + " pushed");
        gesture->hide_profile_info();
    };
    EXPECT_TRUE(tap(*button));
    EXPECT_EQ(pushed_kinds(), c.pushed);
    EXPECT_EQ(ui::side_menu_frame_record().opened, c.opened);
    if (c.closes) {
        EXPECT_EQ(order, std::vector<std::string>{"close with 1 pushed"});
        EXPECT_EQ(sounds_heard("ui/SFX_Menu_Close.wav"), 1);
        // Without the true argument, hide_profile_info() lets the menu slide out, so time has to
        // pass before menu() becomes null.
        tick(dt, 5);
        EXPECT_EQ(menu(), nullptr);
    } else {
        EXPECT_TRUE(order.empty());
        // The same time passes as in the closing case, so a menu still present here is not just
        // one in the middle of its slide.
        tick(dt, 5);
        EXPECT_NE(menu(), nullptr);
        EXPECT_EQ(sounds_heard("ui/SFX_Menu_Close.wav"), 0);
    }
    EXPECT_EQ(fan_page, std::string(c.entry) == "news");
    EXPECT_EQ(leaderboards, std::string(c.entry) == "leaderboards" ? 1 : 0);
}

// The last two rows push no window but still leave a name in the record, and the menu stays open
// behind them.
INSTANTIATE_TEST_SUITE_P(
    cases, side_menu_openers,
    ::testing::Values(
        opener_case{"equipment", "equipment", {"ui.equipment_view"}, true, {"ui.equipment_view"}},
        opener_case{"crew", "crew", {"ui.crew_view"}, true, {"ui.crew_view"}},
        opener_case{"bank", "bank", {"ui.store_view"}, true, {"ui.store_view"}},
        opener_case{"settings", "settings", {"ui.account_settings_view"}, true, {"ui.account_settings_view"}},
        opener_case{"leaderboards", "leaderboards", {}, false, {"ui.top_hustlers"}},
        opener_case{"news", "news", {}, false, {"velmora2.shared.show_fb_page"}}),
    [](const ::testing::TestParamInfo<opener_case>& info) { return std::string(info.param.name); });

TEST_F(profile_bar_test, a_locked_equipment_entry_does_nothing_and_screens_plugged_in_replace_the_stand_ins) {
    int built = 0;
    // With a builder plugged in, the crew entry pushes the window it returns instead of a
    // pending_window; the counter shows that it was asked once.
    ui::side_menu_screens_record().crew = [&] {
        ++built;
        return ui::core::view::builder<velmora_test::test_main_window>().build();
    };
    start(1);
    open_menu();
    // The tap is accepted but has no effect. Unlike the locked crew entry, locked equipment shows
    // no notice.
    EXPECT_TRUE(tap(*bar().menu_buttons.equipment.button));
    EXPECT_TRUE(stack->stack().empty());
    EXPECT_TRUE(modal_views().empty());
    EXPECT_NE(menu(), nullptr);
    gesture->hide_profile_info(true);

    // The level is raised while the menu is closed, and the next opening must show crew unlocked
    // at 4.
    velmora2::Player_GetInstance()->apply_server_state([] {
        auto s = velmora2::Player_GetInstance()->state();
        s.level = 4;
        return s;
    }());
    open_menu();
    EXPECT_TRUE(tap(*bar().menu_buttons.crew.button));
    EXPECT_EQ(built, 1);
    ASSERT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->top()->get_type(), velmora_test::test_main_window::kind_name);
}

TEST_F(profile_bar_test, the_sound_check_opener_pushes_it_and_closes_the_menu) {
    start(1);
    open_menu();
    bar().show_sound_check();
    ASSERT_EQ(stack->size(), 1u);
    EXPECT_EQ(stack->top()->get_type(), ui::sound_check_view::kind_name);
    tick(dt, 5);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(window->is_open());
}

}  // namespace
