/*
 * Checks the share button that is built from a style: a horizontal row of icon, text, reward icon
 * and reward text, in that order, on the button's own texture. The fixture loads the interface
 * configuration and the text styles before a style is put together, because the style's text look
 * is fetched from the loaded styles. One test walks the row by index and then compares a dump of
 * the whole tree; the other builds two buttons from one style and checks that they are separate
 * objects with separate label styles.
 */
#include "game/scripts/ui/widgets/fb_share_button.hpp"

#include <gtest/gtest.h>

#include "engine/widgets/layout.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::widgets::fb_share_button;

class fb_share_button_test : public velmora_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        // invite_style() reads the text styles and the row's spacing is compared with the
        // configuration, so both are loaded before a test body runs.
        ui::load_config();
        ui::load_text_styles();
    }

    static fb_share_button::style invite_style() {
        // The values are positional: button texture, icon, text style, text, reward icon, reward
        // text. Two swapped strings would still compile.
        return {"ui/btn_share:filtered",        "ui/ico_facebook_share:filtered",
                ui::text_styles().get("button_regular"), "Invite",
                "ui/ico_gold_small:filtered",   "+10"};
    }
};

TEST_F(fb_share_button_test, holds_the_icon_the_text_and_the_reward_in_one_row_of_the_given_look) {
    auto style = invite_style();
    auto button = fb_share_button::create(style);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->texture(), "ui/btn_share:filtered");
    auto* row = dynamic_cast<engine::horizontal_layout*>(button->layout().get());
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->spacing(), ui::config().hspacing);
    // Asserted rather than expected, because the loop and the casts below index items 0 to 3.
    ASSERT_EQ(row->items().size(), 4u);
    const char* names[] = {"fb_icon", "share_text", "reward_icon", "reward_text"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(row->items()[i].widget->id(), names[i]) << i;

    auto fb_icon = std::dynamic_pointer_cast<engine::picture>(row->items()[0].widget);
    auto reward_icon = std::dynamic_pointer_cast<engine::picture>(row->items()[2].widget);
    ASSERT_TRUE(fb_icon && reward_icon);
    EXPECT_EQ(fb_icon->texture(), "ui/ico_facebook_share:filtered");
    EXPECT_EQ(reward_icon->texture(), "ui/ico_gold_small:filtered");
    for (int i : {1, 3}) {
        auto label = std::dynamic_pointer_cast<engine::text_label>(row->items()[i].widget);
        ASSERT_NE(label, nullptr) << i;
        EXPECT_FALSE(label->word_wrap()) << "one line";
        EXPECT_EQ(label->rows(), 1);
        // Compared by value through the pointers: the label's style object is not the one built
        // here, but it must hold the same settings.
        EXPECT_EQ(*label->text_style(), *style.text_style.build());
    }
    EXPECT_EQ(std::dynamic_pointer_cast<engine::text_label>(row->items()[1].widget)->text(), "Invite");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::text_label>(row->items()[3].widget)->text(), "+10");
    EXPECT_EQ(engine::dump_widget_tree(*button),
              "container_button #fb_share_button [ui/btn_share:filtered]\n"
              "  picture #fb_icon [ui/ico_facebook_share:filtered]\n"
              "  text_label #share_text \"Invite\"\n"
              "  picture #reward_icon [ui/ico_gold_small:filtered]\n"
              "  text_label #reward_text \"+10\"\n");
}

TEST_F(fb_share_button_test, each_button_is_its_own_and_connects_nothing) {
    auto style = invite_style();
    style.text_style = ui::text_styles().get("small");
    auto first = fb_share_button::create(style);
    auto second = fb_share_button::create(style);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->clicked.size(), 0u) << "the caller connects the click";
    auto label = std::dynamic_pointer_cast<engine::text_label>(first->layout()->items()[1].widget);
    EXPECT_EQ(*label->text_style(), *ui::text_styles().get("small").build());
    // Here the pointers themselves are compared. Labels sharing one style object would both change
    // when one of them is restyled.
    EXPECT_NE(label->text_style(),
              std::dynamic_pointer_cast<engine::text_label>(second->layout()->items()[1].widget)->text_style())
        << "every label owns its style";
}

}  // namespace
