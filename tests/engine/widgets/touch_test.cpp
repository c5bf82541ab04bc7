// Hit tests and touches on widget trees, and the behaviour of the input widget kinds.

#include <gtest/gtest.h>

#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::vec2;

// Each test gets its own tree, because the test framework builds a new fixture object per test.
// The tests read the order of the click history as well as its content, so one wrong or extra
// click fails the comparison.
class touch_test : public velmora_test::headless {
protected:
    // A screen-sized root with a column of three buttons 0.1 high each.
    void SetUp() override {
        velmora_test::headless::SetUp();
        root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        auto column = std::make_shared<engine::vertical_layout>();
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_shared<engine::text_button>();
            b->set_id("b" + std::to_string(i));
            // With a root 1 high the column puts button 0 at y 0 to 0.1, button 1 at 0.1 to 0.2
            // and button 2 at 0.2 to 0.3. The points in the tests are the middles of these bands:
            // 0.05, 0.15 and 0.25.
            b->set_height(0.1);
            b->set_click_sound("ui/UI_Click_01.wav");
            // The index is captured by value, as the loop variable is gone by the time a click
            // calls the slot.
            b->clicked.connect([this, i](engine::button&) { clicks.push_back(i); });
            column->add_widget(b);
            buttons.push_back(b);
        }
        root->set_layout(column);
    }

    void tap(vec2 p) {
        // Null means that no widget at the point takes the touch. The tap then does nothing, which
        // is how the tests tell a refused touch from a click.
        auto* t = root->touch_target(p);
        if (!t) return;
        t->touch_began(p);
        // The tree is asked again after the press. The release counts as inside only if the same
        // widget would still get a touch at that point.
        t->touch_ended(p, root->touch_target(p) == t);
    }

    std::shared_ptr<engine::widget> root;
    // A second hold on the buttons, in column order, so a test can reach one by index without
    // searching the tree.
    std::vector<std::shared_ptr<engine::text_button>> buttons;
    std::vector<int> clicks;
};

TEST_F(touch_test, a_touch_at_a_point_clicks_the_button_drawn_there) {
    EXPECT_EQ(root->widget_at({0.5, 0.15}), buttons[1].get());
    tap({0.5, 0.15});
    tap({0.5, 0.25});
    tap({0.5, 0.5});  // below the buttons: the root, which takes no touches
    EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
    // Three taps but two sounds: the tap that reached no button plays nothing.
    EXPECT_EQ(engine::widget_toolkit().played_sounds(),
              (std::vector<std::string>{"ui/UI_Click_01.wav", "ui/UI_Click_01.wav"}));
    EXPECT_EQ(buttons[1]->click_count(), 1);
}

TEST_F(touch_test, disabled_and_hidden_widgets_take_no_clicks_and_later_children_lie_on_top) {
    buttons[0]->disable();
    // Button 0 lies here but is disabled, and the root above it takes no touches, so nothing is
    // recorded.
    tap({0.5, 0.05});
    // Button 1 is itself enabled. The disabled root alone is enough to keep the tap from it, and
    // enabling the root again restores the buttons below it.
    root->disable();
    tap({0.5, 0.15});
    root->enable();
    buttons[1]->hide();  // the last button moves up into its place
    tap({0.5, 0.15});
    EXPECT_EQ(clicks, (std::vector<int>{2}));

    auto cover = std::make_shared<engine::image_button>();
    // A free child over the whole root, added after the layout's buttons. The tap at 0.05 falls
    // inside button 0's band as well, yet it records the cover's 99.
    cover->set_size(1, 1);
    cover->clicked.connect([this](engine::button&) { clicks.push_back(99); });
    root->add_child(cover);
    tap({0.5, 0.05});
    EXPECT_EQ(clicks, (std::vector<int>{2, 99}));
}

TEST_F(touch_test, a_touch_that_ends_elsewhere_does_not_click_and_signals_disconnect_by_id) {
    // The touch is driven by hand here, since tap() presses and releases at one point and could
    // not end elsewhere.
    auto* t = root->touch_target({0.5, 0.05});
    ASSERT_EQ(t, buttons[0].get());
    t->touch_began({0.5, 0.05});
    EXPECT_TRUE(buttons[0]->pressed());
    // The false says that the release is not over this widget. The pressed state must still clear,
    // or the button would stay drawn as held down.
    t->touch_ended({0.5, 0.25}, false);
    EXPECT_FALSE(buttons[0]->pressed());
    EXPECT_TRUE(clicks.empty());

    int extra = 0;
    // The tag is 0 unless set, so each call of this slot adds 1. Two clicks with a disconnect
    // between them leave extra at 1, while the fixture's own slot stays connected and records
    // both.
    auto id = buttons[0]->clicked.connect([&](engine::button& b) { extra += b.tag() + 1; });
    buttons[0]->click();
    EXPECT_TRUE(buttons[0]->clicked.disconnect(id));
    buttons[0]->click();
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(clicks, (std::vector<int>{0, 0}));
}

TEST_F(touch_test, scroll_areas_clip_and_scroll_their_content) {
    auto area = std::make_shared<engine::scroll_area>();
    area->set_origin(0, 0.5);
    area->set_size(1, 0.2);
    auto column = std::make_shared<engine::vertical_layout>();
    std::vector<std::shared_ptr<engine::image_button>> rows;
    for (int i = 0; i < 4; ++i) {
        auto b = std::make_shared<engine::image_button>();
        b->set_height(0.1);
        b->set_tag(i);
        column->add_widget(b);
        rows.push_back(b);
    }
    area->set_layout(column);
    root->add_child(area);
    // Four rows of 0.1 make 0.4 of content in an area 0.2 high, so 0.2 overflows.
    EXPECT_NEAR(area->overflow().y, 0.2, 1e-9);
    // The point is 0.15 below the area's top at 0.5, inside row 1, which spans 0.1 to 0.2 of the
    // content.
    EXPECT_EQ(root->touch_target({0.5, 0.65}), rows[1].get());
    EXPECT_FALSE(rows[2]->on_screen());
    EXPECT_EQ(root->touch_target({0.5, 0.75}), nullptr);  // row 2 lies below the clip
    area->scroll_by({0, 0.15});
    // The same point now shows content at 0.15 + 0.15 = 0.3, where row 3 begins.
    EXPECT_EQ(root->touch_target({0.5, 0.65}), rows[3].get());
    area->scroll_by({0, 1});  // clamped at the end
    // 0.15 + 1 would be far past the end, so the position stops at the overflow of 0.2. Rows 2 and
    // 3 then fill the area and row 0 has left it.
    EXPECT_NEAR(area->scroll_position().y, 0.2, 1e-9);
    EXPECT_TRUE(rows[2]->on_screen());
    EXPECT_FALSE(rows[0]->on_screen());
}

TEST_F(touch_test, line_edits_tab_views_and_reels) {
    auto edit = std::make_shared<engine::line_edit>();
    edit->set_input_format(engine::input_format::number);
    edit->set_max_length(4);
    std::vector<std::string> finished;
    int started = 0;
    edit->editing_finished.connect([&](const std::string& t) { finished.push_back(t); });
    edit->editing_started.connect([&] { ++started; });
    // The field stands in no tree and its handlers are called directly, so the place does not
    // matter, only the flag for a release inside.
    edit->touch_ended({0, 0}, true);
    EXPECT_TRUE(edit->editing());
    edit->touch_ended({0, 0}, true);
    EXPECT_EQ(started, 1) << "a second tap during the edit starts none";
    edit->cancel_editing();
    EXPECT_FALSE(edit->editing());
    EXPECT_TRUE(finished.empty()) << "a cancelled edit reports nothing";
    edit->touch_ended({0, 0}, true);
    EXPECT_EQ(started, 2);
    // The x is no part of a number and is dropped. The rest, 1.52345, is cut at four characters,
    // and the point counts as one of them.
    edit->type("1.5x2345");
    EXPECT_EQ(edit->text(), "1.52");
    edit->finish_editing();
    EXPECT_EQ(finished, (std::vector<std::string>{"1.52"}));
    edit->disable();
    edit->type("9");
    EXPECT_EQ(edit->text(), "1.52");
    edit->touch_ended({0, 0}, true);
    EXPECT_EQ(started, 2) << "a disabled field starts no edit";

    auto tabs = std::make_shared<engine::tab_view>();
    tabs->set_size(1, 1);
    auto news = std::make_shared<engine::widget>();
    auto chat = std::make_shared<engine::widget>();
    tabs->add_tab("News", news);
    tabs->add_tab("Chat", chat);
    // The first tab added becomes the current one, and the pages of later tabs start hidden.
    EXPECT_EQ(tabs->current(), 0);
    EXPECT_TRUE(chat->hidden());
    // A header is clicked like a button. The switch hides the old page and shows the new one, so
    // one page shows at a time.
    tabs->header(1)->click();
    EXPECT_EQ(tabs->current(), 1);
    EXPECT_TRUE(news->hidden());
    EXPECT_FALSE(chat->hidden());

    auto reel = std::make_shared<engine::scroll_reel>();
    reel->set_values({"1", "2", "3"});
    reel->set_scroll_sound("ui/SFX_Scroll_01.wav");
    reel->turn(-1);  // at the start, not looping: nothing
    reel->set_looping(true);
    // Looping wraps from index 0 back to the last value, index 2. Only this turn moved the reel,
    // so only one scroll sound is recorded.
    reel->turn(-1);
    EXPECT_EQ(reel->index(), 2);
    EXPECT_EQ(engine::widget_toolkit().played_sounds(), (std::vector<std::string>{"ui/SFX_Scroll_01.wav"}));
}

TEST_F(touch_test, an_exclusive_group_keeps_one_button_checked_and_a_lone_toggle_flips) {
    auto group = std::make_shared<engine::button_group>("choice");
    // No button was made checkable by hand: joining the group is enough for a tap to check it.
    for (const auto& b : buttons) group->add(b);
    EXPECT_FALSE(group->checked_button()) << "nothing is checked until chosen";
    std::vector<bool> checked_at_click;
    // The slot copies the state at the moment of the call, so the test sees what a click handler
    // would see, not the state afterwards.
    buttons[1]->clicked.connect([&](engine::button& b) { checked_at_click.push_back(b.checked()); });
    tap({0.5, 0.15});
    EXPECT_EQ(group->checked_button(), buttons[1]);
    EXPECT_EQ(checked_at_click, std::vector<bool>{true}) << "checked before the click is told";
    tap({0.5, 0.15});
    EXPECT_TRUE(buttons[1]->checked()) << "the checked one stays checked";
    tap({0.5, 0.25});
    EXPECT_EQ(group->checked_button(), buttons[2]);
    EXPECT_FALSE(buttons[1]->checked());
    // The checked state borrows the pressed look even though no touch is down, and losing the
    // check brings the normal look back.
    EXPECT_EQ(buttons[2]->current_state(), engine::tintable_button::state::pressed) << "drawn as pressed";
    EXPECT_EQ(buttons[1]->current_state(), engine::tintable_button::state::normal);
    // Checking from code also unchecks the button that held the check, just as a tap does.
    buttons[0]->set_checked(true);
    EXPECT_EQ(group->checked_button(), buttons[0]);
    EXPECT_FALSE(buttons[2]->checked());
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 2})) << "set_checked clicks nothing";

    // Outside a group a toggle flips; a plain button never checks.
    auto lone = std::make_shared<engine::text_button>();
    lone->set_checkable(true);
    lone->click();
    EXPECT_TRUE(lone->checked());
    lone->click();
    EXPECT_FALSE(lone->checked());
    auto plain = std::make_shared<engine::text_button>();
    plain->set_checked(true);
    plain->click();
    EXPECT_FALSE(plain->checked());
    // A button that goes leaves the group.
    auto gone = std::make_shared<engine::text_button>();
    group->add(gone);
    EXPECT_EQ(group->buttons().size(), 4u);
    // This was the last owner of the button. The count falls from 4 to 3, so the group does not
    // keep its members alive.
    gone.reset();
    EXPECT_EQ(group->buttons().size(), 3u);
}

}  // namespace

namespace {

// A touch on a disabled widget goes on to its nearest enabled parent that takes touches (a
// swipe over a disabled card reaches its pager); with every such parent disabled too, to none.
TEST_F(touch_test, a_disabled_widget_passes_its_touch_on_to_an_enabled_parent_that_takes_touches) {
    auto pager = std::make_shared<engine::scroll_area>();
    pager->set_size(1, 0.5);
    auto inner = std::make_shared<engine::text_button>();
    inner->set_size(0.5, 0.2);
    pager->add_child(inner);
    auto screen = std::make_shared<engine::widget>();
    screen->set_size(1, 1);
    screen->add_child(pager);
    // The layout is brought up to date before the centre of inner is read from its screen
    // rectangle.
    screen->update_layout();
    const vec2 p = inner->screen_rect().center();
    ASSERT_EQ(screen->touch_target(p), inner.get());
    inner->disable();
    EXPECT_EQ(screen->touch_target(p), pager.get());
    pager->disable();
    // The screen is still enabled, but a plain widget takes no touches, so there is nobody left to
    // pass the touch to.
    EXPECT_EQ(screen->touch_target(p), nullptr);
}

}  // namespace
