// The card's guided own-price edits: the touch filter follows the one control the player taps
// next (the own price, then one more or one less, then OK), every editor the guide meets starts
// at its first price, and only OK at the price led to ends the guide, once.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/views/native_view.hpp"
#include "engine/views/view_controller.hpp"
#include "native/widgets/commodities.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace native = velmora2::native;

class guided_price_edit_test : public velmora_test::headless {
protected:
    void SetUp() override {
        velmora_test::headless::SetUp();
        native::register_widget_kinds();
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        card = std::make_shared<native::commodities_card>();
        card->set_origin(0, 0.5);
        root->add_child(card);
        engine::views().set_root_view(std::make_shared<engine::widget_view>(root));
        // As the main screen does: a tap on an own price opens its editor at the player's price.
        opens.push_back(card->EditOrder.connect_scoped([this](native::commodities_card& c) {
            c.setPriceEditor(c.createPriceEditor(8, false));
        }));
        opens.push_back(card->EditOffer.connect_scoped([this](native::commodities_card& c) {
            c.setPriceEditor(c.createPriceEditor(20, true));
        }));
    }
    bool tap(const engine::widget& w) {
        bool taken = engine::views().tap(w.screen_rect().center());
        tick(1.0 / 60);
        return taken;
    }
    std::optional<engine::rect> filter() const { return engine::views().touch_filter(); }

    std::shared_ptr<native::commodities_card> card;
    std::vector<engine::scoped_connection> opens;
};

TEST_F(guided_price_edit_test, the_touches_follow_the_control_to_tap_up_to_ok_at_the_price) {
    int done = 0;
    card->startEditOrderTutorial(1, 3, [&done] { ++done; });
    tick(1.0 / 60);
    EXPECT_EQ(card->edit_tutorial_target(), card->own_order_field());
    EXPECT_EQ(filter(), card->own_order_field()->screen_rect());
    EXPECT_FALSE(tap(*card->own_offer_field())) << "the other own price takes no touch";
    EXPECT_FALSE(card->price_editor_shown());

    ASSERT_TRUE(tap(*card->own_order_field()));
    auto editor = card->price_editor_shown();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->getPrice(), 1) << "the guide starts the editor at its first price";
    const auto& c = editor->controls();
    EXPECT_EQ(card->edit_tutorial_target(), c.more);
    EXPECT_FALSE(tap(*c.less));
    EXPECT_FALSE(tap(*c.ok)) << "not at the price yet";
    EXPECT_TRUE(tap(*c.more));
    EXPECT_TRUE(tap(*c.more));
    EXPECT_EQ(editor->getPrice(), 3);
    EXPECT_EQ(card->edit_tutorial_target(), c.ok);
    EXPECT_EQ(filter(), c.ok->screen_rect());
    EXPECT_FALSE(tap(*c.more)) << "past the price: only OK now";

    int finished = -1;
    auto f = editor->Finished.connect_scoped([&finished](native::price_editor& e, int r) { finished = r * 100 + static_cast<int>(e.getPrice()); });
    EXPECT_TRUE(tap(*c.ok));
    EXPECT_EQ(finished, native::price_editor::RESULT_OK * 100 + 3) << "the editor ends as ever, for its screen to send";
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(card->edit_tutorial_running());
    EXPECT_FALSE(filter()) << "the guide takes its filter with it";
    tick(1.0 / 60, 3);
    EXPECT_EQ(done, 1) << "once";
}

TEST_F(guided_price_edit_test, an_editor_that_ends_otherwise_leaves_the_guide_waiting_for_the_next_one) {
    int done = 0;
    card->startEditOfferTutorial(1, 2, [&done] { ++done; });
    tick(1.0 / 60);
    ASSERT_TRUE(tap(*card->own_offer_field()));
    auto first = card->price_editor_shown();
    ASSERT_TRUE(first);
    EXPECT_TRUE(card->processBackButton()) << "Back closes the editor";
    tick(1.0 / 60);
    EXPECT_EQ(card->edit_tutorial_target(), card->own_offer_field()) << "the own price again";

    ASSERT_TRUE(tap(*card->own_offer_field()));
    auto second = card->price_editor_shown();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getPrice(), 1) << "a new editor starts at the first price too";
    second->set_price(5);
    second->finish(native::price_editor::RESULT_OK);  // another price, as a console may end it
    card->closePriceEditor();
    tick(1.0 / 60);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(card->edit_tutorial_running());

    // An editor of the other price open: its cancel is the way out.
    card->setPriceEditor(card->createPriceEditor(9, false));
    tick(1.0 / 60);
    EXPECT_EQ(card->edit_tutorial_target(), card->price_editor_shown()->controls().cancel);
    EXPECT_EQ(card->price_editor_shown()->getPrice(), 9) << "the guide leaves the other price alone";

    card->stopEditTutorial();
    EXPECT_FALSE(filter());
    EXPECT_FALSE(card->edit_tutorial_target());
    EXPECT_EQ(done, 0) << "stopped, not done";
}

}  // namespace
