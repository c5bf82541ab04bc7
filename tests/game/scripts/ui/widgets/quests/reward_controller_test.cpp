// The reward panel: the four slots by the reward's figures (a slot of 0 hidden), the timer of a
// timed quest that is not completed, decided when the quest is set, counting down in whole
// seconds to 0.

#include "game/scripts/ui/widgets/quests/reward_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/ui/commodity_look.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/widgets/quests/quests_fixture.hpp"

namespace {

// Sets made-to-measure quests on a reward panel and reads back what its widgets show. Each test
// hands quest records to the logged-in player, fetches the held quest by id and passes it to the
// panel, so the figures travel through the player state as in play. Setting a quest decides the
// slots and whether the timer pane shows; updating the panel rewrites the countdown from the
// server clock, which the tests move by hand.
class reward_controller_test : public velmora_test::quests_fixture {
protected:
    // The slots shown, as "icon value".
    static std::vector<std::string> slots(const ui::reward_controller& r) {
        // Icon and value of a slot must hide together, so the loop checks that they agree before
        // it reads the icon's state for both. Hidden slots are skipped, which leaves the shown
        // ones in panel order: respect, goods, gold, cash.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(r.ui.slot_ico[i]->hidden(), r.ui.slot_value[i]->hidden()) << i;
            if (!r.ui.slot_ico[i]->hidden()) out.push_back(r.ui.slot_ico[i]->texture() + " " + r.ui.slot_value[i]->text());
        }
        return out;
    }
};

TEST_F(reward_controller_test, each_slot_shows_its_figure_and_a_slot_of_0_is_hidden) {
    struct row {
        const char* name;
        velmora2::quest_reward_record reward;
        std::vector<std::string> shown;
    };
    const std::string goods = ui::commodity_small_icon(2);
    const row rows[] = {
        {"every figure", {2, 4, 15, 1, 30},
         {"ui/jobs/ico_rp_34:filtered 15", goods + " 4", "ui/ico_pbtn_gold:filtered 1", "ui/jobs/ico_cash_34:filtered 30"}},
        {"cash alone", {0, 0, 0, 0, 120}, {"ui/jobs/ico_cash_34:filtered 120"}},
        {"nothing", {0, 0, 0, 0, 0}, {}},
        {"respect and gold", {0, 0, 10, 2, 0}, {"ui/jobs/ico_rp_34:filtered 10", "ui/ico_pbtn_gold:filtered 2"}},
    };
    // One panel serves all the rows, so a new quest must also clear what the last one left: going
    // from "every figure" to "cash alone" has to hide three slots.
    auto panel = ui::reward_controller::create();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto q = quest("q");
        q.reward = r.reward;
        offer({q});
        panel->set_quest(held("q"));
        EXPECT_EQ(slots(*panel), r.shown);
    }
}

TEST_F(reward_controller_test, the_timer_shows_for_a_timed_quest_not_completed_and_counts_down_to_0) {
    auto plain = quest("plain");
    plain.class_name = "Quest";
    offer({quest("timed"), quest("done", {}, true, true), plain});
    auto panel = ui::reward_controller::create();
    panel->set_quest(held("timed"));
    EXPECT_TRUE(panel->is_timed);
    EXPECT_FALSE(panel->ui.timer_pane->hidden());
    EXPECT_EQ(panel->ui.timer->text(), "10 m 0 s");
    // The quest expires at start + 600, so 0.5 s are left here and read "1 s". At start + 0.25 the
    // 599.75 s left round up to the full ten minutes, and at start + 700 the -100 s left stop at
    // 0.
    velmora2::native::clock().set(start_time + 599.5);
    panel->update(frame_time);
    EXPECT_EQ(panel->ui.timer->text(), "1 s") << "whole seconds, rounded up";
    velmora2::native::clock().set(start_time + 0.25);
    panel->update(frame_time);
    EXPECT_EQ(panel->ui.timer->text(), "10 m 0 s");
    velmora2::native::clock().set(start_time + 700);
    panel->update(frame_time);
    EXPECT_EQ(panel->ui.timer->text(), "0 s") << "never below 0";

    panel->set_quest(held("done"));
    EXPECT_TRUE(panel->ui.timer_pane->hidden());
    panel->set_quest(held("plain"));
    EXPECT_FALSE(panel->is_timed);
    EXPECT_TRUE(panel->ui.timer_pane->hidden());
    // A marker text shows that an update leaves the label alone when the quest is not timed.
    panel->ui.timer->set_text("untouched");
    panel->update(frame_time);
    EXPECT_EQ(panel->ui.timer->text(), "untouched");

    // Completed while shown: the pane stays until the quest is set again.
    velmora2::native::clock().set(start_time);
    panel->set_quest(held("timed"));
    // An offer replaces the player's whole quest list, so the other two quests are handed over
    // again beside the completed one.
    offer({quest("timed", {}, true, true), quest("done", {}, true, true), plain});
    panel->update(frame_time);
    EXPECT_FALSE(panel->ui.timer_pane->hidden());
    panel->set_quest(held("timed"));
    EXPECT_TRUE(panel->ui.timer_pane->hidden());
}

}  // namespace
