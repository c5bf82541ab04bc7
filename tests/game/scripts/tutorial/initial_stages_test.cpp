// The initial tutorial played through from the server's trigger to its end over the started
// game, headless, by taps as a new player would make them: the speeches, the fingers on the
// footer, the cards and the equipment screens, the card's guided amount gesture, the deals on
// the map, the name dialog and the level-up. Every stage is checked by its name as it comes,
// the step reports and what reached the server, and the state at the end (controller, locks,
// touch filter, storage, cash).

#include "game/scripts/tutorial/initial_stages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/analytics/analytics.hpp"
#include "engine/facebook/facebook_service.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/tutorial/initial.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/enter_name_view.hpp"
#include "game/scripts/ui/equipment_shop_view.hpp"
#include "game/scripts/ui/equipment_view.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/server_time.hpp"
#include "native/core/shops.hpp"
#include "tests/game/scripts/shell_fixture.hpp"

namespace {

namespace it = velmora2::initial_tutorial;
namespace proto = velmora2::native::protocol;

// Checks the stage and stops the play at the first that is not the one expected.
#define STAGE(n)                       \
    do {                               \
        expect_stage(n);               \
        if (HasFatalFailure()) return; \
    } while (false)

class initial_stages_test : public velmora_test::shell_fixture {
protected:
    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);
        start_logged_in();
        ASSERT_TRUE(velmora2::Player_IsCreated());
        it::state().random.set([](int low, int high) { return (low + high) / 2; });
        driver = std::make_unique<velmora2::native::clock_driver>();  // the server's clock runs with the frames
        ui::levelup::set_random_source([](int low, int) { return low; });
    }
    void TearDown() override {
        driver.reset();
        it::state().random.set(nullptr);
        shell_fixture::TearDown();
    }

    // The player the tutorial finds: `rp` respect points (at its rank), cash, gold, storage
    // of commodity 1, one idle runner, an item in slot 1; the server's trigger "INITIAL".
    void offer_tutorial(std::int64_t rp, std::int64_t goods = 10) {
        auto s = velmora2::Player_GetInstance()->state();
        s.respect_points = rp;
        s.level = velmora2::native::level_for_points(rp);
        s.money = 1000;
        s.gold = 10;
        s.tile = velmora2::tile_record{14, 8802, 5373, "Germany", "Berlin"};
        velmora2::courier_record runner;
        runner.id = 1;
        runner.tag = 1;
        s.couriers = {runner};
        s.storages = {{1, goods, 100}, {2, 0, 100}};
        s.owned_items = {1};
        s.equipped_items = {{1, 1}};
        s.active_trigger = "INITIAL";
        saved = s;
        velmora2::native::receive_player_state(std::move(s));
    }

    void seconds(double s) { tick(1.0 / 60, static_cast<int>(std::ceil(s * 60 - 1e-9))); }
    static velmora2::tutorial_machine& machine() { return velmora2::tutorial(); }
    static velmora2::player& player() { return *velmora2::Player_GetInstance(); }
    static std::shared_ptr<ui::main_view> main() { return velmora2::main_screen(); }

    // The stage that runs now is stage `n` under its name; it is remembered.
    void expect_stage(std::size_t n) {
        ASSERT_TRUE(machine().at_stage("INITIAL", n)) << "expected stage " << n << ", at "
                                                       << machine().stage_key().value_or(0) << " " << machine().stage_name();
        EXPECT_EQ(machine().stage_name(), it::stage_names[n - 1]);
        seen.push_back(velmora2::step_id(n, machine().stage_name()));
    }
    template <class T>
    static std::shared_ptr<T> top_modal() {
        auto modals = ui::core::view_controller().modal_views();
        return modals.empty() ? nullptr : std::dynamic_pointer_cast<T>(modals.back());
    }
    static bool tap_at(engine::vec2 p) { return engine::views().tap(p); }
    static bool tap_widget(const engine::widget& w) {
        w.root().update_layout();
        return tap_at(w.screen_rect().center());
    }
    // A speech: tapped before it takes taps (nothing), then once it does.
    void dismiss_speech() {
        auto speech = top_modal<ui::brief_view>();
        ASSERT_NE(speech, nullptr) << "a speech at " << machine().stage_name();
        EXPECT_FALSE(engine::views().touch_filter()) << "a speech takes taps anywhere";
        if (!speech->taking_taps()) {
            tap_at({0.5, 0.5});
            ASSERT_EQ(top_modal<ui::brief_view>(), speech) << "not before two thirds of a second";
            seconds(0.7);
        }
        tap_at({0.5, 0.5});
        EXPECT_FALSE(ui::core::view_controller().is_modal(*speech)) << "closed";
        seconds(0.05);
    }
    // What the finger shows: a tap on its point or a swipe along its path, after a tap beside
    // it that the touch filter keeps from the game.
    void follow_finger() {
        seconds(0.05);
        auto g = ui::shown_pointing_gesture();
        ASSERT_TRUE(g) << "a finger at " << machine().stage_name();
        const auto& filter = engine::views().touch_filter();
        if (filter) {
            EXPECT_TRUE(filter->contains(g->from)) << "the finger points into the touch filter";
            for (engine::vec2 corner : {engine::vec2{0.01, 0.01}, engine::vec2{0.99, 0.01}, engine::vec2{0.01, 0.99}, engine::vec2{0.99, 0.99}})
                if (!filter->contains(corner)) {
                    EXPECT_FALSE(engine::views().touch_passes(corner)) << "beside it nothing is taken";
                }
        }
        if (g->swipe) engine::views().drag(g->from, g->to, 8);
        else EXPECT_TRUE(tap_at(g->from)) << machine().stage_name();
        seconds(0.05);
    }
    // The card's guided amount gesture: its finger on the editor's "more" control.
    void follow_card_finger() {
        auto card = main()->market().card(1);
        ASSERT_TRUE(card->deal_tutorial_running());
        auto finger = card->find_child("finger");
        ASSERT_NE(finger, nullptr);
        const auto& filter = engine::views().touch_filter();
        ASSERT_TRUE(filter);
        finger->root().update_layout();
        EXPECT_TRUE(filter->contains(finger->screen_rect().center()));
        EXPECT_FALSE(engine::views().touch_passes(card->deal_editor_shown()->controls().ok->screen_rect().center()))
            << "OK waits for the gesture";
        EXPECT_TRUE(tap_widget(*finger));
        EXPECT_FALSE(card->deal_tutorial_running());
    }
    void tap_deal_pin() {
        auto pin = main()->ui.dealers_overlay->marker_of_courier(1);
        ASSERT_NE(pin, nullptr);
        EXPECT_TRUE(tap_widget(*pin));
    }
    std::size_t analytics_steps() const {
        std::size_t n = 0;
        for (const auto& e : engine::analytics().events())
            if (e.record.get("type").text_or("") == "tutorial") ++n;
        return n;
    }
    std::vector<std::string> analytics_step_ids() const {
        std::vector<std::string> out;
        for (const auto& e : engine::analytics().events())
            if (e.record.get("type").text_or("") == "tutorial") out.push_back(e.record.get("stepId").text_or(""));
        return out;
    }

    // Plays the whole tutorial; `equipment` tells whether its equipment stages run.
    void play(bool equipment) {
        seconds(0.1);
        STAGE(1);
        EXPECT_EQ(std::dynamic_pointer_cast<network::tutorial_online_controller>(network::online_controller().default_controller()),
                  it::state().controller);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(2);
        follow_finger();
        if (HasFatalFailure()) return;
        EXPECT_EQ(engine::views().touch_filter()->size, (engine::vec2{0, 0})) << "after the click no touch passes";
        seconds(0.5);
        STAGE(3);
        seconds(0.5);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(4);
        EXPECT_EQ(main()->ui.commodities->current_index(), 1) << "card 2";
        follow_finger();
        if (HasFatalFailure()) return;
        seconds(0.1);
        STAGE(5);
        EXPECT_EQ(main()->ui.commodities->current_index(), 0);
        EXPECT_TRUE(main()->ui.commodities->page_move_locked());
        seconds(0.5);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(6);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(7);
        follow_finger();
        if (HasFatalFailure()) return;
        seconds(0.7);
        STAGE(8);
        follow_card_finger();
        if (HasFatalFailure()) return;
        STAGE(9);
        EXPECT_TRUE(engine::views().touch_filter()) << "only the editor now";
        EXPECT_TRUE(tap_widget(*main()->market().card(1)->deal_editor_shown()->controls().ok));
        seconds(0.7);
        STAGE(10);
        EXPECT_EQ(server->requests().size(), requests_at_start) << "no purchase went out";
        seconds(0.5);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(11);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(12);
        dismiss_speech();
        if (HasFatalFailure()) return;
        EXPECT_EQ(player().getCourierAt(0)->getItemsAmount(), 20);
        seconds(1.0);
        STAGE(13);
        EXPECT_FALSE(main()->ui.map_tile->enabled());
        dismiss_speech();
        if (HasFatalFailure()) return;
        seconds(5);
        STAGE(14);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(15);
        EXPECT_TRUE(main()->ui.map_tile->enabled());
        tap_deal_pin();
        if (HasFatalFailure()) return;
        seconds(2.5);
        STAGE(16);
        EXPECT_FALSE(player().getCourierAt(0)->isBusy());
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(17);
        auto name = top_modal<ui::enter_name_view>();
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(tap_widget(*name->pdata()->root_widget()->find_child("cancel")));
        seconds(0.1);
        STAGE(18);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(19);
        follow_finger();
        if (HasFatalFailure()) return;
        seconds(0.5);
        STAGE(20);
        follow_finger();
        if (HasFatalFailure()) return;
        STAGE(21);
        EXPECT_EQ(engine::views().touch_filter()->size, (engine::vec2{0, 0}));
        seconds(0.5);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(22);
        follow_finger();
        if (HasFatalFailure()) return;
        seconds(0.7);
        STAGE(23);
        follow_card_finger();
        if (HasFatalFailure()) return;
        STAGE(24);
        EXPECT_TRUE(tap_widget(*main()->market().card(1)->deal_editor_shown()->controls().cancel));
        seconds(0.7);
        STAGE(25);
        seconds(0.5);
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(26);
        const auto gold = player().getGold();
        dismiss_speech();
        if (HasFatalFailure()) return;
        STAGE(27);
        EXPECT_EQ(player().getCourierAt(0)->getItemsAmount(), sale_items) << "what the purchase brought in";
        EXPECT_EQ(player().getCourierAt(0)->getMoney(), sale_items * 27);
        seconds(0.4);  // the change to map mode
        tap_deal_pin();
        if (HasFatalFailure()) return;
        seconds(0.1);
        STAGE(28);
        EXPECT_LT(player().getGold(), gold) << "the boost took its gold";
        seconds(0.5);
        tap_deal_pin();
        if (HasFatalFailure()) return;
        seconds(2.5);
        STAGE(29);
        auto levelup = top_modal<ui::levelup>();
        ASSERT_NE(levelup, nullptr);
        EXPECT_EQ(levelup->level_id, 2);
        EXPECT_FALSE(levelup->fb_share_available);
        EXPECT_TRUE(tap_widget(*levelup->ui.ok));
        seconds(0.1);
        STAGE(30);
        dismiss_speech();
        if (HasFatalFailure()) return;
        if (!equipment) return finish();
        STAGE(31);
        follow_finger();
        if (HasFatalFailure()) return;
        seconds(1.5);
        STAGE(32);
        ASSERT_NE(std::dynamic_pointer_cast<ui::equipment_view>(velmora2::window_frame().stack->top()), nullptr);
        if (before_stage_33) before_stage_33();
        dismiss_speech();
        if (HasFatalFailure()) return;
        if (before_stage_33) {
            // Stage 33 found another window on top: on the next frame, straight to the end.
            return finish();
        }
        STAGE(33);
        follow_finger();
        if (HasFatalFailure()) return;
        seconds(0.5);
        STAGE(34);
        auto shop = std::dynamic_pointer_cast<ui::equipment_shop_view>(velmora2::window_frame().stack->top());
        ASSERT_NE(shop, nullptr);
        auto row = shop->rows_cache.at(1);
        EXPECT_EQ(row->state, ui::widgets::item_widget_row::STATE_NOT_PURCHASED);
        EXPECT_FALSE(shop->items_scroll->scroll_enabled());
        EXPECT_EQ(engine::views().touch_filter()->size, (engine::vec2{0, 0})) << "nothing until the finger shows";
        seconds(0.25);
        const auto cash = player().getMoney();
        follow_finger();
        if (HasFatalFailure()) return;
        STAGE(35);
        const int item = row->item->getId();
        EXPECT_EQ(row->state, ui::widgets::item_widget_row::STATE_IN_DELIVERY);
        EXPECT_EQ(player().getMoney(), std::max<std::int64_t>(0, cash - row->item->getPrice()));
        EXPECT_GT(player().getItemDeliveryTime(item), velmora2::server_time());
        seconds(0.25);
        follow_finger();
        if (HasFatalFailure()) return;  // Now: delivered at once, for no gold
        STAGE(36);
        EXPECT_EQ(row->state, ui::widgets::item_widget_row::STATE_OWNED);
        EXPECT_TRUE(player().ownsItem(item));
        seconds(0.25);
        follow_finger();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(machine().at_stage("INITIAL", 37));
        EXPECT_EQ(row->state, ui::widgets::item_widget_row::STATE_EQUIPED);
        ASSERT_TRUE(player().getEquipedItem(row->slot->getId()));
        EXPECT_EQ(player().getEquipedItem(row->slot->getId())->getId(), item);
        EXPECT_TRUE(shop->items_scroll->scroll_enabled());
        EXPECT_EQ(shop->slot_btns.at(row->slot->getId())->item_id(), item);
        EXPECT_EQ(row->handlers.buy.target_type(), shop->handlers.buy.target_type()) << "the shop's own handlers again";
        finish();
    }
    void finish() {
        STAGE(37);
        EXPECT_EQ(player().getMoney(), saved.money) << "the four values back before the closing speech";
        EXPECT_EQ(player().getGold(), saved.gold);
        EXPECT_EQ(player().getRespectPoints(), saved.respect_points);
        EXPECT_EQ(player().getLevel(), saved.level);
        EXPECT_TRUE(velmora2::window_frame().status_panel->ui.root_widget->enabled());
        dismiss_speech();
        if (HasFatalFailure()) return;
        EXPECT_FALSE(machine().current_stage());
    }

    std::unique_ptr<velmora2::native::clock_driver> driver;
    std::function<void()> before_stage_33;
    std::int64_t sale_items = 20;
    velmora2::player_state saved;
    std::vector<std::string> seen;
    std::size_t requests_at_start = 0;
};

// A player whose two collections bring back the respect of rank 2 goes through all 37 stages.
TEST_F(initial_stages_test, a_player_plays_the_whole_tutorial_through_taps) {
    offer_tutorial(200);
    requests_at_start = server->requests().size();
    const auto steps_before = analytics_steps();
    server->reply(std::string(proto::record_tutorial_step_path));
    server->reply(std::string(proto::update_geo_position_path));
    play(true);

    std::vector<std::string> all;
    for (std::size_t n = 1; n <= it::stage_names.size(); ++n) all.push_back(velmora2::step_id(n, it::stage_names[n - 1]));
    EXPECT_EQ(seen, all) << "every stage, in order, under its name";
    auto reported = analytics_step_ids();
    reported.erase(reported.begin(), reported.begin() + static_cast<std::ptrdiff_t>(steps_before));
    EXPECT_EQ(reported, all) << "one step report a stage";

    run_network();
    ASSERT_EQ(server->requests().size(), requests_at_start + 2);
    // What reached the server: the final step and the completion's forced location update,
    // nothing of the fake deals, their collections and boost, or the item.
    std::vector<std::string> paths;
    for (std::size_t i = requests_at_start; i < server->requests().size(); ++i) paths.push_back(server->requests()[i].wire.path);
    EXPECT_EQ(paths, (std::vector<std::string>{std::string(proto::record_tutorial_step_path), std::string(proto::update_geo_position_path)}));
    EXPECT_NE(velmora_test::body_line(server->requests()[requests_at_start].body).find("37_finished"), std::string::npos);

    // The end: the game's controller, no touch filter, every lock balanced, the trigger gone.
    auto& facade = network::online_controller();
    EXPECT_EQ(facade.default_controller(), facade.game_controller());
    EXPECT_FALSE(engine::views().touch_filter());
    auto view = main();
    EXPECT_FALSE(view->commodities_shown()) << "map mode";
    EXPECT_EQ(view->show_map_lock().locks(), 1) << "map mode's own";
    EXPECT_EQ(view->footer_lock().locks(), 0);
    EXPECT_FALSE(view->ui.commodities->page_move_locked());
    EXPECT_FALSE(view->ui.map_tile->move_locked());
    EXPECT_TRUE(view->ui.map_tile->enabled());
    EXPECT_EQ(view->ui.dealers_overlay->input_filter(), nullptr);
    EXPECT_EQ(player().lock_count(), 0) << "the lesson's hold went";
    EXPECT_EQ(player().getActiveTrigger(), "");
    EXPECT_EQ(it::state().trade_gesture_locks, 0);
    EXPECT_EQ(it::state().page_move_locks, 0);
    // Cash as saved; the sale took out what the purchase had brought in.
    EXPECT_EQ(player().getMoney(), saved.money);
    EXPECT_EQ(player().getStorage(1)->getUsage(), 10);
}

// A new player's collections bring no respect: the equipment stays locked, the equipment stages
// are skipped with their step ids reported, and the tutorial ends as well.
TEST_F(initial_stages_test, a_player_without_the_equipment_unlock_skips_the_equipment_stages) {
    offer_tutorial(0);
    requests_at_start = server->requests().size();
    const auto steps_before = analytics_steps();
    server->reply(std::string(proto::record_tutorial_step_path));
    server->reply(std::string(proto::update_geo_position_path));
    play(false);
    auto reported = analytics_step_ids();
    reported.erase(reported.begin(), reported.begin() + static_cast<std::ptrdiff_t>(steps_before));
    std::vector<std::string> all;
    for (std::size_t n = 1; n <= it::stage_names.size(); ++n) all.push_back(velmora2::step_id(n, it::stage_names[n - 1]));
    EXPECT_EQ(reported, all) << "the skipped stages reported too";
    EXPECT_EQ(velmora2::window_frame().stack->top(), main()) << "no equipment screen opened";
    EXPECT_EQ(main()->footer_lock().locks(), 0);
    EXPECT_FALSE(engine::views().touch_filter());
    run_network();
    ASSERT_GT(server->requests().size(), requests_at_start);
    EXPECT_EQ(server->requests()[requests_at_start].wire.path, proto::record_tutorial_step_path);
}

// A storage with room for 5 of the purchase's 20: the collection leaves 15 on the runner, no
// courier-state signal comes, and stage 15 moves on all the same once the collection was
// answered, the runner freed for the sale; the sale takes the 5 that came in, no more.
TEST_F(initial_stages_test, a_collection_that_leaves_a_load_on_the_runner_still_moves_on) {
    offer_tutorial(200, /*goods=*/95);
    requests_at_start = server->requests().size();
    sale_items = 5;
    play(true);
    EXPECT_FALSE(machine().current_stage());
    EXPECT_EQ(player().getStorage(1)->getUsage(), 95) << "never below what it held before the purchase";
    EXPECT_FALSE(player().getCourierAt(0)->isBusy());
}

// A full reset in the middle (here with the finger on the Market button and touches limited to
// it) ends the world: touches free, the finger gone, the four values back on the player, the
// hold gone, the game's controller; the next login starts the tutorial again at stage 1.
TEST_F(initial_stages_test, a_full_reset_half_way_leaves_nothing_of_the_tutorial_behind) {
    offer_tutorial(200);
    seconds(0.1);
    STAGE(1);
    dismiss_speech();
    STAGE(2);
    ASSERT_TRUE(engine::views().touch_filter());
    ASSERT_TRUE(ui::shown_pointing_gesture());
    auto held = velmora2::Player_GetInstance();
    velmora2::full_reset();
    EXPECT_FALSE(machine().current_stage());
    EXPECT_FALSE(engine::views().touch_filter());
    EXPECT_FALSE(ui::shown_pointing_gesture());
    EXPECT_EQ(held->getMoney(), saved.money);
    EXPECT_EQ(held->getGold(), saved.gold);
    EXPECT_EQ(held->getRespectPoints(), saved.respect_points);
    EXPECT_EQ(held->getLevel(), saved.level);
    EXPECT_EQ(held->lock_count(), 0);
    auto& facade = network::online_controller();
    EXPECT_EQ(facade.default_controller(), facade.game_controller());
    EXPECT_FALSE(it::state().standing);

    auto reply = login_reply();
    reply[2].children.push_back(velmora2::xml_node::leaf(std::string(proto::active_trigger), "INITIAL"));
    server->reply(std::string(proto::login_path), std::move(reply));
    velmora2::start_game();
    run_network();
    seconds(0.2);
    EXPECT_TRUE(machine().at_stage("INITIAL", 1)) << "again from its first stage";
}

// Stage 33 reads the slots of the window on top only when that is the equipment screen: with the
// main screen back on top it reads nothing and goes on to the end, the stages it passes over
// reported, and no touch limit left behind.
TEST_F(initial_stages_test, the_equipment_stages_check_the_window_on_top_before_they_read_it) {
    offer_tutorial(200);
    requests_at_start = server->requests().size();
    const auto steps_before = analytics_steps();
    before_stage_33 = [] { velmora2::window_frame().stack->pop_window(); };
    play(true);
    auto reported = analytics_step_ids();
    reported.erase(reported.begin(), reported.begin() + static_cast<std::ptrdiff_t>(steps_before));
    ASSERT_EQ(reported.size(), it::stage_names.size());
    EXPECT_EQ(reported[32], "33_show_equipment_shop");
    EXPECT_EQ(reported[35], "36_equip_item");
    EXPECT_EQ(reported.back(), "37_finished");
    EXPECT_FALSE(engine::views().touch_filter());
    EXPECT_EQ(main()->footer_lock().locks(), 0);
    EXPECT_FALSE(player().getEquipedItem(1)) << "no item bought";
}

}  // namespace
