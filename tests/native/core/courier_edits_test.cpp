// A runner's deal progress and boost price, the local edits of a collection (written into the
// player's state while the player holds the runner, harmless on a replaced one), and the
// runners' earnings and boost terms read from a server answer.

#include <gtest/gtest.h>

#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"
#include "native/db/items.hpp"
#include "tests/support/signal_spy.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace p = velmora2::native::protocol;

TEST(courier_boost_price, falls_with_the_way_left_and_is_0_at_the_end) {
    struct row {
        std::int64_t full;
        double progress;
        std::int64_t price;
    };
    for (auto r : {row{10, 0, 10}, row{10, 0.5, 5}, row{10, 0.51, 5}, row{10, 0.99, 1}, row{10, 1, 0}, row{10, 1.5, 0},
                   row{0, 0.2, 0}, row{-3, 0.2, 0}, row{10, -1, 10}}) {
        SCOPED_TRACE(r.progress);
        EXPECT_EQ(velmora2::courier_boost_price(r.full, r.progress), r.price);
    }
}

class courier_edits_test : public velmora_test::session {
protected:
    // One runner halfway through a sale, from 50 before start_time to 50 after it, and storage 2
    // holding 10 of 20. The expected figures in the tests below are worked out from these numbers,
    // so changing one here moves them too.
    static velmora2::player_state state() {
        velmora2::player_state s;
        s.id = "p1";
        velmora2::courier_record c;
        c.id = 1;
        c.state = velmora2::CourierStateSelling;
        c.start_time = start_time - 50;
        c.end_time = start_time + 50;
        c.money = 80;
        c.respect_points = 7;
        c.fame_points = 2;
        c.boost_price = 9;
        c.tag = 3;
        s.couriers = {c};
        s.storages = {{2, 10, 20}};
        return s;
    }
};

TEST_F(courier_edits_test, progress_and_price_follow_the_clock) {
    velmora2::native::receive_player_state(state());
    auto c = velmora2::Player_GetInstance()->getCourier(1);
    ASSERT_TRUE(c);
    // 50 of the 100 time units have passed, so progress is 0.5 and the price 9 * 0.5 = 4.5 rounds
    // up to 5. A time before the start would give a negative share and reads as 0.
    EXPECT_DOUBLE_EQ(c->getProgressValue(start_time), 0.5);
    EXPECT_EQ(c->getBoostPrice(c->getProgressValue(start_time)), 5);
    EXPECT_EQ(c->getProgressValue(start_time + 50), 1);
    EXPECT_EQ(c->getProgressValue(start_time - 100), 0);
    EXPECT_FALSE(velmora2::Player_GetInstance()->getCourier(2));
}

TEST_F(courier_edits_test, edits_reach_the_state_and_release_and_boost_tell_the_signals) {
    velmora2::native::receive_player_state(state());
    auto pl = velmora2::Player_GetInstance();
    // Both spies connect after the player exists, so the state that created it is not counted. The
    // five stats signals expected at the end match the two storage additions, the money, the boost
    // and the release; the three runner setters add none.
    velmora_test::signal_spy<> stats(pl->getStatsChangedSignalProxy());
    velmora_test::signal_spy<> runners(pl->getCourierStateChangedSignalProxy());
    auto c = pl->getCourier(1);
    c->setMoney(30);
    c->setRespectPoints(0);
    c->setFamePoints(-4);
    EXPECT_EQ(pl->state().couriers[0].money, 30);
    EXPECT_EQ(pl->state().couriers[0].respect_points, 0);
    EXPECT_EQ(pl->state().couriers[0].fame_points, 0);
    pl->addItemsToStorage(2, 15);  // beyond the room: usage above capacity, no room left
    EXPECT_EQ(pl->getStorage(2)->getUsage(), 25);
    EXPECT_EQ(pl->getStorage(2)->getAvailable(), 0);
    pl->addItemsToStorage(5, 3);   // a storage without figures
    EXPECT_EQ(pl->getStorage(5)->getUsage(), 3);
    // The fraction is dropped, not rounded: 12.75 onto an empty purse gives 12, where rounding
    // would give 13.
    pl->addMoney(12.75);
    EXPECT_EQ(pl->getMoney(), 12);
    pl->boostCourier(1);
    // The runner is fetched again and asked at the current server time, when a boosted deal has
    // nothing left to pay for. The runners' signal waits for the release.
    EXPECT_EQ(pl->getCourier(1)->getBoostPrice(pl->getCourier(1)->getProgressValue(velmora2::server_time())), 0);
    EXPECT_EQ(runners.count(), 0u);
    pl->releaseCourier(1);
    EXPECT_EQ(runners.count(), 1u);
    EXPECT_EQ(stats.count(), 5u);
    EXPECT_FALSE(pl->getCourier(1)->isBusy());
    EXPECT_EQ(pl->getCourier(1)->getTag(), 3);
    // The object released before stays readable, and its edits no longer touch the player.
    c->setMoney(99);
    // The release emptied the 30 set earlier. A 99 here would mean that the old object still
    // writes into the state.
    EXPECT_EQ(pl->state().couriers[0].money, 0);
    pl->releaseCourier(7);  // unknown: nothing
    EXPECT_EQ(runners.count(), 1u);
    // A runner object outliving its player changes only itself.
    velmora2::Player_Destroy();
    // The test's own pointer has to go as well, otherwise it could keep the destroyed player alive
    // and the runner would not really outlive it.
    pl = nullptr;
    c->setMoney(5);
    EXPECT_EQ(c->getMoney(), 5);
}

TEST_F(courier_edits_test, a_server_answer_gives_the_runners_earnings_and_boost_terms) {
    auto reply = login_reply();
    // The player node is the last one of the login reply, so the runners are added to its
    // children.
    reply.back().children.push_back(xml_node::element(
        std::string(p::couriers),
        {xml_node::element(std::string(p::courier),
                           {xml_node::leaf(std::string(p::id), 1), xml_node::leaf(std::string(p::courier_tag), 2),
                            xml_node::leaf(std::string(p::courier_state), 1), xml_node::leaf(std::string(p::end_time), start_time + 60),
                            xml_node::leaf(std::string(p::respect_points), 12), xml_node::leaf(std::string(p::courier_fame), 3),
                            xml_node::leaf(std::string(p::start_time), start_time - 60),
                            xml_node::leaf(std::string(p::courier_boost_price), 8)})}));
    log_in(reply);
    auto c = velmora2::Player_GetInstance()->getCourier(1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getRespectPoints(), 12);
    EXPECT_EQ(c->getFamePoints(), 3);
    EXPECT_EQ(c->getStartTime(), start_time - 60);
    // The deal runs from 60 before start_time to 60 after it, so half is left: 8 * 0.5 = 4.
    EXPECT_EQ(c->getBoostPrice(c->getProgressValue(start_time)), 4);
}

}  // namespace

namespace {

// The tutorials' local edits: a deal made on the client takes its place from its dealer's
// profile; the player's figures are set outright, never below their floors, each with the
// stats signal, and the runners' signal stays quiet.
TEST_F(courier_edits_test, a_deal_made_on_the_client_and_the_tutorials_figures) {
    velmora2::native::receive_player_state(state());
    auto pl = velmora2::Player_GetInstance();
    velmora2::profile_record dealer;
    dealer.id = "-6";
    dealer.is_player = false;
    dealer.location = velmora2::geo_point{52.5, 13.4};
    // The dealer must be in the profile database before setDealerId runs, because the deal's place
    // is looked up at that moment.
    velmora2::ProfileDatabase().add(dealer);
    velmora_test::signal_spy<> stats(pl->getStatsChangedSignalProxy());
    velmora_test::signal_spy<> runners(pl->getCourierStateChangedSignalProxy());

    auto c = pl->getCourier(1);
    c->setDealerId("-6");
    c->setCommodityId(1);
    // A price below zero is stored as 0.
    c->setPricePerItem(-3);
    c->setState(velmora2::CourierStatePurchasing);
    c->setStartTime(start_time);
    c->setEndTime(start_time + 5);
    c->setBoostCoefficient(7);
    const auto& r = pl->state().couriers[0];
    EXPECT_EQ(r.dealer_id, "-6");
    EXPECT_EQ(r.deal_location, dealer.location);
    EXPECT_EQ(r.commodity_id, 1);
    EXPECT_EQ(r.price_per_item, 0);
    EXPECT_EQ(r.state, velmora2::CourierStatePurchasing);
    EXPECT_EQ(r.end_time, start_time + 5);
    EXPECT_EQ(pl->getCourier(1)->getBoostPrice(0), 7);
    // An unknown dealer clears the place instead of leaving the former dealer's location on the
    // deal.
    c->setDealerId("unknown");
    EXPECT_FALSE(pl->state().couriers[0].deal_location) << "no profile, no place";
    EXPECT_EQ(runners.count(), 0u);
    EXPECT_EQ(stats.count(), 0u);

    struct row {
        const char* name;
        std::function<void()> edit;
        std::function<std::int64_t()> read;
        std::int64_t expected;
    };
    // The rows share one player and run in order, so later ones build on earlier ones: 300 cash
    // less 391 stops at 0, and the storage goes from 10 to 6, then stops at 0 when 23 are taken.
    // Level has 1 as its floor, the others 0. Reordering the rows changes the expected values.
    const std::vector<row> rows{
        {"level", [&] { pl->setLevel(0); }, [&] { return std::int64_t(pl->getLevel()); }, 1},
        {"respect", [&] { pl->setRespectPoints(-4); }, [&] { return pl->getRespectPoints(); }, 0},
        {"gold", [&] { pl->setGold(12); }, [&] { return pl->getGold(); }, 12},
        {"cash", [&] { pl->setMoney(300); }, [&] { return pl->getMoney(); }, 300},
        {"cash taken", [&] { pl->removeMoney(391); }, [&] { return pl->getMoney(); }, 0},
        {"goods taken", [&] { pl->removeItemsFromStorage(2, 4); }, [&] { return pl->getStorage(2)->getUsage(); }, 6},
        {"more goods than held", [&] { pl->removeItemsFromStorage(2, 23); }, [&] { return pl->getStorage(2)->getUsage(); }, 0},
    };
    for (const auto& e : rows) {
        SCOPED_TRACE(e.name);
        // Counted afresh per row, so the check is for one signal per edit, also when the value was
        // held at its floor.
        const auto before = stats.count();
        e.edit();
        EXPECT_EQ(e.read(), e.expected);
        EXPECT_EQ(stats.count(), before + 1);
    }
    pl->setRespectPoints(500);
    EXPECT_EQ(pl->getLevel(), 1) << "the level is set on its own";
    pl->removeItemsFromStorage(9, 3);  // no figures: nothing
    EXPECT_EQ(pl->getStorage(9)->getUsage(), 0);
}

}  // namespace

namespace {

// An item bought on the client: in the backpack once, in delivery until its end, its gold at
// once the share of its price the time left stands for; delivered, it is owned and costs
// nothing more.
TEST_F(courier_edits_test, an_item_bought_and_delivered_on_the_client) {
    velmora2::native::receive_player_state(state());
    auto pl = velmora2::Player_GetInstance();
    auto item = velmora2::ItemsDatabase().getItem(1);
    ASSERT_TRUE(item);
    pl->addToBackpack(*item);
    // Adding the same item again must leave the count at 1.
    pl->addToBackpack(*item);
    EXPECT_EQ(pl->getBackpackItemsCount(), 1);
    // The price falls like a runner's boost price, rounded up: halfway 7 * 0.5 = 3.5 gives 4, with
    // one unit of 100 left 0.07 gives 1, and at the end it is 0.
    pl->setPendingItem(*item, start_time, start_time + 100, 7);
    EXPECT_EQ(pl->getItemDeliveryTime(1), start_time + 100);
    EXPECT_EQ(pl->getItemDeliveryPrice(1, start_time), 7);
    EXPECT_EQ(pl->getItemDeliveryPrice(1, start_time + 50), 4);
    EXPECT_EQ(pl->getItemDeliveryPrice(1, start_time + 99), 1);
    EXPECT_EQ(pl->getItemDeliveryPrice(1, start_time + 100), 0);
    pl->setPendingItem(*item, start_time, start_time + 200, 7);
    EXPECT_EQ(pl->getPendingItems().size(), 1u) << "replaced, not doubled";
    // Delivery ends the pending entry before its time: the price is 0 even at start_time, although
    // the second order would have run for 200.
    pl->setItemDelivered(1);
    EXPECT_TRUE(pl->ownsItem(1));
    EXPECT_EQ(pl->getPendingItems().size(), 0u);
    EXPECT_EQ(pl->getItemDeliveryPrice(1, start_time), 0);
}

}  // namespace
