// The simulated game server completes runners' deals and boosts them from its own state and
// prices: a collection as far as the storage or the vault holds it (the rest stays on the
// runner), respect with every collection and fame with the one that frees the runner, and a
// boost for its own price at the deal's progress.

#include <gtest/gtest.h>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;

class simulated_collect_test : public velmora_test::simulated_app {};

TEST_F(simulated_collect_test, a_collection_takes_what_fits_and_leaves_the_rest_on_the_runner) {
    start_app();  // 500 of 2000 cash; storages of 100
    const double now = sim->now();
    edit_account([now](util::value& a) {
        a["storage"] = util::table{{"3", 70}};
        a["couriers"] = util::table{
            {"1", util::table{{"state", 1}, {"end_time", now - 1}, {"commodity_id", 3}, {"items", 42}, {"money", 0},
                              {"respect", 12}, {"fame", 2}}},
            {"2", util::table{{"state", 2}, {"end_time", now - 1}, {"commodity_id", 1}, {"items", 0}, {"money", 1600},
                              {"respect", 5}, {"fame", 1}}}};
    });
    EXPECT_EQ(player().getStorage(3)->getAvailable(), 30);
    EXPECT_EQ(player().getCourierAt(0)->getRespectPoints(), 12);
    EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getStorage(3)->getUsage(), 100);
    EXPECT_EQ(player().getCourierAt(0)->getItemsAmount(), 12);
    EXPECT_EQ(player().getCourierAt(0)->getRespectPoints(), 0);
    EXPECT_EQ(player().getCourierAt(0)->getFamePoints(), 2);  // kept for the collection that frees it
    EXPECT_EQ(player().getRespectPoints(), 12);
    // Cash: 1500 of room for 1600; then 100 more after the room grew.
    EXPECT_EQ(send(net::complete_deal_request(2, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 2000);
    EXPECT_EQ(player().getCourierAt(1)->getMoney(), 100);
    edit_account([](util::value& a) { a["money"] = 0; });
    EXPECT_EQ(send(net::complete_deal_request(2, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 100);
    EXPECT_FALSE(player().getCourierAt(1)->isBusy());
    EXPECT_EQ(player().getRespectPoints(), 17);
    EXPECT_EQ(sim->world().accounts.front().second.fame, 1);
    // Nothing left to complete.
    EXPECT_EQ(send(net::complete_deal_request(2, net::deal_action_collect, nullptr)), velmora2::native::protocol::error_no_deal);
}

TEST_F(simulated_collect_test, a_cash_boost_splits_the_collection_on_the_server_too) {
    start_app();
    const double now = sim->now();
    edit_account([now](util::value& a) {
        a["money"] = 1910;
        a["boosts"] = util::table{{"CashBoostBonus", util::table{{"1", util::table{{"value", 0.5}, {"start_time", now - 10},
                                                                                     {"end_time", now + 600}}}}}};
        a["couriers"] = util::table{{"1", util::table{{"state", 2}, {"end_time", now - 1}, {"commodity_id", 1}, {"money", 120}}}};
    });
    EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 2000);
    EXPECT_EQ(player().getCourierAt(0)->getMoney(), 60);
}

TEST_F(simulated_collect_test, a_boost_costs_the_servers_price_at_the_progress_and_finishes_the_deal) {
    start_app();  // 10 gold
    const double now = sim->now();
    edit_account([now](util::value& a) {
        a["couriers"] = util::table{{"1", util::table{{"state", 2}, {"start", now - 60}, {"end_time", now + 60},
                                                      {"commodity_id", 1}, {"money", 50}, {"boost_gold", 8}}}};
    });
    auto c = player().getCourierAt(0);
    const std::int64_t price = c->getBoostPrice(c->getProgressValue(sim->now()));
    EXPECT_EQ(price, 4);
    namespace proto = velmora2::native::protocol;
    EXPECT_EQ(send(net::boost_courier_request(1, 3, nullptr)), proto::error_price_changed);  // the client's figure is not taken
    EXPECT_EQ(player().getGold(), 10);
    EXPECT_EQ(send(net::boost_courier_request(1, 4, nullptr)), 0);
    EXPECT_EQ(player().getGold(), 6);
    EXPECT_NEAR(player().getCourierAt(0)->getEndTime(), sim->now(), 0.1);
    EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0);
    EXPECT_EQ(player().getMoney(), 550);

    edit_account([now](util::value& a) {
        a["gold"] = 1;
        a["couriers"] = util::table{{"1", util::table{{"state", 2}, {"start", now - 60}, {"end_time", now + 60}, {"boost_gold", 8}}}};
    });
    EXPECT_EQ(send(net::boost_courier_request(1, 4, nullptr)), proto::error_not_enough_gold);
}

}  // namespace
