// The pending-skill notice: what it shows for a pending level of each crew kind, where its
// close button stands, and the result each way out leaves (none when the full reset closes it).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/upgrade_delivery_confirmation.hpp"
#include "game/scripts/ui/upgrade_widget.hpp"
#include "native/network/network.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"

namespace velmora_test {
namespace {

using notice = ui::upgrade_delivery_confirmation;

// Fixture for the notice tests: pending() puts one pending level into the player's state, and
// show() opens the notice for it and records how it ended in finished and seen.
class upgrade_delivery_confirmation_test : public status_panel_fixture {
protected:
    // A pending level of a skill, hired a minute ago and due now.
    velmora2::PendingSkillPtr pending(int skill_id, int level_id) {
        // The login runs just once per test, so later calls, such as one for each row of a table,
        // only replace the state of the same player.
        if (!velmora2::Player_IsCreated()) log_in_player();
        auto s = state();
        // The assignment replaces the whole list, so levels from earlier calls are gone and the
        // lookup below can match only this one. Start and end are start_time - 60 and start_time.
        s.pending_skills = {{42, skill_id, level_id, start_time - 60, start_time, 3}};
        set_player(s);
        return velmora2::Player_GetInstance()->getPendingSkill(skill_id, level_id);
    }

    // Shows the notice as a dialog that keeps the result it ended with.
    std::shared_ptr<notice> show(velmora2::PendingSkillPtr p) {
        return ui::core::show_dialog(ui::core::view::builder<notice>().build(std::move(p)),
                                     [this](std::optional<notice::result_code> r) {
                                         // Counting comes first because an empty result alone
                                         // can't tell a notice that ended without a choice from
                                         // one that never ended.
                                         ++finished;
                                         seen = r;
                                     });
    }

    // Number of times the end callback has run; one showing must raise it by exactly one.
    int finished = 0;
    std::optional<notice::result_code> seen;
};

TEST_F(upgrade_delivery_confirmation_test, shows_the_pending_level_of_each_kind) {
    struct row {
        int skill_id, level_id;
        std::string picture, value;
        std::vector<std::string> icons;
    };
    const auto& small = ui::config().commodity_small_icons;
    // One row for each crew kind. The second has an empty value text and takes its icon from the
    // config by index 2, while the others name theirs directly.
    const row table[] = {
        {1, 2, "ui/crew/icons/ch_runner_2:filtered", "3", {"ui/ico_courier:filtered"}},
        {2, 2, "ui/crew/icons/ch_supplier_2:filtered", "", {small[2]}},
        {3, 2, "ui/crew/icons/ch_accountant_2:filtered", "5 000", {"ui/ico_cash_small:filtered"}},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.skill_id);
        auto p = pending(r.skill_id, r.level_id);
        // Stops here when the lookup finds nothing, since the code below reads through the
        // pointer.
        ASSERT_TRUE(p);
        auto v = show(p);
        auto level = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkillById(r.skill_id)->getLevel(r.level_id);
        // Compares addresses: the notice holds the very object it was given, not a copy of it.
        EXPECT_EQ(v->pending_skill.get(), p.get());
        EXPECT_EQ(v->ui.frame->texture(), "ui/window_modal_large:filtered");
        EXPECT_EQ(v->ui.title->text(), text("KEY_UPGRADE_DELIVERY_NOTIFICATION"));
        EXPECT_EQ(v->ui.narrator->texture(), "ui/modal_char_tutor:filtered");
        EXPECT_EQ(v->ui.bubble->texture(), "ui/messaging/frame_chat_message_other:filtered");
        EXPECT_FALSE(v->ui.bubble->enabled());
        EXPECT_EQ(v->ui.speech->text(), text("KEY_UPGRADE_DELIVERY_SAMPLE_TEXT"));
        EXPECT_EQ(v->ui.speaker->text(), text("KEY_UPGRADE_DELIVERY_GUY"));
        ASSERT_TRUE(v->ui.level_title);
        EXPECT_EQ(v->ui.level_title->text(), velmora2::StringsDatabase().get(level->getTitleKey()));
        EXPECT_EQ(v->ui.level_picture->texture(), r.picture);
        EXPECT_EQ(v->ui.value->text(), r.value);  // the whole value, in its owned form
        // Gathers only the children that are pictures, in their order. Other widgets in the row
        // fail the cast and are skipped, so an extra, missing or reordered icon breaks the
        // comparison.
        std::vector<std::string> icons;
        for (const auto& c : v->ui.effects->children())
            if (auto pic = std::dynamic_pointer_cast<engine::picture>(c)) icons.push_back(pic->texture());
        EXPECT_EQ(icons, r.icons);
        EXPECT_EQ(v->ui.manage_button->find<engine::text_label>("label")->text(), text("KEY_UPGRADE_DELIVERY_MANAGE_TEAM"));
        EXPECT_GE(v->ui.manage_button->geometry().size.x, 0.5);
        EXPECT_NE(screen().find("New Crew Member!"), std::string::npos);
        // Closes this notice so that the next row starts without one on the screen.
        v->back();
    }
}

TEST_F(upgrade_delivery_confirmation_test, the_close_button_stands_over_the_top_right_corner) {
    auto v = show(pending(1, 2));
    auto frame = v->ui.frame->screen_rect();
    auto close = v->ui.close_button->screen_rect();
    EXPECT_GT(close.size.x, 0);
    // Three quarters of the button's width lie inside the frame and one quarter sticks out. With a
    // right edge at 1.0 and a width of 0.1, the button starts at 0.925 and ends at 1.025. The next
    // check does the same at the top edge with a quarter of the height.
    EXPECT_NEAR(close.origin.x, frame.origin.x + frame.size.x - 0.75 * close.size.x, 1e-9);
    EXPECT_NEAR(close.origin.y, frame.origin.y - 0.25 * close.size.y, 1e-9);
    EXPECT_EQ(v->ui.close_button->click_sound(), "ui/SFX_Menu_Close.wav");
}

TEST_F(upgrade_delivery_confirmation_test, each_way_out_leaves_its_result) {
    struct row {
        const char* way;
        std::optional<notice::result_code> expected;
    };
    const row table[] = {
        {"close", notice::RESULT_CANCEL},
        {"back", notice::RESULT_CANCEL},
        {"manage", notice::RESULT_GOTO_UPGRADES},
        {"reset", std::nullopt},  // finalized from outside, as the game's own ends do
    };
    // All four rows show the same pending level, so a way out must leave it fit to be shown again.
    auto p = pending(3, 2);
    for (const auto& r : table) {
        SCOPED_TRACE(r.way);
        finished = 0;
        // Preset to a real result, so the reset row passes only if the callback truly hands over
        // an empty one. The manage row expects this same value and relies on the finished count
        // instead.
        seen = notice::RESULT_GOTO_UPGRADES;
        auto v = show(p);
        const std::string way = r.way;
        // Taken after the notice is shown, so the comparison below covers only what the way out
        // itself might queue.
        auto queued = velmora2::native::network::queued_count();
        if (way == "close") { EXPECT_TRUE(tap(*v->ui.close_button)); }
        if (way == "back") v->back();
        if (way == "manage") { EXPECT_TRUE(tap(*v->ui.manage_button)); }
        if (way == "reset") v->finalize();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(seen, r.expected);
        // Pins the numeric values too, so reordering the enum fails here even though the named
        // comparisons would still hold.
        EXPECT_EQ(static_cast<int>(notice::RESULT_GOTO_UPGRADES), 0);
        EXPECT_EQ(static_cast<int>(notice::RESULT_CANCEL), 1);
        EXPECT_FALSE(has_modal_views());
        EXPECT_EQ(velmora2::native::network::queued_count(), queued);  // the notice sends nothing
        // The notice has already ended here in every row, so a second end would raise the count to
        // 2.
        v->back();  // a finalized notice ignores Back
        EXPECT_EQ(finished, 1);
    }
}

}  // namespace
}  // namespace velmora_test
