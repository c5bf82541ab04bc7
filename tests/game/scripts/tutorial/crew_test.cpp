// The crew tutorial played through by taps over the simulated game server, and the ways it never
// leaves the game locked: a hire that does not start gives the touches and the finger back, a
// delivery that ends by itself opens the add-to-crew confirmation, the crew button opens the
// crew whatever the level, and the runs that skip to stage 9 or 10.

#include <gtest/gtest.h>

#include <string>

#include "game/scripts/tutorial/crew.hpp"
#include "game/scripts/ui/crew_member_confirmation.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "native/network/crew_upgrades.hpp"
#include "tests/game/scripts/tutorial/tutorial_fixture.hpp"

namespace {

namespace crew = ui::crew_tutorial;

nlohmann::json crew_rule() { return nlohmann::json::array({{{"name", "CREW"}, {"level", 1}}}); }

class crew_test : public velmora_test::tutorial_fixture {
protected:
    static std::shared_ptr<ui::crew_view> crew_screen() {
        auto top = velmora2::window_frame().stack->top();
        return std::dynamic_pointer_cast<ui::crew_view>(top);
    }
    static int suppliers_id() { return velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkill("ITEM")->getId(); }
    std::int64_t stored_suppliers() const {
        if (!stored().skills) return 1;  // a new player's
        auto it = stored().skills->find("ITEM");
        return it == stored().skills->end() ? 0 : it->second;
    }
    // Stages 1 to 6, to the suppliers' rows with the finger on Hire.
    void play_to_the_hire() {
        ASSERT_TRUE(at(crew::name, 1));
        dismiss_speech();
        dismiss_speech();
        dismiss_speech();
        ASSERT_TRUE(at(crew::name, 4));
        EXPECT_FALSE(main()->ui.btn_crew->isLocked()) << "unlocked before its stage, whatever the level";
        EXPECT_EQ(engine::views().touch_filter(), main()->ui.btn_crew->screen_rect());
        ASSERT_TRUE(tap_on(*main()->ui.btn_crew));
        EXPECT_EQ(engine::views().touch_filter(), (engine::rect{{0, 0}, {0, 0}})) << "no touch for 1.5 s";
        ASSERT_TRUE(crew_screen()) << "the crew screen, not the crew-locked notice";
        EXPECT_FALSE(modal<ui::core::dialog_base>());
        run(1.5);
        ASSERT_TRUE(at(crew::name, 5));
        dismiss_speech();
        ASSERT_TRUE(at(crew::name, 6));
        auto& tile = *crew_screen()->skills[1]->button;
        EXPECT_EQ(engine::views().touch_filter(), tile.screen_rect());
        ASSERT_TRUE(tap_on(tile));
        EXPECT_FALSE(crew_screen()->pdata()->enabled()) << "the screen is off until stage 7";
        run(0.5);
        ASSERT_TRUE(at(crew::name, 7));
        EXPECT_EQ(crew_screen()->shown_skill->getId(), suppliers_id());
        EXPECT_FALSE(engine::views().touch_filter()) << "stage 7 limits nothing";
        EXPECT_FALSE(crew_screen()->skills_tab->enabled());
        EXPECT_FALSE(crew_screen()->upgrades_scroll->scroll_enabled());
        EXPECT_EQ(fingers(), 1u);
    }
    // The cash prompt closes with Back, the message box with its button, tapped.
    static void close_prompt() {
        auto box = modal<ui::information_view>();
        if (!box) {
            engine::views().back();
            run(0.2);
            return;
        }
        std::function<engine::widget*(engine::widget&)> button = [&button](engine::widget& w) -> engine::widget* {
            if (dynamic_cast<engine::text_button*>(&w)) return &w;
            for (const auto& c : w.children())
                if (auto* b = button(*c)) return b;
            return nullptr;
        };
        auto* ok = button(*box->ui.frame);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(tap_on(*ok));
    }
    std::shared_ptr<ui::upgrade_widget> row2() const { return crew_screen()->rows.at(crew::hired_level); }
    // The confirmation the crew screen opens: closing it adds the member.
    void close_confirmation() {
        auto notice = modal<ui::crew_member_confirmation>();
        ASSERT_TRUE(notice) << "the add-to-crew confirmation";
        notice->back();
        run(0.5);
    }
};

TEST_F(crew_test, played_through_by_taps_the_crew_screen_hires_boosts_and_adds_the_supplier) {
    start_world(world(4, 3000, 20, crew_rule()));
    EXPECT_FALSE(panel().ui.root_widget->enabled());
    expect_advisor_textures_preloaded();
    EXPECT_FALSE(main()->commodities_shown()) << "map mode at once";
    EXPECT_FALSE(main()->ui.map_tile->input_enabled()) << "the map is locked";
    play_to_the_hire();

    ASSERT_TRUE(tap_on(*row2()->buttons.buy));
    run(1.0);  // the hire's answer, then 0.5 s
    ASSERT_TRUE(at(crew::name, 8));
    EXPECT_EQ(engine::views().touch_filter(), row2()->buttons.boost->screen_rect());
    ASSERT_TRUE(tap_on(*row2()->buttons.boost));
    ASSERT_TRUE(at(crew::name, 9)) << "the tap moves on at once";
    run(0.5);  // the boost's answer: the crew screen opens the confirmation at once
    close_confirmation();
    ASSERT_TRUE(at(crew::name, 10)) << "the member joined";
    EXPECT_EQ(stored_suppliers(), 2);
    dismiss_speech();
    run(0.5);

    expect_game_given_back();
    EXPECT_TRUE(crew_screen()->skills_tab->enabled());
    EXPECT_TRUE(crew_screen()->upgrades_scroll->scroll_enabled());
    EXPECT_TRUE(main()->ui.map_tile->input_enabled());
    const std::vector<std::string> steps = {"1_message1", "2_message2", "3_message3", "4_open_crew_view", "5_message4",
                                            "6_switch_to_suppliers", "7_hire", "8_boost", "9_add_to_crew", "10_finished"};
    EXPECT_EQ(step_ids(crew::name), steps);
    EXPECT_EQ(stored().tutorial_steps.at("CREW"), "10_finished");
}

// Whichever way the hire does not start, the touches come back at the next frame and the finger
// is on Hire again with its tap handler, so the prompt closes and the player tries again.
TEST_F(crew_test, a_hire_that_does_not_start_gives_the_touches_and_the_finger_back) {
    struct row {
        const char* why;
        int level;
        std::int64_t money;
        std::int64_t shown_money;  // what the client has beyond the server's, 0: nothing
        bool prompt;               // a modal view to close (the cash prompt, the sync error)
    };
    const row rows[] = {
        {"the row is not for hire at this level", 1, 3000, 0, false},
        {"too little cash", 4, 1000, 0, true},
        {"the server refuses it", 4, 1000, 5000, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        if (&r != &rows[0]) {
            TearDown();
            SetUp();
        }
        start_world(world(r.level, r.money, 20, crew_rule()));
        play_to_the_hire();
        if (r.shown_money) me().addMoney(static_cast<double>(r.shown_money));
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            ASSERT_TRUE(tap_on(*row2()->buttons.buy));
            run(0.5);
            EXPECT_TRUE(at(crew::name, 7)) << "the stage waits on";
            EXPECT_FALSE(engine::views().touch_filter()) << "the touches are back";
            EXPECT_EQ(fingers(), 1u) << "the finger is on Hire again";
            EXPECT_EQ(modals().size(), r.prompt ? 1u : 0u);
            if (r.prompt) {
                close_prompt();
                EXPECT_EQ(modals().size(), 0u) << "the prompt closes";
            }
        }
        EXPECT_EQ(stored_suppliers(), 1) << "nothing hired";
        machine().reset();
        run(0.2);
        expect_game_given_back();
        EXPECT_TRUE(crew_screen()->skills_tab->enabled());
        EXPECT_TRUE(main()->ui.map_tile->input_enabled());
    }
}

// No gold for the boost: the delivery ends by itself during stage 8, and stage 9 opens the
// add-to-crew confirmation, which the delivered-member notice could not (it waits behind the
// tutorial).
TEST_F(crew_test, a_delivery_that_ends_by_itself_opens_the_add_to_crew_confirmation) {
    start_world(world(4, 3000, 0, crew_rule()));
    play_to_the_hire();
    ASSERT_TRUE(tap_on(*row2()->buttons.buy));
    run(1.0);
    ASSERT_TRUE(at(crew::name, 8));
    auto pending = me().getPendingSkill(suppliers_id(), crew::hired_level);
    ASSERT_TRUE(pending);
    wait(pending->getDeliveryEndTime() - velmora2::server_time() + 0.5);
    ASSERT_TRUE(at(crew::name, 9)) << "the delivery's end moved on";
    EXPECT_EQ(fingers(), 0u);
    EXPECT_FALSE(engine::views().touch_filter());
    run(0.6);
    close_confirmation();
    ASSERT_TRUE(at(crew::name, 10));
    EXPECT_EQ(stored_suppliers(), 2);
    dismiss_speech();
    run(0.5);
    expect_game_given_back();
}

// A supplier hired already: only the last speech, reported under its default name. One on its
// way: straight to waiting for it, locking nothing; the crew screen's boost opens the
// confirmation at once.
TEST_F(crew_test, a_run_skips_to_the_last_speech_or_to_the_waiting_for_the_supplier) {
    start_world([](nlohmann::json& w) {
        world(4, 3000, 20, crew_rule())(w);
        w["new_player"]["skills"]["ITEM"] = 2;
    });
    ASSERT_TRUE(at(crew::name, 10));
    EXPECT_TRUE(panel().ui.root_widget->enabled()) << "a skipping run locks nothing";
    dismiss_speech();
    run(0.5);
    expect_game_given_back();
    EXPECT_EQ(step_ids(crew::name), std::vector<std::string>{"10_unnamed_stage_10"});

    TearDown();
    SetUp();
    start_world(world(4, 3000, 20, nlohmann::json::array()));
    bool hired = false;
    velmora2::native::network::buy_upgrade({suppliers_id(), crew::hired_level, 1500}, [&hired](std::int64_t err, bool ok) {
        hired = err == 0 && ok;
    });
    run(0.5);
    ASSERT_TRUE(hired);
    ASSERT_EQ(sim->offer_tutorial("CREW"), "");
    velmora2::native::network::request_state();
    run(0.5);
    ASSERT_TRUE(at(crew::name, 9));
    EXPECT_TRUE(panel().ui.root_widget->enabled());
    EXPECT_FALSE(engine::views().touch_filter());
    if (main()->commodities_shown()) {
        ASSERT_TRUE(tap_on(*main()->ui.btn_show_map));
        run(0.4);
    }
    ASSERT_TRUE(tap_on(*main()->ui.btn_crew));
    ASSERT_TRUE(crew_screen());
    crew_screen()->skills[1]->button->click();
    ASSERT_TRUE(tap_on(*row2()->buttons.boost));
    run(0.5);
    close_confirmation();
    ASSERT_TRUE(at(crew::name, 10));
    dismiss_speech();
    run(0.5);
    expect_game_given_back();
    EXPECT_EQ(step_ids(crew::name), (std::vector<std::string>{"9_unnamed_stage_9", "10_finished"}));
    EXPECT_EQ(stored_suppliers(), 2);
}

}  // namespace
