// The runners list: which slots it lists for each crew level and player level, what each row
// shows, rows that follow the runner and the clock, the scroll-in, Hire, and the ways it closes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/crew_locked.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/placeholder_screens.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"

namespace {

using ui::couriers;
using row = ui::widgets::courier_widget_wrapper;
using velmora2::CourierStatePurchasing;
using velmora2::CourierStateSelling;

// Cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

class couriers_test : public velmora_test::status_panel_fixture {
protected:
    // No player is set here: each test logs in its own, built by with_runners, before it opens the
    // list.
    void SetUp() override {
        status_panel_fixture::SetUp();
        util::require(velmora2::couriers_module);
    }

    // A player of `level` with COURIERS level `crew` and `runners` free runners (tags 1..n).
    static velmora2::player_state with_runners(int level, int crew, int runners) {
        auto s = player(level);
        s.skill_levels[1] = crew;
        // Drops the runners that player() may have set up, so that exactly the asked number is
        // left. Each one gets the same number as id and tag.
        s.couriers.clear();
        for (int i = 0; i < runners; ++i) s.couriers.push_back({i + 1, velmora2::CourierStateNotOccupied, 0, i + 1});
        return s;
    }

    // Runs no update, so a test sees the list as it was built and counts the updates from there
    // itself.
    std::shared_ptr<couriers> open() {
        list = couriers::show();
        return list;
    }

    std::vector<row::state_code> states() const {
        std::vector<row::state_code> out;
        for (const auto& r : list->courier_wrappers) out.push_back(r->state);
        return out;
    }

    // Keeps the closed list alive, so that valid() can be checked after it has gone from the
    // screen.
    std::shared_ptr<couriers> list;
};

struct slots_case {
    // Becomes the last part of the gtest name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    int level, crew, runners;
    std::vector<row::state_code> states;
    // One entry for each row, in step with states: the test reads it at the same index, so both
    // lists need the same length.
    std::vector<bool> ribbons;
};

class couriers_slots : public couriers_test, public ::testing::WithParamInterface<slots_case> {};

TEST_P(couriers_slots, lists_the_hired_slots_and_the_unhired_up_to_the_first_out_of_reach) {
    const auto& c = GetParam();
    log_in_player(with_runners(c.level, c.crew, c.runners));
    open();
    // An ASSERT, because the loop below indexes the rows by the expected count and would run past
    // a shorter list.
    ASSERT_EQ(states(), c.states);
    for (std::size_t i = 0; i < c.states.size(); ++i) {
        const auto& r = *list->courier_wrappers[i];
        EXPECT_EQ(r.index, static_cast<int>(i) + 1);
        const int tag = static_cast<int>(i) + 1;
        // Row i shows the runner with tag i whether hired or not, so an unhired slot already has
        // the face and name of the one it would bring.
        EXPECT_EQ(r.ui.avatar->texture(), velmora2::couriers().avatar(tag));
        EXPECT_EQ(r.ui.name->text(), velmora2::couriers().name(tag));
        EXPECT_EQ(r.ui.avatar->effect(), r.state == row::STATE_LOCKED ? "grayscale" : "");
        EXPECT_EQ(r.ui.ribbon->hidden(), !c.ribbons[i]) << "row " << tag;
        // A row listens for changes of a hired runner's state; a locked slot has no runner to
        // follow.
        EXPECT_EQ(static_cast<bool>(r.courier_state_conn_id.active()), r.state != row::STATE_LOCKED);
    }
}

constexpr auto A = row::STATE_AVAILABLE;
// Covers both a slot that can be hired and one still out of reach. The ribbon tells them apart: it
// shows on the first kind alone.
constexpr auto L = row::STATE_LOCKED;

// The rows are the hired runners, the slots that the player level allows to hire, and one more to
// aim at. At level 5 with 2 runners that is 2 + 2 + 1 = 5. With all 7 hired nothing is left to
// reach, so no locked row follows.
INSTANTIATE_TEST_SUITE_P(
    cases, couriers_slots,
    ::testing::Values(
        // Row 3 needs COURIERS level 2, which needs player level 2.
        slots_case{"two_runners_at_level_1_show_the_next_slot_to_reach", 1, 1, 2, {A, A, L}, {false, false, false}},
        // Reached: Hire with the ribbon, and row 4 (level 3, player level 4) follows to reach.
        slots_case{"a_reached_slot_offers_hire_and_the_next_follows", 2, 1, 2, {A, A, L, L}, {false, false, true, false}},
        slots_case{"two_hireable_slots_then_one_to_reach", 5, 1, 2, {A, A, L, L, L}, {false, false, true, true, false}},
        // The last crew level's slot is listed too: every hired runner has its row.
        slots_case{"a_full_crew_lists_every_runner", 10, 6, 7, {A, A, A, A, A, A, A}, {false, false, false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(couriers_test, a_locked_slot_out_of_reach_names_its_level) {
    log_in_player(with_runners(1, 1, 2));
    open();
    // Index 2 is slot 3, the first one after the two hired runners.
    auto& r = *list->courier_wrappers[2];
    ASSERT_TRUE(r.ui.label);
    EXPECT_EQ(r.ui.label->text(), "Reach Level 2");
    EXPECT_FALSE(r.ui.button);
    auto& free = *list->courier_wrappers[0];
    EXPECT_EQ(free.ui.label->text(), "Available");
    // A free runner has nothing to boost or collect, so its row has a label and no button.
    EXPECT_FALSE(free.ui.button);
}

TEST_F(couriers_test, a_reached_slot_shows_the_ribbon_over_its_lower_left_corner_after_the_first_update) {
    log_in_player(with_runners(2, 1, 2));
    open();
    // The ribbon takes its place in an update, so its rectangle is read after one.
    frames(1);
    auto& r = *list->courier_wrappers[2];
    ASSERT_TRUE(r.ui.button);
    EXPECT_FALSE(r.ui.ribbon->hidden());
    const auto rr = r.widget->screen_rect();
    const auto rb = r.ui.ribbon->screen_rect();
    // The ribbon is 0.7 of the row's height and shares its left and bottom edges. Both rectangles
    // are in screen coordinates, so they can be compared directly.
    EXPECT_NEAR(rb.size.y, 0.7 * rr.size.y, 1e-9);
    EXPECT_NEAR(rb.origin.x, rr.origin.x, 1e-9);
    EXPECT_NEAR(rb.origin.y + rb.size.y, rr.origin.y + rr.size.y, 1e-9);
    EXPECT_EQ(r.ui.ribbon_text->text(), "New!");
    EXPECT_EQ(r.ui.ribbon_text->rotation(), -45);
}

TEST_F(couriers_test, the_list_shows_its_frame_and_title) {
    log_in_player(with_runners(1, 1, 2));
    open();
    EXPECT_EQ(list->ui.title->text(), "Runners");
    EXPECT_EQ(list->ui.frame->texture(), "ui/modal_wide_window:filtered");
    EXPECT_EQ(list->ui.character->texture(), "ui/characters/ch_runner_modal_1:filtered");
    EXPECT_EQ(list->ui.close->click_sound(), "ui/UI_Back.wav");
    EXPECT_EQ(list->ui.scroll->scroll_bar_texture(), "ui/scroll:filtered");
    // The frame's height follows the rows up to a limit of 0.5; the tolerance allows for rounding.
    EXPECT_LE(list->ui.frame->size().y, 0.5 + 1e-9);
    EXPECT_FALSE(list->animation) << "three rows fit: the list opens still";
}

TEST_F(couriers_test, many_rows_open_scrolled_to_the_end_and_roll_back_from_the_third_update) {
    log_in_player(with_runners(10, 6, 7));
    open();
    ASSERT_TRUE(list->animation);
    EXPECT_NEAR(list->ui.frame->size().y, 0.5, 1e-9);
    // The scroll distance to the end, which is where a long list starts. It has to be above zero,
    // or the position checks below would show nothing.
    const double end = list->ui.scroll->overflow().y;
    ASSERT_GT(end, 0);
    EXPECT_EQ(list->ui.scroll->scroll_position().y, end);
    // Scrolling by hand is off during the roll and comes back when it ends.
    EXPECT_FALSE(list->ui.scroll->scroll_enabled());
    // The time grows with the number of rows: 0.15 * 7 / 8 = 0.13125 for these seven.
    EXPECT_DOUBLE_EQ(list->animation->time(), 0.15 * 7 / 8);
    frames(2);
    EXPECT_EQ(list->ui.scroll->scroll_position().y, end) << "still for two updates";
    frames(1);
    // Strictly between both ends: the third update moves the list part of the way and does not
    // jump. The fourth brings it to exactly 0 and drops the animation.
    EXPECT_LT(list->ui.scroll->scroll_position().y, end);
    EXPECT_GT(list->ui.scroll->scroll_position().y, 0);
    frames(1);
    EXPECT_EQ(list->ui.scroll->scroll_position().y, 0);
    EXPECT_TRUE(list->ui.scroll->scroll_enabled());
    EXPECT_FALSE(list->animation);
}

TEST_F(couriers_test, close_and_back_finalize_the_list_and_its_rows_stop_listening) {
    for (bool by_back : {false, true}) {
        log_in_player(with_runners(1, 1, 2));
        open();
        // A copy of the pointer keeps the row alive after the list has closed, so its connection
        // can still be examined.
        auto first = list->courier_wrappers[0];
        if (by_back) engine::views().back();
        else ASSERT_TRUE(tap(*list->ui.close));
        EXPECT_FALSE(list->valid());
        EXPECT_FALSE(has_modal_views());
        // A row still connected after closing would go on reacting to its runner with no list on
        // screen.
        EXPECT_FALSE(first->courier_state_conn_id.active());
    }
}

TEST_F(couriers_test, hire_closes_the_list_and_pushes_the_crew_screen_unless_it_is_on_top) {
    log_in_player(with_runners(ui::crew_unlock_level(), 1, 2));
    auto& stack = velmora2::window_frame().stack;
    // The same count twice: the first Hire pushes the crew screen, and the second finds it on top
    // and must not push another.
    for (std::size_t expected : {1u, 1u}) {
        open();
        ASSERT_TRUE(tap(*list->courier_wrappers[2]->ui.button));
        EXPECT_FALSE(list->valid());
        EXPECT_FALSE(has_modal_views());
        ASSERT_EQ(stack->size(), expected);
        EXPECT_EQ(stack->top()->tag(), "ui.crew_view");
    }
}

// Below the crew's unlock level the runners list's Hire leads where the footer's crew button
// does: to the crew locked notice, not to the crew screen.
TEST_F(couriers_test, hire_below_the_crew_unlock_level_shows_the_crew_locked_notice) {
    // Guards the loop below, which starts at 2 and would pass without a single round if the crew
    // were unlocked by then.
    ASSERT_GT(ui::crew_unlock_level(), 2);
    // Starts at level 2 because slot 3 can't be hired below it and would have no button to tap.
    for (int level = 2; level < ui::crew_unlock_level(); ++level) {
        SCOPED_TRACE(level);
        log_in_player(with_runners(level, 1, 2));
        open();
        ASSERT_GE(list->courier_wrappers.size(), 3u);
        ASSERT_TRUE(list->courier_wrappers[2]->ui.button) << "slot 3 offers Hire at this level";
        ASSERT_TRUE(tap(*list->courier_wrappers[2]->ui.button));
        EXPECT_FALSE(list->valid());
        auto views = modal_views();
        ASSERT_EQ(views.size(), 1u);
        auto locked = std::dynamic_pointer_cast<ui::crew_locked>(views.back());
        ASSERT_TRUE(locked);
        // The notice is a modal view, so the window stack must stay empty: no crew screen may have
        // been pushed behind it.
        EXPECT_EQ(velmora2::window_frame().stack->size(), 0u);
        locked->back();
        EXPECT_FALSE(has_modal_views());
    }
}

}  // namespace
