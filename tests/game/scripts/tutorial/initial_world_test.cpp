// The initial tutorial's world over a started game: the staged market of made-up dealers in the
// player's tile, the player's state saved and changed, the two deals made on the client, the
// request controller swapped in and out, and the end that puts the four values and the
// controller back, also when a reset ends the tutorial half-way.

#include "game/scripts/tutorial/initial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/facebook/facebook_service.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lifecycle/full_reset.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/shops.hpp"
#include "native/core/world.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/deal_requests.hpp"
#include "tests/game/scripts/shell_fixture.hpp"
#include "tests/support/records.hpp"

namespace {

namespace it = velmora2::initial_tutorial;
namespace proto = velmora2::native::protocol;

class initial_world_test : public velmora_test::shell_fixture {
protected:
    static constexpr int tile_zoom = 14, tile_x = 8800, tile_y = 5370;

    void SetUp() override {
        shell_fixture::SetUp();
        engine::facebook().set_available(false);
        start_logged_in();
        ASSERT_TRUE(velmora2::Player_IsCreated());
        // A player a few ranks up with an item in slot 1, one idle runner and goods of
        // commodity 1.
        edit_player([](velmora2::player_state& s) {
            s.level = 3;
            s.respect_points = 321;
            s.money = 1000;
            s.gold = 10;
            s.tile = velmora2::tile_record{tile_zoom, tile_x, tile_y, "Germany", "Berlin"};
            velmora2::courier_record runner;
            runner.id = 7;
            runner.tag = 1;
            s.couriers = {runner};
            s.storages = {{1, 5, 100}, {2, 0, 100}};
            s.owned_items = {1};
            s.equipped_items = {{1, 1}};
        });
        seed(1);
        frames(3);
    }
    void TearDown() override {
        it::state().random.set(nullptr);
        shell_fixture::TearDown();
    }

    static void edit_player(const std::function<void(velmora2::player_state&)>& edit) {
        auto s = velmora2::Player_GetInstance()->state();
        edit(s);
        velmora2::native::receive_player_state(std::move(s));
    }
    // Picks that walk from `first` upwards, wrapping within 1 to 100.
    void seed(int first) {
        it::state().random.set([n = first - 1](int low, int high) mutable {
            n = n % (high - low + 1);
            return low + n++;
        });
    }
    void frames(int n) { tick(1.0 / 60, n); }
    static velmora2::player& player() { return *velmora2::Player_GetInstance(); }
    static std::shared_ptr<ui::main_view> main() { return velmora2::main_screen(); }
    static velmora2::CourierPtr runner() { return player().getCourierAt(0); }
    std::size_t server_requests() const { return server->requests().size(); }
    // A tap on a widget where it stands now (the map may have moved it since the last layout).
    static bool tap_now(const engine::widget& w) {
        w.root().update_layout();
        return tap(w);
    }
};

// The set-up, step by step: the controller, the market of 14 shops with 12 dealers inside the
// player's tile, the textures, the saved and changed player, the panel, the map.
TEST_F(initial_world_test, the_set_up_stages_the_market_and_changes_the_player) {
    auto& facade = network::online_controller();
    const auto game = facade.game_controller();
    edit_player([](velmora2::player_state& s) {
        s.couriers[0].state = velmora2::CourierStateSelling;
        s.couriers[0].end_time = velmora2::server_time() + 100;
    });
    ASSERT_TRUE(runner()->isBusy());
    it::_set_up_world();
    EXPECT_FALSE(runner()->isBusy()) << "the first runner is free for the lesson";

    // The controller.
    auto installed = std::dynamic_pointer_cast<network::tutorial_online_controller>(facade.default_controller());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed, it::state().controller);
    EXPECT_EQ(it::state().default_online_controller, game);

    // The market: commodity 1 sells shops 1 to 5 and buys 2 and 6 to 9; commodity 2 sells 10 to 14.
    EXPECT_TRUE(velmora2::Shops().local());
    auto one = velmora2::Shops().get(1), two = velmora2::Shops().get(2);
    ASSERT_EQ(one->rows().size(), 9u);
    ASSERT_EQ(two->rows().size(), 5u);
    EXPECT_EQ(one->offers().size(), 5u);
    EXPECT_EQ(one->orders().size(), 5u);
    EXPECT_EQ(two->offers().size(), 5u);
    EXPECT_TRUE(two->orders().empty());
    std::vector<velmora2::shop_row> rows = one->rows();
    rows.insert(rows.end(), two->rows().begin(), two->rows().end());
    for (std::size_t i = 0; i < it::shops().size(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& want = it::shops()[i];
        const auto& row = rows[i];
        EXPECT_EQ(row.owner_id, std::to_string(want.owner_id));
        EXPECT_EQ(row.commodity_id, want.id);
        EXPECT_FALSE(row.is_player);
        EXPECT_EQ(row.selling_amount, want.count);
        EXPECT_EQ(row.selling_price, want.sell_price);
        EXPECT_EQ(row.purchase_amount, want.max_purchase_count);
        EXPECT_EQ(row.purchase_price, want.purchase_price);
        EXPECT_EQ(row.duration, want.duration);
        // Inside the player's tile, 1/100 to 100/100 of a tile from its corner on each axis.
        const auto t = velmora2::tile_coordinates(row.location, tile_zoom);
        EXPECT_GT(t.x, tile_x + 0.005);
        EXPECT_LE(t.x, tile_x + 1.0 + 1e-9);
        EXPECT_GT(t.y, tile_y + 0.005);
        EXPECT_LE(t.y, tile_y + 1.0 + 1e-9);
    }
    EXPECT_EQ(one->rows()[0].selling_amount, 20) << "the fake purchase's seller";
    EXPECT_EQ(one->rows()[5].purchase_amount, 23) << "the fake sale's buyer";

    // The dealers: twelve profiles with their nicknames and avatars; 14 entries on the map, the
    // two dealers with two shops each at the point of their second profile.
    for (const auto& o : it::owners()) {
        SCOPED_TRACE(o.id);
        auto profile = velmora2::ProfileDatabase().get(std::to_string(o.id));
        ASSERT_TRUE(profile);
        EXPECT_FALSE(profile->isPlayer());
        EXPECT_EQ(profile->getNickname(), engine::messages().lookup(o.nickname_key));
        EXPECT_EQ(profile->getAvatarUrl(), std::string(it::default_avatar_host) + std::string(o.avatar_path));
    }
    EXPECT_EQ(it::nickname(*it::find_owner(-1)), "Producer");
    EXPECT_TRUE(velmora2::ShopsNetwork().local());
    EXPECT_EQ(velmora2::ShopsNetwork().size(), 14u);
    EXPECT_EQ(main()->ui.dealers_overlay->dealer_count(), 14u) << "the map shows them";
    EXPECT_NE(rows[2].location, rows[12].location) << "dealer -3's second shop stands at a new point";

    // The textures.
    const auto& preloaded = engine::textures().preloaded();
    for (auto t : it::preloaded_textures) EXPECT_NE(std::find(preloaded.begin(), preloaded.end(), t), preloaded.end()) << t;

    // The player: saved, slot 1's item sold back (+500), level 1, respect 0, gold + 9, cash - 391.
    ASSERT_TRUE(it::state().player_state_cache);
    EXPECT_EQ(*it::state().player_state_cache, (it::saved_player_state{1000, 10, 321, 3}));
    EXPECT_FALSE(player().getEquipedItem(1));
    EXPECT_FALSE(player().ownsItem(1));
    EXPECT_EQ(player().getMoney(), 1000 + 500 - 391);
    EXPECT_EQ(player().getGold(), 19);
    EXPECT_EQ(player().getLevel(), 1);
    EXPECT_EQ(player().getRespectPoints(), 0);
    EXPECT_EQ(player().lock_count(), 1) << "server updates held for the lesson";

    // The frame.
    EXPECT_FALSE(velmora2::window_frame().status_panel->ui.root_widget->enabled());
    EXPECT_TRUE(main()->ui.map_tile->move_locked());
    EXPECT_FALSE(main()->commodities_shown()) << "map mode at once";
    EXPECT_FALSE(main()->switching());
}

// Two starts place the dealers at other points of the same tile; the figures stay; a player
// with nothing in slot 1 is credited nothing.
TEST_F(initial_world_test, every_start_draws_new_points_and_keeps_the_figures) {
    edit_player([](velmora2::player_state& s) {
        s.equipped_items.clear();
        s.owned_items.clear();
    });
    it::_set_up_world();
    EXPECT_EQ(player().getMoney(), 1000 - 391) << "no item to credit";
    const auto first = velmora2::Shops().get(1)->rows();
    it::abandon();

    seed(37);
    it::_set_up_world();
    const auto second = velmora2::Shops().get(1)->rows();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i].location, second[i].location) << i;
        auto a = first[i], b = second[i];
        a.location = b.location = {};
        EXPECT_EQ(a, b) << i;
    }
    EXPECT_EQ(velmora2::ShopsNetwork().size(), 28u) << "the dealers network keeps what it had";
    it::abandon();
}

// The staged market stands through the state poll's answers and goes with the next answer that
// loads the market for the player's place.
TEST_F(initial_world_test, the_staged_market_stands_until_the_market_is_loaded_for_a_place) {
    it::_set_up_world();
    velmora2::Shops().replace({velmora2::shop_row{1, "real", false, {}, 60, 5, 9, 0, 0}}, /*location_load=*/false);
    EXPECT_EQ(velmora2::Shops().get(1)->rows().size(), 9u);
    velmora2::Shops().replace({velmora2::shop_row{1, "real", false, {}, 60, 5, 9, 0, 0}}, /*location_load=*/true);
    EXPECT_EQ(velmora2::Shops().get(1)->rows().size(), 1u);
    EXPECT_FALSE(velmora2::Shops().local());
    it::abandon();
}

// The two deals on the first runner with their fields and debits; the collection and the boost go
// to the tutorial controller and reach no server; the sale takes no more than the purchase
// brought in.
TEST_F(initial_world_test, the_fake_deals_run_on_the_client_and_send_the_server_nothing) {
    it::_set_up_world();
    auto view = main();
    const auto requests = server_requests();
    std::vector<std::string> announced;
    auto conn = engine::scoped_connection(
        it::state().controller->request_completed.connect([&announced](const std::string& url) { announced.push_back(url); }));

    const double now = velmora2::server_time();
    it::_start_fake_deal(it::fake_deal::purchase);
    auto c = runner();
    EXPECT_EQ(c->getDealerId(), "-1");
    EXPECT_EQ(c->getCommodityId(), 1);
    EXPECT_EQ(c->getItemsAmount(), 20);
    EXPECT_EQ(c->getPricePerItem(), 10);
    EXPECT_EQ(c->getMoney(), 0);
    EXPECT_EQ(c->getState(), velmora2::CourierStatePurchasing);
    EXPECT_EQ(c->getStartTime(), now);
    EXPECT_EQ(c->getEndTime(), now + 5);
    EXPECT_EQ(c->getBoostCoefficient(), 0);
    EXPECT_EQ(c->getRespectPoints(), 160) << "half the saved 321, rounded down";
    EXPECT_EQ(c->getDealLocation(), velmora2::ProfileDatabase().location_of("-1"));
    EXPECT_EQ(player().getMoney(), 1000 + 500 - 391 - 200);
    auto& overlay = *view->ui.dealers_overlay;
    auto pin = overlay.marker_of_courier(7);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->tutorial_deal(), std::optional<bool>(true));
    EXPECT_EQ(overlay.animated_paths(), std::vector<int>{7});
    ASSERT_NE(overlay.input_filter(), nullptr);
    EXPECT_EQ(overlay.input_filter()->couriers(), std::vector<int>{7});
    EXPECT_FALSE(view->commodities_shown()) << "map mode";
    EXPECT_TRUE(view->ui.map_tile->screen_rect().contains(pin->screen_rect().center())) << "the deal in view";
    EXPECT_FALSE(view->ui.map_tile->enabled());

    // The runner comes back; the player taps the deal: a collection with room for 12 of the 20.
    edit_player([](velmora2::player_state& s) { s.storages[0].capacity = 17; });  // held: not taken
    velmora2::native::clock().set(now + 6);
    frames(30);
    view->ui.map_tile->set_enabled(true);
    const auto s = player().state();
    auto storage = s.storages;
    ASSERT_TRUE(tap_now(*pin));
    frames(120);
    EXPECT_EQ(player().getStorage(1)->getUsage(), 5 + 20) << "held: the server's capacity did not arrive";
    EXPECT_EQ(announced, std::vector<std::string>{std::string(proto::complete_deal_path)});
    EXPECT_FALSE(runner()->isBusy()) << "the whole load in: the runner is free";

    // The sale: 20 units at most (what the purchase brought in), priced on those.
    player().removeItemsFromStorage(1, 8);  // as though only 12 had come in
    it::_start_fake_deal(it::fake_deal::sale);
    c = runner();
    EXPECT_EQ(c->getDealerId(), "-6");
    EXPECT_EQ(c->getItemsAmount(), 12);
    EXPECT_EQ(c->getMoney(), 12 * 27);
    EXPECT_EQ(c->getPricePerItem(), 0);
    EXPECT_EQ(c->getState(), velmora2::CourierStateSelling);
    EXPECT_EQ(c->getEndTime(), velmora2::server_time() + 20);
    EXPECT_EQ(c->getBoostCoefficient(), 7);
    EXPECT_EQ(c->getRespectPoints(), 161) << "the rest of the saved 321";
    EXPECT_EQ(player().getStorage(1)->getUsage(), 5) << "never below what it held before the purchase";
    EXPECT_EQ(overlay.marker_of_courier(7)->tutorial_deal(), std::optional<bool>(false));

    // The boost, then the collection of the cash.
    frames(30);
    view->ui.map_tile->set_enabled(true);
    const auto gold = player().getGold();
    ASSERT_TRUE(tap_now(*overlay.marker_of_courier(7)));
    frames(5);
    EXPECT_LT(player().getGold(), gold);
    EXPECT_EQ(announced.back(), proto::boost_path);
    frames(60);
    ASSERT_TRUE(tap_now(*overlay.marker_of_courier(7)));
    frames(120);
    EXPECT_EQ(announced.back(), proto::complete_deal_path);
    run_network();
    EXPECT_EQ(server_requests(), requests) << "no purchase, sale, collection or boost reached the server";
    it::abandon();
}

// The end: the four values set back, the frame unlocked and released, the game's controller
// back, the textures off the list, the hold gone; requests reach the server again.
TEST_F(initial_world_test, the_end_puts_back_the_four_values_and_the_controller) {
    auto& facade = network::online_controller();
    it::_set_up_world();
    it::lock_trade_gesture();
    it::lock_trade_gesture();
    it::_start_fake_deal(it::fake_deal::purchase);
    player().addRespectPoints(150);
    it::end_world();
    EXPECT_EQ(player().getMoney(), 1000);
    EXPECT_EQ(player().getGold(), 10);
    EXPECT_EQ(player().getRespectPoints(), 321);
    EXPECT_EQ(player().getLevel(), 3);
    EXPECT_TRUE(velmora2::window_frame().status_panel->ui.root_widget->enabled());
    EXPECT_FALSE(main()->ui.map_tile->move_locked());
    EXPECT_TRUE(main()->ui.map_tile->enabled());
    EXPECT_EQ(main()->ui.dealers_overlay->input_filter(), nullptr);
    EXPECT_EQ(main()->show_map_lock().locks(), 1) << "map mode's own lock only";
    EXPECT_EQ(it::state().trade_gesture_locks, 0);
    EXPECT_NE(facade.default_controller(), facade.game_controller()) << "until the closing speech is dismissed";

    it::give_back();
    EXPECT_EQ(facade.default_controller(), facade.game_controller());
    for (auto t : it::preloaded_textures) {
        const auto& list = engine::textures().preloaded();
        EXPECT_EQ(std::find(list.begin(), list.end(), t), list.end()) << t;
    }
    EXPECT_EQ(player().lock_count(), 0);
    EXPECT_FALSE(it::state().standing);

    const auto requests = server_requests();
    server->reply(std::string(proto::complete_deal_path));
    facade.send_async(velmora2::native::network::complete_deal_request(7, "COLLECT", nullptr));
    run_network();
    EXPECT_EQ(server_requests(), requests + 1) << "the game's controller again";
    it::abandon();  // a second end does nothing
    EXPECT_EQ(player().getMoney(), 1000);
}

// A reset of the machine half-way (a critical error's) and a full reset both end the world:
// values, locks, controller, textures and hold, whatever stage the tutorial stood at.
TEST_F(initial_world_test, a_reset_half_way_ends_the_world_as_the_end_would) {
    struct row {
        const char* name;
        bool full_reset;
    };
    for (const row r : {row{"the machine's reset", false}, row{"a full reset", true}}) {
        SCOPED_TRACE(r.name);
        if (!velmora2::Player_IsCreated()) {
            queue_login_reply();
            velmora2::start_game();
            run_network();
        }
        auto held = velmora2::Player_GetInstance();
        const auto saved = it::saved_player_state{held->getMoney(), held->getGold(), held->getRespectPoints(), held->getLevel()};
        auto& machine = velmora2::tutorial();
        machine.start(std::string(it::trigger_name),
                      {it::stage([](velmora2::tutorial_machine&) {
                           it::_set_up_world();
                           it::lock_trade_gesture();
                           return velmora2::stage_result{nullptr, "message1"};
                       }),
                       it::stage([](velmora2::tutorial_machine&) {
                           it::_start_fake_deal(it::fake_deal::purchase);
                           return velmora2::stage_result{nullptr, "message6"};
                       }),
                       it::stage([](velmora2::tutorial_machine&) { return velmora2::stage_result{nullptr, "waits"}; })});
        machine.next_stage();
        ASSERT_TRUE(machine.at_stage("INITIAL", 2));
        auto view = main();
        ASSERT_EQ(held->getLevel(), 1);
        ASSERT_EQ(held->lock_count(), 1);

        if (r.full_reset) velmora2::full_reset();
        else machine.reset();

        EXPECT_FALSE(machine.current_stage());
        EXPECT_EQ(held->getMoney(), saved.cash);
        EXPECT_EQ(held->getGold(), saved.gold);
        EXPECT_EQ(held->getRespectPoints(), saved.rp);
        EXPECT_EQ(held->getLevel(), saved.level_id);
        EXPECT_EQ(held->lock_count(), 0) << "the hold went";
        auto& facade = network::online_controller();
        EXPECT_EQ(facade.default_controller(), facade.game_controller());
        for (auto t : it::preloaded_textures) {
            const auto& list = engine::textures().preloaded();
            EXPECT_EQ(std::find(list.begin(), list.end(), t), list.end()) << t;
        }
        EXPECT_FALSE(it::state().standing);
        EXPECT_EQ(it::state().trade_gesture_locks, 0);
        if (!r.full_reset) {
            EXPECT_TRUE(velmora2::window_frame().status_panel->ui.root_widget->enabled());
            EXPECT_FALSE(view->ui.map_tile->move_locked());
            EXPECT_TRUE(view->ui.map_tile->enabled());
            EXPECT_EQ(view->ui.dealers_overlay->input_filter(), nullptr);
            EXPECT_EQ(view->footer_lock().locks(), 0) << "map mode, no tutorial lock left";
        } else {
            EXPECT_FALSE(velmora2::Player_IsCreated());
        }
    }
}

}  // namespace
