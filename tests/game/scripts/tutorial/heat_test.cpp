// The heat tutorial played through by taps over the simulated game server: it waits for a deal
// editor and a deal, takes the heat-drop click away from the status panel for its own steps and
// gives it back, and ends however the heat modal ends (a paid drop, or too little gold).

#include <gtest/gtest.h>

#include <string>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/tutorial/heat.hpp"
#include "game/scripts/ui/heat_modal.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "native/network/network.hpp"
#include "tests/game/scripts/tutorial/tutorial_fixture.hpp"

namespace {

namespace heat = ui::heat_tutorial;

nlohmann::json heat_rule() { return nlohmann::json::array({{{"name", "HEAT"}, {"level", 1}}}); }

class heat_test : public velmora_test::tutorial_fixture {
protected:
    static engine::button& heat_drop() { return *panel().police_exposure_controller->ui.heat_drop; }
    static std::shared_ptr<velmora2::native::commodities_card> card() { return main()->market().card(1); }
    // Stages 1 to 6: the speeches, a deal editor opened and a purchase made.
    void play_to_the_heat_drop() {
        ASSERT_TRUE(at(heat::name, 1));
        EXPECT_TRUE(panel().ui.root_widget->enabled()) << "nothing locked while the player trades";
        dismiss_speech();
        dismiss_speech();
        dismiss_speech();
        ASSERT_TRUE(at(heat::name, 3)) << "closing its speech does not move on";
        if (!main()->commodities_shown()) {
            ASSERT_TRUE(tap_on(*main()->ui.btn_market));
            run(0.4);
        }
        ASSERT_TRUE(tap_on(*card()->offer_row(0)));
        run(0.8);  // the editor's opening
        ASSERT_TRUE(at(heat::name, 4));
        dismiss_speech();
        ASSERT_TRUE(at(heat::name, 4)) << "only a deal that starts moves on";
        auto editor = card()->deal_editor_shown();
        ASSERT_TRUE(editor);
        // The editor's OK as the console's `deal` gives it: the card's editor lies below the
        // pager's page, where no tap reaches it in this stand-in.
        editor->finish(velmora2::native::deal_editor::RESULT_OK);
        run(1.0);  // the purchase's answer and the runner off
        ASSERT_TRUE(at(heat::name, 5));
        dismiss_speech();
        dismiss_speech();
        ASSERT_TRUE(at(heat::name, 7));
    }
};

TEST_F(heat_test, played_through_the_heat_drop_opens_the_modal_and_its_button_lowers_the_heat) {
    start_world(world(1, 500, 20, heat_rule()));
    play_to_the_heat_drop();
    EXPECT_EQ(engine::views().touch_filter(), heat_drop().screen_rect());
    EXPECT_FALSE(panel().heat_drop_conn_id.active()) << "the panel's own click is taken away";
    ASSERT_TRUE(tap_on(heat_drop()));
    ASSERT_TRUE(at(heat::name, 8));
    auto modal_view = modal<ui::heat_modal>();
    EXPECT_FALSE(modal_view) << "not opened as a modal of its own";
    EXPECT_EQ(engine::views().touch_filter(), (engine::rect{{0, 0}, {0, 0}}));
    run(0.5);
    ASSERT_TRUE(at(heat::name, 9));
    EXPECT_EQ(fingers(), 1u) << "the finger on Drop Heat, over the heat modal";
    const double heat_before = me().getPoliceExposure()->getHeatValue(velmora2::server_time());
    EXPECT_GT(heat_before, 0) << "the purchase raised it";
    const auto gold = me().getGold();
    EXPECT_FALSE(engine::views().tap({0.5, 0.1})) << "only Drop Heat takes a touch";

    // The heat modal lies in the tutorial's window: found through the window's subviews.
    std::shared_ptr<engine::native_view> heat_view;
    for (const auto& m : modals())
        for (const auto& s : m->pdata()->subviews())
            if (s->name() == ui::heat_modal::kind_name) heat_view = s;
    ASSERT_TRUE(heat_view);
    auto* drop = heat_view->root_widget()->find_child("payoff").get();
    ASSERT_TRUE(drop);
    engine::sounds().clear_record();
    ASSERT_TRUE(tap_on(*drop));
    run(0.5);
    EXPECT_FALSE(engine::views().touch_filter()) << "the close button can be used now";
    EXPECT_LT(me().getGold(), gold) << "the heat modal's own drop took its price";
    EXPECT_LT(stored().heat, 0.01) << "and the server dropped the heat";
    ASSERT_TRUE(at(heat::name, 9)) << "the modal stays open showing the drop";
    auto* close = heat_view->root_widget()->find_child("close").get();
    ASSERT_TRUE(close);
    ASSERT_TRUE(tap_on(*close));
    ASSERT_TRUE(at(heat::name, 10));
    EXPECT_TRUE(panel().heat_drop_conn_id.active()) << "the click is given back before the last speech";
    dismiss_speech();
    run(0.2);
    expect_game_given_back();
    EXPECT_EQ(stored().tutorial_steps.at("HEAT"), "10_message7");

    ASSERT_TRUE(tap_on(heat_drop()));
    EXPECT_TRUE(modal<ui::heat_modal>()) << "a click on the heat drop opens the heat modal again";
}

// Too little gold for the drop: the heat modal ends at once, and the player sees both the
// not-enough-gold prompt and the last speech.
TEST_F(heat_test, without_the_gold_the_modal_ends_at_once_with_the_prompt_and_the_last_speech) {
    start_world(world(1, 500, 0, heat_rule()));
    play_to_the_heat_drop();
    ASSERT_TRUE(tap_on(heat_drop()));
    run(0.5);
    ASSERT_TRUE(at(heat::name, 9));
    engine::native_view* heat_view = nullptr;
    for (const auto& m : modals())
        for (const auto& s : m->pdata()->subviews())
            if (s->name() == ui::heat_modal::kind_name) heat_view = s.get();
    ASSERT_TRUE(heat_view);
    ASSERT_TRUE(tap_on(*heat_view->root_widget()->find_child("payoff")));
    ASSERT_TRUE(at(heat::name, 10));
    EXPECT_TRUE(modal<ui::not_enough_gold>());
    EXPECT_TRUE(speech_shown());
    EXPECT_EQ(modals().size(), 2u) << "the prompt over the last speech";
    engine::views().back();  // the prompt declined: the heat modal comes back, silently
    run(0.2);
    auto again = modal<ui::heat_modal>();
    ASSERT_TRUE(again);
    again->back();
    run(0.2);
    dismiss_speech();
    run(0.2);
    expect_game_given_back();
}

// A deal the police bust, ditched, is no deal that started: stage 4 waits on.
TEST_F(heat_test, a_bust_without_a_bribe_does_not_end_the_deal_stage) {
    start_world(world(1, 500, 20, heat_rule()));
    dismiss_speech();
    dismiss_speech();
    dismiss_speech();
    if (!main()->commodities_shown()) {
        ASSERT_TRUE(tap_on(*main()->ui.btn_market));
        run(0.4);
    }
    sim->raise(velmora2::native::raised_condition::bust);
    ASSERT_TRUE(tap_on(*card()->offer_row(0)));
    run(0.8);
    dismiss_speech();
    card()->deal_editor_shown()->finish(velmora2::native::deal_editor::RESULT_OK);
    for (int i = 0; i < 40 && !modal<ui::busted_modal>(); ++i) run(0.5);  // the chase, then the bust
    auto bust = modal<ui::busted_modal>();
    ASSERT_TRUE(bust) << "no BUSTING rule here: the ordinary bust screen";
    bust->back();  // ditched
    run(1.0);
    EXPECT_TRUE(at(heat::name, 4));
    machine().reset();
    run(0.2);
    expect_game_given_back();
    EXPECT_TRUE(panel().heat_drop_conn_id.active());
}

}  // namespace
