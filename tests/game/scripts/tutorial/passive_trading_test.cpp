// The passive trading tutorial played through by taps over the simulated game server: the two
// reports credited on the client only, the guided own prices that reach the server, and the
// game given back at the end, or when the machine abandons the run.

#include <gtest/gtest.h>

#include <string>

#include "game/scripts/tutorial/passive_trading.hpp"
#include "game/scripts/ui/activity_log_view.hpp"
#include "game/scripts/ui/deal_completed_ribbon.hpp"
#include "native/core/world.hpp"
#include "tests/game/scripts/tutorial/tutorial_fixture.hpp"

namespace {

namespace pt = ui::passive_trading_tutorial;

class passive_trading_test : public velmora_test::tutorial_fixture {
protected:
    void SetUp() override {
        tutorial_fixture::SetUp();
        start_world(world(1, 500, 10, nlohmann::json::array({{{"name", "PASSIVE_TRADING"}, {"level", 1}}})));
    }
    std::shared_ptr<velmora2::native::commodities_card> card() const { return main()->market().card(1); }
    static std::shared_ptr<ui::activity_log_view> report() { return modal<ui::activity_log_view>(); }
    // The first report lies in a window over everything: found by its native view.
    static const engine::widget* first_report_collect() {
        for (const auto& m : modals())
            for (const auto& s : m->pdata()->subviews())
                if (s->name() == ui::activity_log_view::kind_name) return s->root_widget()->find_child("collect").get();
        return nullptr;
    }
    void wait_ribbon_out() {
        ASSERT_TRUE(modal<ui::deal_completed_ribbon>()) << "the ribbon plays";
        run(1.5);
        EXPECT_FALSE(modal<ui::deal_completed_ribbon>());
    }
    // Stages 8 to 10 (or 12 to 14): the own price's editor opened from the finger and the price
    // led to by taps on the editor's controls.
    void set_own_price(bool offer, std::int64_t price) {
        auto c = card();
        const auto& field = offer ? *c->own_offer_field() : *c->own_order_field();
        EXPECT_EQ(engine::views().touch_filter(), field.screen_rect()) << "touches on that own price";
        EXPECT_EQ(fingers(), 1u);
        ASSERT_TRUE(tap_on(field));
        run(0.3);
        dismiss_speech();  // 09 / 13 over the open editor
        auto editor = c->price_editor_shown();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->getPrice(), pt::guided_from);
        EXPECT_FALSE(tap_on(*editor->controls().cancel)) << "only the control led to takes the touch";
        for (std::int64_t p = pt::guided_from; p < price; ++p) ASSERT_TRUE(tap_on(*editor->controls().more)) << p;
        ASSERT_TRUE(tap_on(*editor->controls().ok));
        run(0.5);  // the editor's close and the price update's answer
    }
};

TEST_F(passive_trading_test, played_through_by_taps_it_credits_the_reports_locally_and_sends_the_own_prices) {
    ASSERT_TRUE(at(pt::name, 1)) << "the login's trigger started it";
    EXPECT_FALSE(panel().ui.root_widget->enabled()) << "the status panel is off";
    expect_advisor_textures_preloaded();
    EXPECT_FALSE(main()->commodities_shown()) << "map mode at once";
    EXPECT_TRUE(main()->ui.commodities->page_move_locked());
    EXPECT_EQ(me().getRespectPoints(), 50) << "credited with the report";
    EXPECT_EQ(me().getStorage(1)->getUsage(), 30);
    ASSERT_NE(first_report_collect(), nullptr);
    tap_on(*first_report_collect());
    EXPECT_TRUE(at(pt::name, 1) && first_report_collect()) << "the report takes no tap before its stage";
    EXPECT_EQ(velmora2::ProfileDatabase().get("-2")->getNickname(), "John Deals");

    run(0.5);
    ASSERT_TRUE(at(pt::name, 2)) << "a second after the report";
    dismiss_speech();
    dismiss_speech();
    ASSERT_TRUE(at(pt::name, 4));
    EXPECT_EQ(engine::views().touch_filter(), first_report_collect()->screen_rect());
    ASSERT_TRUE(tap_on(*first_report_collect()));
    ASSERT_TRUE(at(pt::name, 5));
    wait_ribbon_out();

    ASSERT_TRUE(at(pt::name, 6));
    EXPECT_EQ(card()->offer_price(), 1) << "the card shows 1 and 1";
    EXPECT_EQ(card()->order_price(), 1);
    EXPECT_EQ(engine::views().touch_filter(), main()->ui.btn_market->screen_rect());
    ASSERT_TRUE(tap_on(*main()->ui.btn_market));
    EXPECT_EQ(engine::views().touch_filter(), (engine::rect{{0, 0}, {0, 0}})) << "nothing passes for 0.5 s";
    run(0.6);
    ASSERT_TRUE(at(pt::name, 7));
    EXPECT_TRUE(main()->commodities_shown()) << "the market button opened the market";
    dismiss_speech();

    ASSERT_TRUE(at(pt::name, 8));
    set_own_price(false, pt::buying_price);
    ASSERT_TRUE(at(pt::name, 11)) << "the card moved the machine on";
    dismiss_speech();
    ASSERT_TRUE(at(pt::name, 12));
    set_own_price(true, pt::selling_price);
    ASSERT_TRUE(at(pt::name, 15));
    EXPECT_DOUBLE_EQ(stored().item_prices.at(1).purchase_price, pt::buying_price) << "both prices reached the server";
    EXPECT_DOUBLE_EQ(stored().item_prices.at(1).sell_price, pt::selling_price);
    dismiss_speech();
    dismiss_speech();

    // The sale report: the storage of commodity 1 at the own selling price, as the client has them.
    ASSERT_TRUE(at(pt::name, 17));
    auto sale = report();
    ASSERT_TRUE(sale);
    const auto units = sale->deals.at(0).deal.count;
    EXPECT_EQ(sale->deals.at(0).deal.deal_type, "SELL");
    EXPECT_EQ(sale->deals.at(0).deal.price, pt::selling_price);
    EXPECT_EQ(me().getStorage(1)->getUsage(), 0) << "all of it sold";
    EXPECT_GT(units, 0);
    ASSERT_TRUE(tap_on(*sale->ui.collect_button));
    ASSERT_TRUE(at(pt::name, 18));
    wait_ribbon_out();
    run(0.5);

    expect_game_given_back();
    EXPECT_FALSE(main()->ui.commodities->page_move_locked());
    EXPECT_EQ(stored().tutorial_steps.at("PASSIVE_TRADING"), "18_finished");
    EXPECT_EQ(me().getActiveTrigger(), "");
}

// A reset in the middle (at the guided buying price, say) runs only the stage's clean-up, and
// that gives back what the run locked: no window, guide, filter or lock is left behind.
TEST_F(passive_trading_test, a_reset_in_the_middle_leaves_nothing_locked) {
    run(0.5);
    dismiss_speech();
    dismiss_speech();
    ASSERT_TRUE(tap_on(*first_report_collect()));
    run(1.5);
    ASSERT_TRUE(tap_on(*main()->ui.btn_market));
    run(0.6);
    dismiss_speech();
    ASSERT_TRUE(tap_on(*card()->own_order_field()));
    run(0.3);
    dismiss_speech();
    ASSERT_TRUE(at(pt::name, 10));
    ASSERT_TRUE(card()->edit_tutorial_running());

    machine().reset();
    run(0.2);
    EXPECT_FALSE(card()->edit_tutorial_running());
    expect_game_given_back();
    EXPECT_TRUE(card()->processBackButton()) << "the editor the player opened stays the player's";
    run(0.5);
    EXPECT_FALSE(main()->ui.commodities->page_move_locked());
    EXPECT_TRUE(main()->ui.commodities->enabled());
    EXPECT_EQ(me().getActiveTrigger(), "PASSIVE_TRADING") << "it starts again the next time";
}

}  // namespace
