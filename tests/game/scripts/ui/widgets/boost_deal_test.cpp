/*
 * Checks the one shared widget that offers to deliver items at once: its layout, texts and styles,
 * and that loading its module builds it a single time. Every call to boost_deal() hands out the
 * same widget, so whatever a caller changes on it stays visible to the next. The loading test
 * therefore looks at the module's state before its first call.
 */
#include "game/scripts/ui/widgets/boost_deal.hpp"

#include <gtest/gtest.h>

#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::widgets::boost_deal;

class boost_deal_test : public velmora_test::dialog_fixture {
protected:
    // Text styles are loaded before any test calls boost_deal(), and the tests look up the same
    // named styles to compare with.
    void SetUp() override {
        dialog_fixture::SetUp();
        util::bootstrap();
        ui::load_text_styles();
    }
};

TEST_F(boost_deal_test, a_centred_hint_above_the_gold_now_button) {
    const auto& w = boost_deal();
    ASSERT_TRUE(w.widget && w.hint && w.button);
    // The cast gives null for any other kind of layout, and the assertion after it stops the test
    // before the items are read.
    auto* column = dynamic_cast<engine::vertical_layout*>(w.widget->layout().get());
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->items().size(), 2u);
    EXPECT_EQ(column->items()[0].widget, w.hint);
    EXPECT_EQ(column->items()[1].widget, w.button);

    EXPECT_EQ(w.hint->id(), "TextLabel0");
    EXPECT_EQ(w.hint->text(), "Want your items now?");
    // Both sides are dereferenced, so the styles are compared by content and need not be the same
    // object.
    EXPECT_EQ(*w.hint->text_style(), *ui::text_styles().get("normal_hl").build());
    EXPECT_FALSE(w.hint->word_wrap());
    EXPECT_EQ(w.hint->rows(), 1);
    EXPECT_EQ(w.hint->text_alignment(), engine::align::hcenter | engine::align::vcenter);

    EXPECT_EQ(w.button->id(), "PriceButton0");
    EXPECT_EQ(w.button->text(), "Now");
    EXPECT_EQ(w.button->texture(), "ui/btn_premium_side:filtered");
    EXPECT_EQ(w.button->currency(), "ui/ico_pbtn_gold:filtered");
    EXPECT_EQ(*w.button->text_style(), *ui::text_styles().get("button_regular").build());
    EXPECT_EQ(w.button->price(), "") << "no price until its user sets one";
    // Pins the whole tree in order, so an added, lost or moved child fails here even if the checks
    // above still pass.
    EXPECT_EQ(engine::dump_widget_tree(*w.widget),
              "widget #boost_deal\n"
              "  text_label #TextLabel0 \"Want your items now?\"\n"
              "  price_button #PriceButton0 \"Now\" price \"\" [ui/ico_pbtn_gold:filtered] [ui/btn_premium_side:filtered]\n");
}

TEST_F(boost_deal_test, built_once_when_loaded_silent_and_connected_to_nothing) {
    // Has to come before the first boost_deal() call, which loads the module.
    EXPECT_FALSE(util::module_loaded(ui::widgets::boost_deal_module.path));
    const auto& first = boost_deal();
    EXPECT_TRUE(util::module_loaded(ui::widgets::boost_deal_module.path));
    EXPECT_EQ(boost_deal().widget, first.widget) << "the module's one widget";
    EXPECT_EQ(boost_deal().button, first.button);
    // No handler is attached, so each user of the widget has to connect its own.
    EXPECT_EQ(first.button->clicked.size(), 0u);
    first.button->click();
    EXPECT_TRUE(engine::sounds().played().empty()) << "no click sound";
}

}  // namespace
