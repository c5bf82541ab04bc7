// The simulated game server's own prices: refills of the vault, and ditching or renting room for a finished runner's load; a client figure that is not the server's own is
// refused and changes nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/db/prices.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/fill_wallet.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;

// The tests put an account into a known state, send one request through the core's callback
// functions and then read the player back. The helper runs the network until the answer is in and
// hands back the callback's success flag, so a test can expect either result. Refusals come first
// and purchases after them in the same test, so the final gold and cash also show that the refused
// requests took nothing.
class simulated_prices_test : public velmora_test::simulated_app {
protected:
    template <class Send>
    bool outcome(Send&& send) {
        // Empty until the callback runs, which tells a request that was never answered from one
        // that was refused.
        std::optional<bool> seen;
        // The callback writes to a local variable, so the answer has to arrive within the network
        // run below.
        send([&seen](bool ok) { seen = ok; });
        run_network();
        EXPECT_TRUE(seen.has_value());
        return seen.value_or(false);
    }
};

TEST_F(simulated_prices_test, a_refill_is_bought_only_as_one_of_the_servers_own_offers) {
    start_app();  // 500 of 2000 cash, 10 gold
    const auto price = [](double cash) { return velmora2::BalanceSettingsGoldDatabase().get(cash); };
    struct refusal {
        double size, cash;
        std::int64_t gold;
    };
    // The first two rows carry the right gold for their cash, so the gold is not what fails them;
    // the third asks for 1500 cash for no gold, and the last asks for nothing.
    for (auto r : {refusal{400, 1500, price(1500)}, refusal{500, 1400, price(1400)}, refusal{500, 1500, 0},
                   refusal{500, 0, 0}}) {
        EXPECT_FALSE(outcome([&](auto cb) { net::fill_wallet(r.size, r.cash, r.gold, cb); }));
        EXPECT_EQ(player().getMoney(), 500);
    }
    EXPECT_TRUE(outcome([&](auto cb) { net::fill_wallet(500, 1000, price(1000), cb); }));
    EXPECT_EQ(player().getMoney(), 1500);
    EXPECT_EQ(player().getGold(), 10 - price(1000));
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(simulated_prices_test, ditching_frees_a_finished_runner_and_renting_takes_its_whole_load_for_the_servers_rent) {
    start_app();
    const double now = sim->now();
    edit_account([now](util::value& a) {
        a["couriers"] = util::table{
            {"1", util::table{{"state", 1}, {"end_time", now - 1}, {"commodity_id", 3}, {"items", 42}, {"money", 0}}},
            {"2", util::table{{"state", 2}, {"end_time", now - 1}, {"commodity_id", 1}, {"items", 0}, {"money", 3000}}}};
    });
    // These reads confirm that the edited runner reached the player before any price is tested on
    // it.
    auto c1 = player().getCourierAt(0);
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->getCommodityId(), 3);
    EXPECT_EQ(c1->getItemsAmount(), 42);
    EXPECT_EQ(player().getRentPrice(*c1.get()), 5);

    EXPECT_FALSE(outcome([](auto cb) { net::premium_complete_deal(1, 4, cb); }));  // below the rent
    EXPECT_TRUE(outcome([](auto cb) { net::premium_complete_deal(1, 5, cb); }));
    // Of 10 gold only the accepted rent of 5 is gone; the refused offer of 4 cost nothing.
    EXPECT_EQ(player().getGold(), 5);
    EXPECT_FALSE(player().getCourierAt(0)->isBusy());
    EXPECT_FALSE(outcome([](auto cb) { net::complete_deal(1, net::deal_action_ditch, cb); }));  // no deal left

    // Cash beyond the vault: 3000 at 0.01 gold a unit for WALLET level 1.
    const auto rent = static_cast<std::int64_t>(std::ceil(3000 * velmora2::GoldConversionDatabase().get(1)->getRentPriceCoeff()));
    EXPECT_EQ(rent, 30);
    // The figure is the right rent, so the refusal comes from the gold alone, and the runner keeps
    // its load for the ditching below.
    EXPECT_FALSE(outcome([rent](auto cb) { net::premium_complete_deal(2, rent, cb); }));  // 5 gold left
    EXPECT_TRUE(outcome([](auto cb) { net::complete_deal(2, net::deal_action_ditch, cb); }));
    EXPECT_FALSE(player().getCourierAt(1)->isBusy());
    // The ditched 3000 is dropped, not paid into the vault.
    EXPECT_EQ(player().getMoney(), 500);
    EXPECT_TRUE(callbacks->calls.empty());
}

TEST_F(simulated_prices_test, a_runner_still_on_its_way_has_no_deal_to_complete) {
    start_app();
    const double now = sim->now();
    edit_account([now](util::value& a) {
        a["couriers"] = util::table{
            {"1", util::table{{"state", 1}, {"end_time", now + 600}, {"commodity_id", 2}, {"items", 5}, {"money", 0}}}};
    });
    // The runner arrives only in 600 seconds, and until then even giving up its load is refused.
    EXPECT_FALSE(outcome([](auto cb) { net::complete_deal(1, net::deal_action_ditch, cb); }));
    EXPECT_TRUE(player().getCourierAt(0)->isBusy());
}

}  // namespace
