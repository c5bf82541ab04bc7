// The main screen in a harness standing in for the game start: built with the view builder as
// the first window of a window stack, initialised after a scripted login.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/sound/sound_pool.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/network/game_online_controller.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"

#include "game/scripts/ui/crew_locked.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace proto = velmora2::native::protocol;

// Drives the main view through its market and map modes, its footer and the heat drop offer, with
// time passed in by hand through update(). A test logs a player in first and then calls build(),
// because the view takes its level, locks and runner from the session. Each mode holds one of two
// counted locks, on the footer or on the map button, and a switch hands the hold over when it
// ends. Screens outside the view are seen as strings in nav->calls, its own dialogs among the
// modal views, and requests and replies pass through a scripted server once run_network() is
// called.
class main_view_test : public velmora_test::main_view_fixture {};

// The invariant is that exactly one mode lock is held at rest: in market mode the footer's count
// is 1 and the map button's 0, so the footer is disabled while the button leading to the map
// works. Other tests start from this state without checking it again.
TEST_F(main_view_test, init_ends_in_market_mode_with_the_lock_invariant) {
    log_in_player();
    build();
    EXPECT_TRUE(view->commodities_shown());
    EXPECT_FALSE(view->switching());
    EXPECT_EQ(view->footer_lock().locks(), 1);
    EXPECT_EQ(view->show_map_lock().locks(), 0);
    EXPECT_FALSE(view->ui.footer->enabled());
    EXPECT_TRUE(view->ui.btn_show_map->enabled());
    EXPECT_FALSE(view->ui.map_tile->input_enabled());
    EXPECT_EQ(velmora2::TileDatabase().getCurrentEvent(), "home");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Menu_Close.wav", "ui/SFX_Menu_Woosh_Open.wav"}));
    EXPECT_DOUBLE_EQ(view->ui.commodities->requested_origin().y, 0);
    EXPECT_EQ(view->title(), "");
    // Strictly between 0 and 1, since the switch test takes 1 - commodities_y() as the distance
    // the commodities travel.
    EXPECT_GT(view->commodities_y(), 0);
    EXPECT_LT(view->commodities_y(), 1);
    EXPECT_EQ(engine::textures().preloaded().size(), 14u);
    EXPECT_NE(screen().find("map_widget"), std::string::npos);
}

// The tutorial flag has to be set before build(), as the choice of mode falls during
// initialisation. The lock counts come out the other way round from market mode.
TEST_F(main_view_test, while_a_tutorial_runs_init_leaves_the_map_shown) {
    log_in_player();
    nav->tutorial = true;
    build();
    EXPECT_FALSE(view->commodities_shown());
    EXPECT_EQ(view->footer_lock().locks(), 0);
    EXPECT_EQ(view->show_map_lock().locks(), 1);
    EXPECT_TRUE(view->ui.footer->enabled());
}

// Recomputes the expected curves independently for six frames of 0.05 s, which fill the 0.3 s
// switch exactly.
TEST_F(main_view_test, the_switch_to_map_mode_runs_frame_by_frame) {
    log_in_player();
    build();
    const double y_end = 1 - view->commodities_y();
    view->show_map(true);
    EXPECT_FALSE(view->commodities_shown());  // the flag changes when the switch starts
    EXPECT_EQ(view->footer_lock().locks(), 1);  // the locks when it ends
    const anim::bezier e{0.5, -0.15, 1, -0.15};
    for (int frame = 1; frame <= 6; ++frame) {
        view->update(0.05);
        double t = std::min(1.0, frame * 0.05 / 0.3);
        // The commodities and the map grid use only the first 70% of the switch. Frame 3 has t =
        // 0.5 and c = 0.714; frame 5 has t = 0.833, so c is already 1 and both stand still for the
        // rest.
        double c = std::min(t, 0.7) / 0.7;
        EXPECT_NEAR(view->ui.commodities->requested_origin().y, y_end * e(c, 0.3), 1e-9) << "frame " << frame;
        // The footer moves only in the second half: f stays 0 up to frame 3, is 0.333 in frame 4
        // and 1 in frame 6.
        double f = (std::max(t, 0.5) - 0.5) / 0.5;
        // k is the share of the extra width still left. It is 1 at f = 0 and 0 at f = 1, but frame
        // 5 gives about -0.014, so the footer gets slightly narrower than its default size before
        // it settles. Limiting k to 0 would break the match.
        double k = 1 - (-1.5625 * f * f + 2.5625 * f);
        double w = view->default_footer_size().x + k * (view->extended_footer_size().x - view->default_footer_size().x);
        EXPECT_NEAR(view->ui.footer->requested_width().value_or(0), w, 1e-9) << "frame " << frame;
        EXPECT_NEAR(view->ui.map_tile->grid_opacity(), c, 1e-9);
        // The sixth frame finishes the switch, so switching() is checked as true only up to the
        // fifth.
        if (frame < 6) {
            EXPECT_TRUE(view->switching());
        }
    }
    EXPECT_FALSE(view->switching());
    EXPECT_EQ(view->footer_lock().locks(), 0);
    EXPECT_EQ(view->show_map_lock().locks(), 1);
    EXPECT_TRUE(view->ui.map_tile->input_enabled());
    EXPECT_FALSE(view->ui.btn_show_map->enabled());
}

// Two switches must not overlap, or the lock counts would mix. After 0.1 s the first is cut short
// by finishing it, which is why the map button's lock already reads 1 while the way back is
// running.
TEST_F(main_view_test, a_switch_asked_for_during_the_other_completes_it_first) {
    log_in_player();
    build();
    view->show_map(true);
    view->update(0.1);
    view->hide_map(true);  // completes the map switch, then starts back
    EXPECT_TRUE(view->commodities_shown());
    EXPECT_TRUE(view->switching());
    EXPECT_EQ(view->show_map_lock().locks(), 1);
    view->update(0.3);
    EXPECT_EQ(view->footer_lock().locks(), 1);
    EXPECT_EQ(view->show_map_lock().locks(), 0);
    // Asking for the mode there is changes nothing.
    view->hide_map(true);
    // A repeated request must start no animation and take no second lock.
    EXPECT_FALSE(view->switching());
}

// try_handle_back() returns true when the view has used the key and false when it leaves it to the
// caller. The order tested is: open deal editor, then mode switch, with a busy animation queue
// using the key up even in map mode.
TEST_F(main_view_test, back_follows_the_mode_and_the_animation_queue) {
    log_in_player();
    build();
    ui::core::view_controller().instance();
    // The card on screen may use Back: an open deal editor closes.
    auto card = view->market().card(1);
    ASSERT_TRUE(card);
    card->setDealEditor(card->createDealEditor(velmora2::ShopIndex(), card->mode()));
    // One press does one thing: closing the editor leaves the mode alone, so a second press is
    // needed to reach the map.
    EXPECT_TRUE(view->try_handle_back());
    EXPECT_TRUE(view->commodities_shown());
    // Otherwise market mode switches to the map.
    EXPECT_TRUE(view->try_handle_back());
    EXPECT_FALSE(view->commodities_shown());
    // During the switch to the map Back counts as in map mode.
    EXPECT_FALSE(view->try_handle_back());
    view->update(0.3);
    EXPECT_FALSE(view->try_handle_back());
    // A queued animation swallows it.
    view->ui.animations.push(anim::delay::create({.time = 1}));
    EXPECT_TRUE(view->try_handle_back());
    // Runs out the one-second delay, after which map mode lets the key through again.
    view->update(1);
    EXPECT_FALSE(view->try_handle_back());
}

// A click while the animation queue is busy leaves the mode as it was; the click made after the
// one-second delay has run out starts the switch.
TEST_F(main_view_test, a_tap_on_the_map_strip_waits_for_the_card_animations) {
    log_in_player();
    build();
    view->ui.animations.push(anim::delay::create({.time = 1}));
    view->ui.btn_show_map->click();
    EXPECT_TRUE(view->commodities_shown());
    view->update(1);
    view->ui.btn_show_map->click();
    EXPECT_FALSE(view->commodities_shown());
}

// The lock is a count and not a flag: market mode holds 1 and the gesture makes it 2. Releasing
// the gesture brings it back to 1, so the footer must still be disabled.
TEST_F(main_view_test, trade_gesture_locks_add_to_the_mode_locks) {
    log_in_player();
    build();
    view->lock_trade_gesture();
    EXPECT_EQ(view->footer_lock().locks(), 2);
    view->unlock_trade_gesture();
    EXPECT_FALSE(view->ui.footer->enabled());
}

// Equipment opens at level 2 and crew at level 4, so the rows cover both sides of each limit.
// Records are restarted and bootstrapped before each login so that no level carries over from the
// row before.
TEST_F(main_view_test, footer_lock_buttons_follow_the_level_and_the_balance_values) {
    struct row {
        int level;
        bool equipment_locked;
        bool crew_locked;
    };
    for (row r : {row{1, true, true}, row{2, false, true}, row{3, false, true}, row{4, false, false}}) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        restart_game_records();
        util::bootstrap();
        log_in_player(r.level);
        build();
        EXPECT_EQ(view->ui.btn_equipment->isLocked(), r.equipment_locked);
        EXPECT_EQ(view->ui.btn_crew->isLocked(), r.crew_locked);
        EXPECT_EQ(view->ui.btn_equipment->required_level(), 2);
        EXPECT_EQ(view->ui.btn_crew->required_level(), 4);
    }
}

// The tracker answers yes only for "skills" at level 4, so a count of 1 on the crew button shows
// that it asks about that category, and 0 on equipment that it does not.
TEST_F(main_view_test, new_item_marks_come_from_the_tracker) {
    log_in_player(4);
    nav->new_items = [](std::string_view category, int level) { return category == "skills" && level == 4; };
    build();
    EXPECT_EQ(view->ui.btn_crew->new_items_count(), 1);
    EXPECT_EQ(view->ui.btn_equipment->new_items_count(), 0);
}

// At level 1 both buttons are locked, yet they react differently: equipment only shakes, while
// crew opens a notice.
TEST_F(main_view_test, locked_buttons_shake_or_explain) {
    log_in_player(1);
    build();
    view->hide_map(false);
    // With false the switch is completed at once, so the footer can be used on the next line
    // without an update().
    view->show_map(false);
    view->ui.btn_equipment->click();
    EXPECT_TRUE(view->ui.btn_equipment->shaking());
    EXPECT_EQ(stack->size(), 0u);
    view->ui.btn_crew->click();
    ASSERT_TRUE(has_modal_views());
    EXPECT_EQ(modal_views().back()->get_type(), "ui.crew_locked");
}

TEST_F(main_view_test, the_footer_opens_its_screens_through_the_navigator) {
    log_in_player(5);
    build();
    view->show_map(false);
    struct row {
        // A pointer to member lets one loop body tap different buttons of the same record.
        std::shared_ptr<engine::button> ui::main_view::ui_record::*button;
        std::string call;
    };
    for (row r : {row{&ui::main_view::ui_record::btn_leaderboard, "show_leaderboard"},
                  row{&ui::main_view::ui_record::btn_bank, "show_store"}}) {
        SCOPED_TRACE(r.call);
        nav->calls.clear();
        ASSERT_TRUE(tap(*(view->ui.*r.button)));
        EXPECT_EQ(nav->calls, (std::vector<std::string>{r.call}));
    }
    nav->calls.clear();
    ASSERT_TRUE(tap(*view->ui.btn_equipment));
    ASSERT_TRUE(tap(*view->ui.btn_crew));
    // At level 5 neither button is locked, so both taps reach the navigator, in tap order.
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"show_equipment", "show_crew"}));
    EXPECT_EQ(stack->size(), 0u) << "the screen pushes nothing itself";
    // The crew-locked notice is the screen's own dialog.
    ui::show_crew_locked();
    ASSERT_TRUE(has_modal_views());
    EXPECT_EQ(modal_views().back()->get_type(), "ui.crew_locked");
}

TEST_F(main_view_test, runners_busy_and_the_level_up_go_to_the_navigator) {
    log_in_player();
    build();
    // Drops calls recorded so far, so that the exact comparison below sees just these two.
    nav->calls.clear();
    view->show_runners_busy();
    view->show_levelup(3);
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"show_runners_busy", "show_levelup 3"}));
    EXPECT_FALSE(has_modal_views()) << "the shell's navigator shows them";
}

// The offer and the place name take turns: showing one hides the other, and hiding the offer also
// stops the button's shaking. With 50 heat points the price is 10.
TEST_F(main_view_test, heat_drop_offer_names_the_first_free_runner) {
    log_in_player(1, 10, 50);
    build();
    view->ui.show_context_payoff();
    EXPECT_TRUE(view->ui.context_payoff_frame->visible());
    EXPECT_FALSE(view->ui.geoname_frame->visible());
    EXPECT_TRUE(view->ui.payoff->shaking());
    EXPECT_EQ(view->ui.context_payoff_avatar->texture(), "ui/runners/ch_runner_avatar_6:filtered");
    EXPECT_EQ(view->ui.context_payoff_title->text(), "Runner, Yuri");
    view->update(1.0 / 60);
    EXPECT_EQ(view->ui.payoff->price(), "10");
    view->ui.hide_context_payoff();
    EXPECT_FALSE(view->ui.payoff->shaking());
    EXPECT_TRUE(view->ui.geoname_frame->visible());
}

// With no runner to pick, the title still needs a speaker and falls back to a fixed name.
TEST_F(main_view_test, heat_drop_offer_without_runners_speaks_as_runner_one) {
    log_in();  // a player without runner slots
    build();
    view->ui.show_context_payoff();
    EXPECT_EQ(view->ui.context_payoff_title->text(), "Runner, Brick");
}

// Each row rebuilds the session, player and controller, so gold, heat and queued requests start
// fresh. With 50 points the price is 10: 10 gold is just enough and leaves 0, while 5 gold leaves
// 5 missing and changes nothing.
TEST_F(main_view_test, heat_drop_branches) {
    struct row {
        std::string name;
        std::int64_t gold;
        double points;
        std::string sound;
        std::int64_t gold_after;
        bool offer_hidden;
        bool request_sent;
    };
    std::vector<double> missing_gold;
    for (const row& r : {row{"nothing to drop", 10, 0, "ui/UI_Click_05.wav", 10, false, false},
                         row{"price equal to the gold", 10, 50, "ui/SFX_Heat_Drop.wav", 0, true, true},
                         row{"too little gold", 5, 50, "ui/SFX_Cash_Out.wav", 5, false, false}}) {
        SCOPED_TRACE(r.name);
        restart_game_records();
        util::bootstrap();
        velmora2::native::network::reset_queue();
        velmora2::Player_Destroy();
        start_session();
        network::online_controller().set_default(network::game_online_controller::create());
        log_in_player(1, r.gold, r.points);
        build();
        server->reply(std::string(proto::reset_heat_path));
        view->ui.show_context_payoff();
        // Cleared after the offer is shown, so that the first sound recorded is the one for the
        // click.
        engine::sounds().clear_record();
        std::size_t requests = server->requests().size();
        view->ui.payoff->click();
        auto p = velmora2::Player_GetInstance();
        EXPECT_EQ(sounds().front(), r.sound);
        // Checked before run_network(): the gold is taken locally at the click, ahead of the
        // server's answer.
        EXPECT_EQ(p->getGold(), r.gold_after);
        EXPECT_EQ(!view->ui.context_payoff_frame->visible(), r.offer_hidden);
        for (const auto& m : modal_views())
            if (auto prompt = std::dynamic_pointer_cast<ui::not_enough_gold>(m)) missing_gold.push_back(prompt->gold_missing);
        run_network();
        EXPECT_EQ(server->requests().size() > requests, r.request_sent);
        if (r.request_sent) {
            EXPECT_EQ(server->requests().back().wire.path, proto::reset_heat_path);
            EXPECT_EQ(p->getPoliceExposure()->getResetPrice(velmora2::server_time()), 0);
        }
    }
    // Collected across all rows, so a single entry of 10 - 5 = 5 also proves that the other two
    // rows opened no prompt.
    EXPECT_EQ(missing_gold, (std::vector<double>{5}));
}

// The click spends the 10 gold at once; when the server refuses, both sides of the trade must be
// undone. Gold returns to 10, and a reset price of 10 instead of 0 shows that the heat is back
// too.
TEST_F(main_view_test, a_refused_heat_drop_gives_back_gold_and_heat) {
    log_in_player(1, 10, 50);
    build();
    server->error(std::string(proto::reset_heat_path), proto::error_price_changed, "the heat drop costs 11 gold");
    view->ui.payoff->click();
    auto p = velmora2::Player_GetInstance();
    EXPECT_EQ(p->getGold(), 0);
    run_network();
    EXPECT_EQ(p->getGold(), 10);
    EXPECT_EQ(p->getPoliceExposure()->getResetPrice(velmora2::server_time()), 10);
    EXPECT_EQ(sounds().back(), "ui/UI_Error.wav");
    ASSERT_TRUE(has_modal_views());
    EXPECT_NE(screen().find("Synchronization error"), std::string::npos);
}

}  // namespace
