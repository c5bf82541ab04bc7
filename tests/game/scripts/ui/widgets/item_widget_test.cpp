// The standard wide buttons of the item row module and their colour presets.

#include <gtest/gtest.h>

#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::widgets::item_widget;

class item_widget_test : public velmora_test::dialog_fixture {};

TEST_F(item_widget_test, plain_buttons_differ_only_in_colour) {
    // Both buttons carry the same caption, so a difference in preferred size could come only from
    // the colour preset.
    auto red = item_widget::create_btn("Ditch!", ui::button_colors.red);
    auto sell = item_widget::create_btn("Ditch!", item_widget::btn_colors.sell);
    for (const auto& b : {red, sell}) {
        EXPECT_EQ(b->texture(), "ui/equipment/btn_64_universal:filtered");
        EXPECT_EQ(b->hsize_policy(), engine::size_policy::maximum);
        EXPECT_EQ(b->find<engine::text_label>("label")->text(), "Ditch!");
        EXPECT_EQ(b->clicked.size(), 0u) << "the builders connect nothing";
    }
    using state = engine::tintable_button::state;
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(red->primary_color(state::pressed), (ui::rgba8{255, 105, 31, 255}.to_color()));
    EXPECT_EQ(sell->primary_color(state::normal), (ui::rgba8{255, 190, 56, 255}.to_color()));
    EXPECT_EQ(red->preferred_size(), sell->preferred_size());
}

TEST_F(item_widget_test, price_buttons_group_the_digits_beside_the_icon) {
    // The builder hands back the price label together with the button, so a caller can change the
    // price later without looking the label up by id.
    auto [button, price] = item_widget::create_price_btn("Buy", 1234567, "ui/ico_pbtn_gold:filtered",
                                                         item_widget::btn_colors.buy_locked);
    // Grouping counts from the right, so 1234567 gives a lone leading 1 and then 234 and 567.
    EXPECT_EQ(price->text(), "1 234 567");
    EXPECT_EQ(button->find<engine::picture>("icon")->texture(), "ui/ico_pbtn_gold:filtered");
    EXPECT_EQ(button->find<engine::text_label>("label")->text(), "Buy");
    using state = engine::tintable_button::state;
    // Alpha is checked on the converted colour, where 1.0 is full opacity, as 255 is in the
    // eight-bit form.
    EXPECT_EQ(button->primary_color(state::normal)->a, 1.0) << "no alpha given draws opaque";
}

}  // namespace
