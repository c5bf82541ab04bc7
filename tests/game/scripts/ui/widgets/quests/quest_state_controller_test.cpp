// The quest page: the mode a quest reads as, what a page shows of its quest (giver, story, one
// row per task of a known class), the panes by the recorded mode, and the transitions between
// modes stepped frame by frame with their timings, heights, scales and row drops.

#include "game/scripts/ui/widgets/quests/quest_state_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/scripts/lib/math.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "tests/game/scripts/ui/widgets/quests/quests_fixture.hpp"

namespace {

using page = ui::quest_state_controller;
using mode = ui::quest_mode;

class quest_state_controller_test : public velmora_test::quests_fixture {
protected:
    // Gives the player the quest first and builds the page from the held record, looked up by id,
    // not from the argument itself.
    std::shared_ptr<page> make(velmora2::quest_record q) {
        offer({q});
        return page::create(held(q.id));
    }
    // The page's look after a step: "<pane> <button> h=<height as a share of its own> s=<scale> m=<mode>".
    static std::string look(const page& p, const engine::widget& pane, const engine::button& b, double full) {
        // A pane without a requested height gives -1, which cannot be mistaken for a height folded
        // to 0.
        const double h = pane.requested_height().value_or(-1);
        char line[96];
        // Two decimals are enough to tell the steps apart and hide floating-point noise, so the
        // lines can be compared as exact text.
        std::snprintf(line, sizeof line, "%s %s h=%.2f s=%.2f m=%d", pane.hidden() ? "hidden" : "shown", b.hidden() ? "off" : "on",
                      full > 0 ? h / full : -1, b.scale().x, static_cast<int>(p.state));
        return line;
    }
    // Runs a transition to its end, one line per update.
    static std::vector<std::string> trace(page& p, const anim::tween_ptr& t, const engine::widget_ptr& pane,
                                          const std::shared_ptr<engine::button>& b, double full) {
        std::vector<std::string> out;
        // The limit of 40 steps makes a transition that does not finish fail on its list of lines
        // instead of looping for good.
        for (int i = 0; i < 40 && !t->finished(); ++i) {
            step(t);
            out.push_back(look(p, *pane, *b, full));
        }
        return out;
    }
    // Measures the height a pane would take if nothing had been requested. The request is lifted
    // for the reading and then put back, since an animation may be relying on it; a pane that had
    // none is left without one.
    static double natural_height(engine::widget& w) {
        const auto h = w.requested_height();
        w.clear_height();
        const double out = w.preferred_size().y;
        if (h) w.set_height(*h);
        return out;
    }
};

TEST_F(quest_state_controller_test, a_quest_reads_as_first_time_shown_until_activated_then_in_progress_until_completed) {
    struct row {
        bool activated, completed;
        mode m;
    };
    // The second case is completed but not activated and still reads as first time shown, so
    // activation decides before completion does.
    for (auto r : {row{false, false, mode::MODE_FIRST_TIME_SHOW}, row{false, true, mode::MODE_FIRST_TIME_SHOW},
                   row{true, false, mode::MODE_IN_PROGRESS}, row{true, true, mode::MODE_COMPLETED}}) {
        offer({quest("q", {}, r.activated, r.completed)});
        EXPECT_EQ(page::get_quest_state(held("q")), r.m) << r.activated << r.completed;
    }
}

TEST_F(quest_state_controller_test, a_page_shows_the_giver_the_story_of_its_mode_and_a_row_per_known_task) {
    // The second task has a class the page does not know. It must be skipped, so four tasks give
    // three rows.
    auto p = make(quest("q", {task(1, "SellCommoditiesTask", 2, 4), task(2, "GuardTheCornerTask", 0, 1),
                              task(3, "BringCommoditiesTask", 1, 3), task(4, "EarnCashTask", 0, 90)}));
    EXPECT_EQ(p->ui.character->texture(), ui::config().quests.characters.get_resource_id("modal", "Punk Girl"));
    EXPECT_EQ(p->ui.character_name->text(), "Roxy");
    EXPECT_EQ(p->ui.story->text(), "Bring me the stuff.");
    EXPECT_EQ(p->state, mode::MODE_IN_PROGRESS);
    ASSERT_EQ(p->task_controllers.size(), 3u);
    std::vector<std::string> rows;
    for (const auto& r : p->task_controllers) rows.push_back(r->ui.title->text());
    // The titles name the goal, not the progress: the first task stands at 2 of 4 and reads "Sell
    // 4 Pills".
    EXPECT_EQ(rows, (std::vector<std::string>{"Sell 4 Pills", "Give 3 " + std::string(ui::commodity_name(1)), "Earn 90 Cash"}));
    // In the order of the tasks, in the tasks pane.
    ASSERT_EQ(p->ui.tasks->children().size(), 3u);
    // The middle row must be the widget of the middle controller, so panes and controllers keep
    // the same order even though a task between them was skipped.
    EXPECT_EQ(p->ui.tasks->children()[1], p->task_controllers[1]->ui.root);

    // Changing the mode alone has to change the story, as the quest itself is still in progress.
    p->set_mode(mode::MODE_COMPLETED);
    EXPECT_EQ(p->ui.story->text(), "Nice work.");
    auto unknown = quest("u");
    // A character without a picture of its own falls back to the "default" one, and this must not
    // be logged as an error.
    unknown.character = "Nobody";
    auto other = make(unknown);
    EXPECT_EQ(other->ui.character->texture(), ui::config().quests.characters.get_resource_id("modal", "default"));
    EXPECT_TRUE(other->task_controllers.empty());
    expect_no_errors();
}

TEST_F(quest_state_controller_test, prepare_to_show_shows_the_recorded_mode_s_pane_then_takes_the_quest_s_mode) {
    auto p = make(quest("q", {task(1, "SellCommoditiesTask", 2, 4)}));
    // The recorded mode is set apart from the quest's own, which is in progress, so the test can
    // tell which of the two picks the pane.
    p->set_mode(mode::MODE_FIRST_TIME_SHOW);
    // The pane follows the old recorded mode and only then is the state brought up to the quest,
    // so the first call still shows the intro. The true argument also moves the giver to the start
    // of the slide.
    p->prepare_to_show(true);
    EXPECT_FALSE(p->ui.continue_pane->hidden());
    EXPECT_TRUE(p->ui.tasks->hidden());
    EXPECT_TRUE(p->ui.collect_pane->hidden());
    EXPECT_EQ(p->state, mode::MODE_IN_PROGRESS);
    EXPECT_DOUBLE_EQ(p->character_offset_y, page::CHARACTER_MAX_OFFSET_Y);
    EXPECT_DOUBLE_EQ(p->ui.character->offset().y, 0.02);
    // The state now agrees with the quest, so the same call turns to the task rows.
    p->prepare_to_show();
    EXPECT_TRUE(p->ui.continue_pane->hidden());
    EXPECT_FALSE(p->ui.tasks->hidden());

    // The giver slides from 0.02 into place in 0.2 s.
    auto slide = p->build_character_animation();
    std::vector<double> offsets;
    while (!slide->finished()) {
        step(slide);
        offsets.push_back(p->character_offset_y);
    }
    // A step is 0.05 s, as the 0.1 s moves of two steps below show, so a slide of 0.2 s takes
    // four.
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_GT(offsets[0], offsets[1]);
    EXPECT_GT(offsets[1], offsets[2]);
    EXPECT_DOUBLE_EQ(offsets[3], 0);
    EXPECT_DOUBLE_EQ(p->ui.character->offset().y, 0);
}

TEST_F(quest_state_controller_test, first_time_shown_to_first_time_shown_grows_the_intro_then_pops_continue) {
    auto p = make(quest("q", {}, false));
    // The natural height is read before the transition starts to set heights of its own, and
    // serves as the full share in the trace.
    const double h = natural_height(*p->ui.continue_pane);
    ASSERT_GT(h, 0);
    // With one mode given there is nothing to hide first: the transition goes straight to showing
    // that mode.
    auto t = p->build_state_transition_animation(mode::MODE_FIRST_TIME_SHOW);
    EXPECT_EQ(trace(*p, t, p->ui.continue_pane, p->ui.continue_button, h),
              (std::vector<std::string>{
                  "shown on h=0.00 s=1.00 m=1",  // set 1 and prepare
                  "shown off h=0.00 s=0.60 m=1",  // the button hidden and shrunk
                  "shown off h=0.50 s=0.60 m=1",  // the pane grows in 0.1 s
                  "shown on h=1.00 s=0.60 m=1",
                  "shown on h=1.00 s=0.85 m=1",  // 0.6 -> 1.1 in 0.1 s
                  "shown on h=1.00 s=1.10 m=1",
                  "shown on h=1.00 s=1.05 m=1",  // 1.1 -> 1.0 in 0.1 s
                  "shown on h=1.00 s=1.00 m=1",
                  "shown on h=1.00 s=1.00 m=1",  // the steps end
                  "shown on h=1.00 s=1.00 m=1",
              }));
    EXPECT_TRUE(p->ui.tasks->hidden());
    EXPECT_TRUE(p->ui.collect_pane->hidden());
}

TEST_F(quest_state_controller_test, an_activated_intro_ends_in_mode_1_and_continue_turns_it_to_the_task_rows) {
    auto p = make(quest("q", {task(1, "SellCommoditiesTask", 2, 4), task(2, "EarnCashTask", 0, 50)}));
    // As after the first activation: the page plays 1 -> 1 although the quest reads 2.
    p->set_mode(mode::MODE_FIRST_TIME_SHOW);
    // The quest is already activated, but the state must stay at the first mode to the end, or
    // Continue would have no intro to leave.
    auto intro = p->build_state_transition_animation(mode::MODE_FIRST_TIME_SHOW);
    // Twenty steps are well over the ten that the intro needs, so it is certainly finished.
    step(intro, 20);
    EXPECT_EQ(p->state, mode::MODE_FIRST_TIME_SHOW);
    EXPECT_FALSE(p->ui.continue_button->hidden());

    const double h = natural_height(*p->ui.continue_pane);
    // The task pane is hidden at this point, so its full height is measured here for the shares
    // taken later.
    const double full = natural_height(*p->ui.tasks);
    ASSERT_GT(full, 0);
    // With two modes given, the look of the first is folded away before the second is set and
    // shown.
    auto t = p->build_state_transition_animation(mode::MODE_FIRST_TIME_SHOW, mode::MODE_IN_PROGRESS);
    // Hide continue: 1.0 -> 1.1 -> 0.6, hidden, the pane 0.1 s down to 0.
    std::vector<std::string> hide;
    // Two steps go up to 1.1, two down to 0.6 and two fold the pane. The seventh changes nothing
    // in the look, and the new mode is set only in the step after it.
    for (int i = 0; i < 7; ++i) {
        step(t);
        hide.push_back(look(*p, *p->ui.continue_pane, *p->ui.continue_button, h));
    }
    EXPECT_EQ(hide, (std::vector<std::string>{"shown on h=1.00 s=1.05 m=1", "shown on h=1.00 s=1.10 m=1", "shown on h=1.00 s=0.85 m=1",
                                              "shown off h=1.00 s=0.60 m=1", "shown off h=0.50 s=0.60 m=1",
                                              "shown off h=0.00 s=0.60 m=1", "shown off h=0.00 s=0.60 m=1"}));
    step(t);  // set 2 and prepare
    EXPECT_TRUE(p->ui.continue_pane->hidden());
    EXPECT_FALSE(p->ui.tasks->hidden());
    EXPECT_EQ(p->state, mode::MODE_IN_PROGRESS);
    // Show tasks: the pane's height by the frame bounce over 0.2 s, the mode set at its end.
    std::vector<double> heights;
    for (int i = 0; i < 4; ++i) {
        step(t);
        heights.push_back(*p->ui.tasks->requested_height() / full);
    }
    // The curve overshoots nothing but dips from 1.0 at 0.7 to 0.98 at 0.85 before it settles.
    // Four steps of 0.05 s sample it at 0.25, 0.5, 0.75 and 1.
    const math::cspline frame_bounce({0.0, 0.4, 0.7, 0.85, 1.0}, {0.0, 0.3, 1.0, 0.98, 1.0});
    // The last sample is left out here because the end of the animation must land on the full
    // height exactly.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(heights[i], frame_bounce((i + 1) / 4.0), 1e-9) << i;
    EXPECT_DOUBLE_EQ(heights[3], 1.0);
    // The extra steps let the row drops end too, so every row must then stand at offset 0.
    step(t, 10);
    EXPECT_TRUE(t->finished());
    for (const auto& r : p->task_controllers) EXPECT_DOUBLE_EQ(r->ui.root->offset().y, 0);
}

TEST_F(quest_state_controller_test, in_progress_to_completed_folds_the_rows_away_and_brings_collect) {
    auto p = make(quest("q", {task(1, "SellCommoditiesTask", 2, 4)}));
    // Plays the showing of the rows to its end first, so that the folding below starts from a
    // settled page.
    step(p->build_state_transition_animation(mode::MODE_IN_PROGRESS), 20);
    // The completed record replaces the one with the same id after the page was built, as happens
    // when the last task is finished while the page is open.
    offer({quest("q", {task(1, "SellCommoditiesTask", 2, 4, 4, true)}, true, true)});
    const double full = natural_height(*p->ui.tasks);
    const double h = natural_height(*p->ui.collect_pane);
    auto t = p->build_state_transition_animation(mode::MODE_IN_PROGRESS, mode::MODE_COMPLETED);
    std::vector<double> folding;
    // The fold is linear over 0.2 s, so each of the four steps takes away a quarter of the height.
    for (int i = 0; i < 4; ++i) {
        step(t);
        folding.push_back(*p->ui.tasks->requested_height() / full);
    }
    EXPECT_EQ(folding, (std::vector<double>{0.75, 0.5, 0.25, 0}));
    // The same transition goes on from where the fold left it. Collect comes in through the same
    // sequence as Continue, only in mode 3.
    EXPECT_EQ(trace(*p, t, p->ui.collect_pane, p->ui.collect, h),
              (std::vector<std::string>{
                  "shown on h=0.00 s=1.00 m=3",  // set 3 and prepare: the completed story
                  "shown off h=0.00 s=0.60 m=3",
                  "shown off h=0.50 s=0.60 m=3",
                  "shown on h=1.00 s=0.60 m=3",
                  "shown on h=1.00 s=0.85 m=3",
                  "shown on h=1.00 s=1.10 m=3",
                  "shown on h=1.00 s=1.05 m=3",
                  "shown on h=1.00 s=1.00 m=3",
                  "shown on h=1.00 s=1.00 m=3",
                  "shown on h=1.00 s=1.00 m=3",
              }));
    EXPECT_TRUE(p->ui.tasks->hidden());
    EXPECT_EQ(p->ui.story->text(), "Nice work.");

    // Away to another page and back: hide collect, then 3 -> 3; Collect ends visible at 1.0.
    auto away = p->build_hide_details_animation();
    // Six steps cover the two scale moves and the fold of the pane. The button is then shown
    // again, so only the pane's zero height keeps it out of sight.
    step(away, 6);
    EXPECT_FALSE(p->ui.collect->hidden()) << "visible again, its pane at height 0";
    EXPECT_DOUBLE_EQ(*p->ui.collect_pane->requested_height(), 0);
    p->prepare_to_show(true);
    auto back = p->build_state_transition_animation(mode::MODE_COMPLETED);
    // The return has to undo both the scale of 0.6 and the zero height that hiding left behind.
    step(back, 20);
    EXPECT_TRUE(back->finished());
    EXPECT_FALSE(p->ui.collect->hidden());
    EXPECT_DOUBLE_EQ(p->ui.collect->scale().x, 1.0);
    EXPECT_DOUBLE_EQ(*p->ui.collect_pane->requested_height(), h);
}

TEST_F(quest_state_controller_test, the_last_three_rows_drop_into_place_from_one_and_two_rows_above) {
    struct row {
        std::size_t tasks;
        // How many row heights above its place each row starts. With four tasks the list is 0, 2,
        // 1, 0: the first row does not move, the next two fall from two rows and one row above,
        // and the last stands still.
        std::vector<double> rows_above;  // by row, from the first
    };
    for (const auto& r : {row{0, {}}, row{1, {0}}, row{2, {1, 0}}, row{4, {0, 2, 1, 0}}}) {
        SCOPED_TRACE(r.tasks);
        std::vector<velmora2::quest_task_record> tasks;
        for (std::size_t i = 0; i < r.tasks; ++i) tasks.push_back(task(static_cast<int>(i) + 1, "EarnCashTask", 0, 50));
        auto p = make(quest("q", tasks));
        auto t = p->build_state_transition_animation(mode::MODE_IN_PROGRESS);
        // One step of 0.05 s into the drops is 1/6 of their time, which makes a drop last 0.3 s.
        step(t, 2);  // set 2 and prepare; the first step of the drops (t = 1/6)
        for (std::size_t i = 0; i < r.tasks; ++i) {
            const double h = p->task_controllers[i]->ui.root->preferred_size().y;
            // item_bounce(5/6) of the cubic spline lies between its knots 0.7 (0.8) and 1.0 (1.0).
            const double y = p->task_controllers[i]->ui.root->offset().y;
            if (r.rows_above[i] == 0) {
                EXPECT_DOUBLE_EQ(y, 0) << i;
            } else {
                // The bounds are wide because only the spline's range is known here. For a row 0.1
                // high that starts two rows above, the offset must lie between -0.24 and -0.10,
                // which still tells one row from none.
                EXPECT_LT(y, -h * r.rows_above[i] * 0.5) << i;
                EXPECT_GT(y, -h * r.rows_above[i] * 1.2) << i;
            }
        }
        // Ten steps are 0.5 s, more than the 0.25 s that is left of the drops.
        step(t, 10);
        EXPECT_TRUE(t->finished());
        for (const auto& c : p->task_controllers) EXPECT_NEAR(c->ui.root->offset().y, 0, 1e-12);
        EXPECT_EQ(p->state, mode::MODE_IN_PROGRESS);
    }
}

TEST_F(quest_state_controller_test, continue_and_collect_notify_the_page) {
    auto p = make(quest("q"));
    std::vector<std::string> heard;
    // The address is compared so that the signal is shown to pass the very page that was clicked,
    // not a copy.
    auto a = p->continue_.connect([&](page& x) { heard.push_back(&x == p.get() ? "continue" : "?"); });
    auto b = p->collect.connect([&](page& x) { heard.push_back(&x == p.get() ? "collect" : "?"); });
    p->ui.continue_button->click();
    p->ui.collect->click();
    // Each click is heard once, in order, and neither signal fires for the other button.
    EXPECT_EQ(heard, (std::vector<std::string>{"continue", "collect"}));
}

}  // namespace
