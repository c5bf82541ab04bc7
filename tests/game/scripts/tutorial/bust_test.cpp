// The busting tutorial over the simulated game server: the first bust names it and stands in for
// the bust screen; the runners and the detective speak, the real bust screen shows with only its
// Bribe usable after a second, and the pay-off goes to the server, which has this bribe on the
// house; a refused pay-off still ends the tutorial with its last speech.

#include <gtest/gtest.h>

#include <string>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/tutorial/bust.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/network/deal_requests.hpp"
#include "native/network/network.hpp"
#include "tests/game/scripts/tutorial/tutorial_fixture.hpp"

namespace {

namespace bust = ui::bust_tutorial;

nlohmann::json bust_rule() { return nlohmann::json::array({{{"name", "BUSTING"}, {"bust", true}, {"free_bribe", true}}}); }

class bust_test : public velmora_test::tutorial_fixture {
protected:
    void SetUp() override {
        tutorial_fixture::SetUp();
        start_world(world(1, 500, 10, bust_rule()));
        if (!main()->commodities_shown()) {
            ASSERT_TRUE(tap_on(*main()->ui.btn_market));
            run(0.4);
        }
    }
    // A purchase the server busts; the chase plays, then the tutorial starts in place of the
    // bust screen.
    void get_busted() {
        sim->raise(velmora2::native::raised_condition::bust);
        auto card = main()->market().card(1);
        ASSERT_TRUE(tap_on(*card->offer_row(0)));
        run(0.8);
        ASSERT_TRUE(card->deal_editor_shown());
        card->deal_editor_shown()->finish(velmora2::native::deal_editor::RESULT_OK);  // as the console's deal
        for (int i = 0; i < 80 && !machine().current_stage(); ++i) {
            if (auto chase = modal<ui::chase_view>()) chase->back();  // skipped
            run(0.25);
        }
        ASSERT_TRUE(at(bust::name, 1));
        EXPECT_FALSE(modal<ui::busted_modal>()) << "no bust screen of its own";
    }
    static engine::native_view* bust_screen() {
        for (const auto& m : modals())
            for (const auto& s : m->pdata()->subviews())
                if (s->name() == ui::busted_modal::kind_name) return s.get();
        return nullptr;
    }
    static const engine::widget& bust_part(const char* id) { return *bust_screen()->root_widget()->find_child(id); }
    static std::string speaker() {
        auto brief = modal<ui::brief_view>();
        return brief ? brief->ui.name->text() : std::string();
    }
};

TEST_F(bust_test, played_through_the_bribe_goes_to_the_server_on_the_house) {
    get_busted();
    const auto& params = *velmora2::tutorials().bust_params;
    const auto& runners = velmora2::couriers();
    const int busted = params.courier_tag;
    const int expected_speaker = busted == 2 ? 1 : 2;
    EXPECT_EQ(bust::speaker_tag(), expected_speaker);
    EXPECT_EQ(speaker(), runners.name(expected_speaker));
    EXPECT_NE(modal<ui::brief_view>()->ui.text->text().find(runners.name(busted)), std::string::npos);
    dismiss_speech();
    EXPECT_EQ(speaker(), runners.name(expected_speaker));
    dismiss_speech();
    ASSERT_TRUE(at(bust::name, 3));
    EXPECT_TRUE(modal<ui::brief_police_view>());
    dismiss_speech();
    dismiss_speech();

    ASSERT_TRUE(at(bust::name, 5));
    const auto gold = stored().gold;
    EXPECT_EQ(me().getGold(), gold + static_cast<std::int64_t>(params.payoff_price)) << "credited locally";
    ASSERT_TRUE(bust_screen());
    EXPECT_FALSE(bust_screen()->enabled()) << "off for its first second";
    run(1.1);
    ASSERT_TRUE(at(bust::name, 6));
    EXPECT_TRUE(bust_screen()->enabled());
    EXPECT_EQ(engine::views().touch_filter(), bust_part("bribe").screen_rect());
    tap_on(bust_part("ditch"));
    EXPECT_TRUE(at(bust::name, 6)) << "only Bribe takes a touch";
    EXPECT_EQ(fingers(), 1u);

    engine::sounds().clear_record();
    ASSERT_TRUE(tap_on(bust_part("bribe")));
    ASSERT_TRUE(at(bust::name, 7));
    EXPECT_EQ(engine::sounds().heard().front(), "ui/SFX_Premium_Purchase.wav");
    EXPECT_FALSE(bust_screen());
    run(0.5);  // the pay-off's answer
    EXPECT_EQ(speaker(), runners.name(busted)) << "the busted runner thanks the player";
    EXPECT_EQ(me().getGold(), gold) << "the server's gold: nothing taken, the local credit gone";
    EXPECT_EQ(stored().gold, gold);
    EXPECT_FALSE(stored().bust) << "settled";
    EXPECT_EQ(me().getBusyCouriersCount(), 1) << "the runner went with the load";
    dismiss_speech();
    run(0.3);
    expect_game_given_back();
    EXPECT_EQ(stored().tutorial_steps.at("BUSTING"), "7_message5");
    EXPECT_EQ(me().getActiveTrigger(), "");
    const auto& pre = engine::textures().preloaded();
    EXPECT_EQ(std::count(pre.begin(), pre.end(), runners.image_large[velmora2::couriers_record::index(busted)]), 0);
}

// The pay-off refused (the bust settled meanwhile): the busy overlay goes, the player's state is
// asked for again, and the last speech ends the tutorial; no critical error, no reset.
TEST_F(bust_test, a_refused_pay_off_closes_the_overlay_and_goes_on_to_the_last_speech) {
    get_busted();
    for (int i = 0; i < 4; ++i) dismiss_speech();
    run(1.1);
    ASSERT_TRUE(at(bust::name, 6));
    const double price = velmora2::tutorials().bust_params->payoff_price;
    auto settle = velmora2::native::network::pay_off_request("gold", price);
    settle.on_completed = [](const velmora2::xml_node&) {};
    velmora2::native::network::push_back(std::move(settle));
    run(0.3);
    ASSERT_FALSE(stored().bust) << "settled before the tutorial's pay-off";

    ASSERT_TRUE(tap_on(bust_part("bribe")));
    ASSERT_TRUE(at(bust::name, 7));
    run(0.5);
    EXPECT_EQ(ui::event_view::count(), 0u) << "the busy overlay is closed";
    EXPECT_TRUE(speech_shown()) << "the last speech";
    EXPECT_EQ(me().getGold(), stored().gold) << "the state asked for again: the local credit gone";
    dismiss_speech();
    run(0.3);
    expect_game_given_back();
    EXPECT_EQ(stored().tutorial_steps.at("BUSTING"), "7_message5") << "ended, not reset by a critical error";
}

// The speaker rule across runs of one process: the speaker remembered is not the runner busted.
TEST_F(bust_test, the_runner_busted_never_speaks_first) {
    struct run_case {
        int busted;
        int speaker;
    };
    // First run: runner 2 speaks, or runner 1 when runner 2 is busted; later runs go on from there.
    const run_case runs[] = {{2, 1}, {1, 2}, {2, 1}, {3, 1}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.busted);
        velmora2::bust_details d = bust::default_bust_params();
        d.courier_tag = r.busted;
        velmora2::tutorials().bust_params = d;
        machine().start(std::string(bust::name), velmora2::tutorials().list.at(std::string(bust::name)));
        EXPECT_EQ(bust::speaker_tag(), r.speaker);
        EXPECT_EQ(bust::busted_tag(), r.busted);
        machine().reset();
        dismiss_speech();  // the speech of the abandoned run closes with a tap, moving nothing
    }
    expect_game_given_back();
}

}  // namespace
