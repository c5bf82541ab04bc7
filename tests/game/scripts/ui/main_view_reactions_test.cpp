// The main screen's reactions to the player: stats changes (cards, footer, tile scale), tutorial
// triggers and the TUTORIAL event, the notices of boosts that wear off, and the runners' pins.

#include <gtest/gtest.h>

#include <set>

#include "engine/location/location_provider.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/network/tutorial_online_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/placeholder_screens.hpp"
#include "game/scripts/ui/wore_off_notices.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;

class main_view_reactions_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player();
        build();
    }

    static velmora2::bonus_record boost(std::string type, double end) {
        return {std::move(type), {{"boost", 1.0, start_time - 10, end}}, 0, 0};
    }
    static velmora2::bonus_record protection(double end) { return {"PoliceProtectionBonus", {}, start_time - 10, end}; }

    static const velmora2::timed_event_queue* bonus_queue() { return velmora2::timed_events().find_queue("bonus_expired"); }
    static std::vector<std::string> waiting_events() {
        std::vector<std::string> out;
        for (const auto& e : velmora2::game_events().events()) out.push_back(e->id);
        return out;
    }
    // The kinds of the open modal views.
    std::vector<std::string> modal_kinds() const {
        std::vector<std::string> out;
        for (const auto& m : modal_views()) out.emplace_back(m->get_type());
        return out;
    }
    static void close(const ui::core::view_ptr& v) { v->back(); }

    // A tutorial of two stages under a trigger name.
    void register_tutorial(const std::string& name) {
        velmora2::tutorials().list[name] = {{[this] { ++stage_runs; }, {}}, {[this] { ++stage_runs; }, {}}};
    }
    int stage_runs = 0;
};

TEST_F(main_view_reactions_test, a_stats_change_refreshes_the_cards_the_footer_and_the_tile_scale) {
    velmora2::ClientFeatures().setState("map_disable_hd_tiles", false);
    build();
    EXPECT_TRUE(view->ui.btn_equipment->isLocked());
    EXPECT_EQ(view->ui.map_tile->tile_scale(), 4.0);
    server_state([](auto& s) {
        s.level = 4;
        s.item_prices = {{1, 31.0, 12.0}};
        s.storages = {{1, 7, 50}};
    });
    const auto& card = view->market().cards().at(1);
    EXPECT_EQ(card->offer_price(), 31);
    EXPECT_EQ(card->order_price(), 12);
    EXPECT_EQ(card->storage_usage(), 7);
    EXPECT_EQ(card->storage_capacity(), 50);
    EXPECT_FALSE(view->ui.btn_equipment->isLocked());
    EXPECT_FALSE(view->ui.btn_crew->isLocked());
    EXPECT_EQ(view->ui.map_tile->tile_scale(), 2.0);
}

TEST_F(main_view_reactions_test, a_known_trigger_queues_a_tutorial_that_runs_to_its_end) {
    register_tutorial("CREW");
    engine::locations().unlock_updates();  // the provider ready, as after the game's start
    int locks = engine::locations().lock_count();
    server_state([](auto& s) { s.active_trigger = "CREW"; });
    EXPECT_EQ(waiting_events(), (std::vector<std::string>{"TUTORIAL"}));
    // Stats changes while it waits replace it: one waits.
    server_state([](auto& s) { s.gold = 99; });
    EXPECT_EQ(waiting_events(), (std::vector<std::string>{"TUTORIAL"}));

    frames();
    ASSERT_TRUE(velmora2::tutorial().current_stage());
    EXPECT_EQ(velmora2::tutorial().name(), "CREW");
    EXPECT_EQ(stage_runs, 1);
    EXPECT_EQ(engine::locations().lock_count(), locks + 1);
    EXPECT_FALSE(view->ui.user_location_pin->rings_enabled());
    EXPECT_TRUE(velmora2::native::network::silent_retry());
    ASSERT_TRUE(velmora2::game_events().current_event());
    EXPECT_EQ(velmora2::game_events().current_event()->id, "TUTORIAL");
    // While it runs no stats change starts another.
    server_state([](auto& s) { s.gold = 5; });
    EXPECT_TRUE(waiting_events().empty());

    velmora2::tutorial().next_stage();
    velmora2::tutorial().next_stage();
    EXPECT_FALSE(velmora2::tutorial().current_stage());
    EXPECT_EQ(velmora2::Player_GetInstance()->getActiveTrigger(), "");
    EXPECT_TRUE(view->ui.user_location_pin->rings_enabled());
    EXPECT_EQ(engine::locations().lock_count(), locks);
    EXPECT_FALSE(velmora2::native::network::silent_retry());
    EXPECT_FALSE(velmora2::game_events().current_event());
    // The report of its last step goes out first, then the forced fix of its end: a busy
    // overlay and a position update.
    EXPECT_EQ(ui::event_view::count(), 1u);
    server->reply(std::string(proto::record_tutorial_step_path));
    server->reply(std::string(proto::update_geo_position_path));
    run_network();
    const auto paths = server->paths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[paths.size() - 2], proto::record_tutorial_step_path);
    EXPECT_EQ(paths.back(), proto::update_geo_position_path);
    EXPECT_EQ(ui::event_view::count(), 0u);
}

// An answer sent before the server took the last step in still names the trigger: the tutorial
// that just completed on this screen does not start again from it; another trigger does.
TEST_F(main_view_reactions_test, a_tutorial_completed_on_the_screen_does_not_start_again_from_a_late_answer) {
    register_tutorial("CREW");
    register_tutorial("HEAT");
    server_state([](auto& s) { s.active_trigger = "CREW"; });
    frames();
    ASSERT_TRUE(velmora2::tutorial().at_stage("CREW", 1));
    velmora2::tutorial().next_stage();
    velmora2::tutorial().next_stage();
    ASSERT_FALSE(velmora2::tutorial().current_stage());
    EXPECT_EQ(view->reactions().completed_tutorials(), std::set<std::string>{"CREW"});
    server_state([](auto& s) { s.active_trigger = "CREW"; });
    EXPECT_TRUE(waiting_events().empty()) << "not again";
    server_state([](auto& s) { s.active_trigger = "HEAT"; });
    EXPECT_EQ(waiting_events(), (std::vector<std::string>{"TUTORIAL"}));
}

TEST_F(main_view_reactions_test, the_tutorial_waits_while_a_window_is_pushed_or_a_modal_is_open) {
    register_tutorial("HEAT");
    auto window = ui::core::view::builder<ui::placeholder::crew_view>().build();
    stack->push_window(window);
    server_state([](auto& s) { s.active_trigger = "HEAT"; });
    frames(3);
    EXPECT_FALSE(velmora2::tutorial().current_stage());
    stack->pop_window();
    auto notice = ui::wore_off_cash_boost::show({});
    frames(3);
    EXPECT_FALSE(velmora2::tutorial().current_stage());
    close(notice);
    frames(2);
    EXPECT_TRUE(velmora2::tutorial().current_stage());
}

TEST_F(main_view_reactions_test, triggers_that_start_nothing) {
    // Not one of the four a stats change looks for.
    register_tutorial("BUSTING");
    server_state([](auto& s) { s.active_trigger = "BUSTING"; });
    EXPECT_TRUE(waiting_events().empty());
    // One of them without stages: its name is logged, once per stats change, as an argument.
    server_state([](auto& s) { s.active_trigger = "PASSIVE_TRADING"; });
    EXPECT_TRUE(waiting_events().empty());
    auto logged = log_texts(engine::log_level::debug);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "unknown tutorial requested: PASSIVE_TRADING"), 1);
    // The bust flow asks for its own name.
    server_state([](auto& s) { s.active_trigger = "BUSTING"; });
    EXPECT_TRUE(view->reactions().check_tutorial_trigger({"BUSTING"}));
    EXPECT_EQ(waiting_events(), (std::vector<std::string>{"TUTORIAL"}));
    // A stage that runs blocks every trigger.
    velmora2::tutorial().start("OTHER", {{[] {}, {}}});
    EXPECT_FALSE(view->reactions().check_tutorial_trigger({"BUSTING"}));
}

// A reset in the middle of a stage (as a critical server error makes one) takes the start's
// set-up back without clearing the trigger or telling the server anything, lets the next game
// events show, and leaves the game with touches and with its own request controller; the next
// stats change starts the same tutorial again at its stage 1.
TEST_F(main_view_reactions_test, a_reset_mid_stage_takes_the_tutorial_start_back) {
    auto game_controller = network::online_controller().default_controller();
    std::vector<std::string> trace;
    velmora2::tutorials().list["CREW"] = {
        velmora2::tutorial_stage([&trace](velmora2::tutorial_machine&) {
            trace.push_back("stage 1");
            auto& views = engine::views();
            views.set_touch_filter({0.4, 0.9}, {0.2, 0.1});
            auto& facade = network::online_controller();
            facade.set_default(network::tutorial_online_controller::create());
            return velmora2::stage_result{[&trace](velmora2::tutorial_machine&) { trace.push_back("clean 1"); }, "hire"};
        }),
        velmora2::tutorial_stage{}};
    engine::locations().unlock_updates();  // the provider ready, as after the game's start
    const int locks = engine::locations().lock_count();
    server_state([](auto& s) { s.active_trigger = "CREW"; });
    frames();
    ASSERT_TRUE(velmora2::tutorial().at_stage("CREW", 1));
    ASSERT_TRUE(engine::views().touch_filter());
    const auto requests = server->requests().size();

    velmora2::tutorial().reset();
    EXPECT_EQ(trace, (std::vector<std::string>{"stage 1", "clean 1"}));
    EXPECT_FALSE(velmora2::tutorial().current_stage());
    EXPECT_FALSE(engine::views().touch_filter()) << "touches reach the game again";
    EXPECT_EQ(network::online_controller().default_controller(), game_controller);
    EXPECT_EQ(engine::locations().lock_count(), locks);
    EXPECT_TRUE(view->ui.user_location_pin->rings_enabled());
    EXPECT_FALSE(velmora2::native::network::silent_retry());
    EXPECT_FALSE(velmora2::game_events().current_event()) << "the next game events may show";
    EXPECT_EQ(velmora2::Player_GetInstance()->getActiveTrigger(), "CREW") << "the trigger stays";
    run_network();
    EXPECT_EQ(server->requests().size(), requests) << "no report and no forced fix";
    EXPECT_EQ(ui::event_view::count(), 0u);

    // The trigger is still there: the next stats change starts the tutorial again at stage 1.
    server_state([](auto& s) { s.gold = 12; });
    frames();
    EXPECT_TRUE(velmora2::tutorial().at_stage("CREW", 1));
    EXPECT_EQ(trace.back(), "stage 1");
    EXPECT_EQ(engine::locations().lock_count(), locks + 1);
    velmora2::tutorial().reset();
    EXPECT_EQ(engine::locations().lock_count(), locks) << "each start's lock is released once";
}

TEST_F(main_view_reactions_test, a_server_trigger_name_is_only_an_argument_of_the_log_line) {
    const std::string name = "%s {0} [b]\x1b[2J";
    server_state([&](auto& s) { s.active_trigger = name; });
    EXPECT_FALSE(view->reactions().check_tutorial_trigger({name}));
    auto logged = log_texts(engine::log_level::debug);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "unknown tutorial requested: %s {0} [b]\\x1B[2J"), logged.end());
}

TEST_F(main_view_reactions_test, a_boost_that_wears_off_is_announced_when_no_modal_is_open) {
    server_state([](auto& s) { s.bonuses = {boost("CashBoostBonus", start_time + 60)}; });
    ASSERT_TRUE(bonus_queue());
    ASSERT_EQ(bonus_queue()->events.size(), 1u);
    EXPECT_EQ(bonus_queue()->events[0].event->when, start_time + 60);
    frames(3);
    EXPECT_TRUE(modal_views().empty());

    velmora2::native::clock().set(start_time + 60);
    frames();  // the timed routine queues the notice
    EXPECT_EQ(waiting_events(), (std::vector<std::string>{"BONUS_EXPIRED"}));
    EXPECT_TRUE(view->reactions().bonus_expired_events()->empty());
    frames();
    EXPECT_EQ(modal_kinds(), (std::vector<std::string>{"ui.wore_off_cash_boost"}));
    close(modal_views().back());
    EXPECT_FALSE(velmora2::game_events().current_event());
}

TEST_F(main_view_reactions_test, a_prolonged_boost_moves_its_notice_and_a_passed_one_gets_none) {
    server_state([](auto& s) { s.bonuses = {boost("RespectBoostBonus", start_time + 60), protection(start_time - 1)}; });
    ASSERT_EQ(bonus_queue()->events.size(), 1u) << "the protection had already ended";
    server_state([](auto& s) { s.bonuses = {boost("RespectBoostBonus", start_time + 600)}; });
    ASSERT_EQ(bonus_queue()->events.size(), 1u);
    EXPECT_EQ(bonus_queue()->events[0].event->when, start_time + 600);
    velmora2::native::clock().set(start_time + 100);
    frames(3);
    EXPECT_TRUE(modal_views().empty());
    velmora2::native::clock().set(start_time + 600);
    frames(2);
    EXPECT_EQ(modal_kinds(), (std::vector<std::string>{"ui.wore_off_rp_boost"}));
    close(modal_views().back());
    // Bought again after its notice: a new notice.
    server_state([](auto& s) { s.bonuses = {boost("RespectBoostBonus", start_time + 900)}; });
    ASSERT_EQ(bonus_queue()->events.size(), 1u);
    EXPECT_EQ(bonus_queue()->events[0].event->when, start_time + 900);
}

TEST_F(main_view_reactions_test, two_boosts_ending_in_the_same_second_give_two_notices_one_after_the_other) {
    server_state([](auto& s) {
        s.bonuses = {protection(start_time + 30), boost("CashBoostBonus", start_time + 30)};
    });
    EXPECT_EQ(bonus_queue()->events.size(), 2u);
    velmora2::native::clock().set(start_time + 30);
    frames(4);
    ASSERT_EQ(modal_kinds().size(), 1u);
    EXPECT_EQ(modal_kinds()[0], "ui.wore_off_cash_boost") << "the cash boost is looked at first";
    EXPECT_EQ(waiting_events(), (std::vector<std::string>{"BONUS_EXPIRED"}));
    close(modal_views().back());
    frames();
    EXPECT_EQ(modal_kinds(), (std::vector<std::string>{"ui.wore_off_bust_protection"}));
}

TEST_F(main_view_reactions_test, a_new_main_screen_makes_the_queue_anew_and_schedules_running_boosts) {
    server_state([](auto& s) { s.bonuses = {boost("CashBoostBonus", start_time + 60)}; });
    build();
    ASSERT_TRUE(view->reactions().bonus_expired_events());
    EXPECT_EQ(view->reactions().bonus_expired_events()->size(), 1u);
    EXPECT_EQ(bonus_queue()->events.size(), 1u);
}

TEST_F(main_view_reactions_test, runners_pins_follow_their_state) {
    // The login's runner 1 is on a deal, runner 2 free.
    EXPECT_TRUE(view->ui.dealers_overlay->has_courier(1));
    EXPECT_FALSE(view->ui.dealers_overlay->has_courier(2));
    velmora2::geo_point dealer{52.53, 13.41};
    server_state([&](auto& s) {
        s.couriers[0].state = velmora2::CourierStateNotOccupied;
        s.couriers[1].state = velmora2::CourierStateChased;
        s.couriers[1].deal_location = dealer;
    });
    EXPECT_FALSE(view->ui.dealers_overlay->has_courier(1));
    ASSERT_TRUE(view->ui.dealers_overlay->has_courier(2));
    EXPECT_EQ(view->ui.dealers_overlay->marker_of_courier(2)->where(), dealer);
    server_state([](auto& s) { s.couriers[1].state = velmora2::CourierStateBusted; });
    EXPECT_TRUE(view->ui.dealers_overlay->has_courier(2));
    // A runner the player no longer has loses its pin.
    server_state([](auto& s) { s.couriers.pop_back(); });
    EXPECT_FALSE(view->ui.dealers_overlay->has_courier(2));
}

}  // namespace
