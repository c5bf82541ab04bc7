// The main screen's deal outcome: the caught chase and the bust screen with each of its
// choices (bribe with and without enough gold, share, ditch, Back), the pay-off request's body
// and its busy overlay, the BUSTING tutorial's hand-over, and the escape through the runaway
// screen.

#include "game/scripts/ui/main_view_outcome.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/facebook/facebook_service.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/chase_runaway_view.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/server/protocol.hpp"
#include "tests/game/scripts/ui/main_view_chase_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::busted_modal;

// 1/64 is exact in binary, so adding up many steps brings no rounding drift; the 70 steps in
// `end_chase` make 1.09375 s.
constexpr double frame = 1.0 / 64;

// Equal arguments give equal details, so a test can compare what a screen holds with a fresh
// `bust()` instead of keeping the one it passed in.
velmora2::bust_details bust(double price = 10) {
    velmora2::bust_details d;
    d.commodity_id = 3;
    d.amount = 12;
    d.cash = 840;
    d.location = "Harbour Row";
    d.courier_tag = 4;
    d.is_purchasing = true;
    d.payoff_price = price;
    return d;
}

// A test starts the chase, ends it with `end_chase` and then acts on the bust screen. The outcome
// is read from `handled`: empty while the deal is undecided, true once it is paid off, false once
// it is lost.
class outcome_test : public velmora_test::main_view_chase_fixture {
protected:
    // The player is logged in before the main screen is built, and the sound record is cleared
    // after both, so `heard()` starts with the sounds of the chase itself.
    void start(std::int64_t gold, bool share = false, double price = 10) {
        log_in_player(3, gold);
        build();
        engine::sounds().clear_record();
        ui::show_chase_busted(*view, bust(price), share, [this](bool b) { handled.push_back(b); });
    }

    // The loop keeps overwriting its result, so the last matching view in the list wins; with no
    // match the result is null.
    template <class T>
    static std::shared_ptr<T> top() {
        std::shared_ptr<T> found;
        for (auto& v : modal_views())
            if (auto t = std::dynamic_pointer_cast<T>(v)) found = t;
        return found;
    }
    // Ends the chase scene as its animation would, then steps past the bust screen's entry.
    void end_chase() {
        completed.notify();
        tick(frame, 70);
    }
    static std::vector<std::string> heard() { return engine::sounds().heard(); }

    // One entry per call of the outcome callback, so comparing with a one-element vector also
    // proves that it was called just once.
    std::vector<bool> handled;
};

TEST_F(outcome_test, the_caught_chase_shows_the_bust_and_a_bribe_within_the_gold_pays_it_off) {
    start(/*gold=*/10);
    ASSERT_EQ(chases.size(), 1u);
    EXPECT_EQ(chases[0].city, "Harbour Row");
    EXPECT_EQ(chases[0].courier_tag, 4);
    EXPECT_EQ(chases[0].commodity_id, 3);
    EXPECT_EQ(chases[0].amount, 12);
    EXPECT_TRUE(chases[0].busted);
    // The bust screen must not be there while the chase scene still plays; it comes with the
    // `completed` signal in `end_chase`.
    EXPECT_EQ(top<busted_modal>(), nullptr);

    // Cleared a second time so that the first two entries of `h` are the sounds made after the
    // chase ended.
    engine::sounds().clear_record();
    end_chase();
    auto screen = top<busted_modal>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->details, bust());
    EXPECT_EQ(screen->ui.share_button, nullptr);
    auto h = heard();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[0], "ui/SFX_Heat_Drop.wav");
    EXPECT_EQ(h[1], "ui/SFX_Busted.wav");

    // Gold exactly the price pays the bribe.
    server->reply(std::string(proto::pay_off_path));
    engine::sounds().clear_record();
    ASSERT_TRUE(tap(*screen->ui.bribe_button));
    EXPECT_EQ(heard().front(), "ui/SFX_Premium_Purchase.wav");
    // The answer is queued but not delivered before `run_network`, so this is the state in flight:
    // two event views are up and the callback has not been called.
    EXPECT_EQ(ui::event_view::count(), 2u);
    EXPECT_TRUE(handled.empty());
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(handled, std::vector<bool>{true});
    auto body = server->requests().back().body;
    EXPECT_EQ(server->requests().back().wire.path, proto::pay_off_path);
    EXPECT_EQ(body.name, "request");
    // The type tells this way of paying from the share, which sends "fb_share"; the cost is the
    // bust price, with 10.0 written as "10".
    EXPECT_EQ(body.type, std::optional<std::string>("gold"));
    ASSERT_EQ(body.children.size(), 1u);
    EXPECT_EQ(body.children[0].name, "cost");
    EXPECT_EQ(body.children[0].text_form(), "10");
    // Not lowered here: the server's answer carries the gold.
    EXPECT_EQ(velmora2::Player_GetInstance()->getGold(), 10);
}

TEST_F(outcome_test, a_bribe_one_gold_short_opens_the_gold_prompt_and_its_end_reopens_the_same_bust) {
    // One below the price of 10, the other side of the boundary from the test above, where exactly
    // 10 is enough; the prompt must ask for 10 - 9 = 1.
    start(/*gold=*/9);
    end_chase();
    auto first = top<busted_modal>();
    ASSERT_NE(first, nullptr);
    engine::sounds().clear_record();
    ASSERT_TRUE(tap(*first->ui.bribe_button));
    EXPECT_EQ(heard().front(), "ui/SFX_Cash_Out.wav");
    auto prompt = top<ui::not_enough_gold>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_DOUBLE_EQ(prompt->gold_missing, 1);
    // The bust screen is closed while the prompt is up, so the one found after Back has to be
    // newly made.
    EXPECT_EQ(top<busted_modal>(), nullptr);

    engine::views().back();
    auto again = top<busted_modal>();
    ASSERT_NE(again, nullptr);
    // `first` still keeps the old screen alive, so a new one can't land on the same address and
    // the inequality is reliable.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->details, bust());
    EXPECT_TRUE(handled.empty());
    // Earlier requests may be on record, so only the newest is checked not to be a pay-off.
    EXPECT_TRUE(server->requests().empty() || server->requests().back().wire.path != proto::pay_off_path);
}

TEST_F(outcome_test, ditch_and_back_lose_the_deal_without_a_request) {
    struct way {
        const char* name;
        bool ditch;
    };
    log_in_player(3, 10);
    build();
    // Both ways use the same main screen, so `handled` is cleared for each round, and a round must
    // leave no modal behind for the next.
    for (const way w : {way{"ditch", true}, way{"back", false}}) {
        SCOPED_TRACE(w.name);
        handled.clear();
        ui::show_chase_busted(*view, bust(), false, [this](bool b) { handled.push_back(b); });
        end_chase();
        auto screen = top<busted_modal>();
        ASSERT_NE(screen, nullptr);
        // Requests made before this point don't count; only growth from here on would mean that
        // losing the deal told the server something.
        const auto before = server->requests().size();
        if (w.ditch) {
            ASSERT_TRUE(tap(*screen->ui.ditch_button));
            auto confirm = top<ui::ditch_confirm>();
            ASSERT_NE(confirm, nullptr);
            // Ditching takes two taps: the deal is lost only after the confirmation, while Back
            // loses it at once.
            ASSERT_TRUE(tap(*confirm->ui.prompt.button));
        } else {
            engine::views().back();
        }
        EXPECT_EQ(handled, std::vector<bool>{false});
        EXPECT_EQ(server->requests().size(), before);
        EXPECT_FALSE(has_modal_views());
    }
}

TEST_F(outcome_test, a_share_pays_off_with_the_share_type_and_the_bust_price) {
    // With no gold the bribe is out of reach, and a price other than the default 10 shows that the
    // cost sent comes from this bust.
    start(/*gold=*/0, /*share=*/true, /*price=*/25);
    end_chase();
    auto screen = top<busted_modal>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->ui.share_button, nullptr);
    server->reply(std::string(proto::pay_off_path));
    ASSERT_TRUE(tap(*screen->ui.share_button));
    engine::graph_reply ok;
    ok.ok = true;
    // The index picks the newest graph request, so the tap must already have made one. The pay-off
    // is sent only after this successful answer.
    engine::facebook().answer_graph(engine::facebook().graph_requests().size() - 1, ok);
    EXPECT_EQ(heard().back(), "ui/UI_Click_05.wav");
    run_network();
    EXPECT_EQ(handled, std::vector<bool>{true});
    auto body = server->requests().back().body;
    EXPECT_EQ(body.type, std::optional<std::string>("fb_share"));
    EXPECT_EQ(body.child("cost")->text_form(), "25");
}

TEST_F(outcome_test, a_refused_pay_off_closes_the_overlay_brings_the_cards_back_and_goes_no_further) {
    start(/*gold=*/10);
    end_chase();
    server->error(std::string(proto::pay_off_path), 99, "refused");
    ASSERT_TRUE(tap(*top<busted_modal>()->ui.bribe_button));
    // The card area is emptied while the pay-off is in flight; the refusal has to fill it again.
    EXPECT_TRUE(view->ui.animations.empty());
    run_network();
    EXPECT_EQ(ui::event_view::count(), 0u);
    // A refusal is neither outcome: the callback gets no false either.
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(view->ui.animations.empty()) << "the card area comes back";
    EXPECT_FALSE(callbacks->calls.empty()) << "the general handling took the error";
}

TEST_F(outcome_test, the_busting_trigger_hands_the_bust_to_the_tutorial) {
    // Added before `start` logs the player in, so that the trigger is already active when the
    // chase ends.
    player_parts.push_back(leaf(proto::active_trigger, "BUSTING"));
    bool started = false;
    velmora2::tutorials().list["BUSTING"] = {velmora2::tutorial_stage{[&started] { started = true; }, {}}};
    start(/*gold=*/10);
    end_chase();
    EXPECT_EQ(top<busted_modal>(), nullptr);
    // The callback is told false at once, without a choice by the player, and the details are kept
    // in `bust_params` for the tutorial.
    EXPECT_EQ(handled, std::vector<bool>{false});
    ASSERT_TRUE(velmora2::tutorials().bust_params.has_value());
    EXPECT_EQ(*velmora2::tutorials().bust_params, bust());
    auto h = heard();
    // Both sounds are still played on this path, but their order is left open here.
    EXPECT_NE(std::find(h.begin(), h.end(), "ui/SFX_Busted.wav"), h.end());
    EXPECT_NE(std::find(h.begin(), h.end(), "ui/SFX_Heat_Drop.wav"), h.end());
}

TEST_F(outcome_test, the_busting_trigger_while_another_tutorial_runs_shows_the_bust_screen) {
    player_parts.push_back(leaf(proto::active_trigger, "BUSTING"));
    velmora2::tutorials().list["BUSTING"] = {velmora2::tutorial_stage{[] {}, {}}};
    // This tutorial is already at a stage when the chase ends, so BUSTING can't start and the bust
    // takes its normal way, leaving `bust_params` unset.
    velmora2::tutorial().start("HEAT", {velmora2::tutorial_stage{[] {}, {}}, velmora2::tutorial_stage{[] {}, {}}});
    start(/*gold=*/10);
    end_chase();
    EXPECT_NE(top<busted_modal>(), nullptr);
    EXPECT_FALSE(velmora2::tutorials().bust_params.has_value());
    EXPECT_TRUE(handled.empty());
}

TEST_F(outcome_test, an_escape_plays_the_chase_then_the_runaway_screen_and_calls_back_when_it_closes) {
    log_in_player(3, 10);
    build();
    int ended = 0;
    // The empty city becomes "NY" in the chase scene; 6 is the courier's tag and the final 5 is
    // the reward, shown as "5 RP".
    ui::show_chase_runaway(*view, "", 6, 2, 7, 5, [&ended] { ++ended; });
    ASSERT_EQ(chases.size(), 1u);
    EXPECT_FALSE(chases[0].busted);
    EXPECT_EQ(chases[0].city, "NY");
    EXPECT_EQ(chases[0].courier_tag, 6);
    // No frames are stepped here: the runaway screen must be open as soon as the chase signals its
    // end.
    completed.notify();
    auto runaway = top<ui::chase_runaway_view>();
    ASSERT_NE(runaway, nullptr);
    EXPECT_EQ(runaway->ui.reward->text(), "5 RP");
    // The callback waits for the runaway screen to close, not for the chase to end.
    EXPECT_EQ(ended, 0);
    engine::views().back();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(has_modal_views());
}

}  // namespace
