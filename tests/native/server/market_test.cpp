/*
 * Checks the market's rules directly on a small table of numbers, then the same market through the
 * simulated server on the shipped data. In the second half SetUp installs the server, logs in and
 * runs the network, so the player and the shops are filled before a test reads them. set_prices
 * carries one price request through to its answer and returns the refusal, if there was one. Rows
 * held by the core are compared with those the server computes for the same account and time.
 */
#include "native/server/market.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/shops.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/network/set_item_price.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace market = velmora2::native::market;
namespace proto = velmora2::native::protocol;

// Prices move in steps of 300 s, twelve to a period of 3600 s. Commodity 1 lets players ask 5 to
// 60 while dealers stay within 10 to 20, so the two limits can be told apart. Commodity 2 has its
// low above its high on purpose, which makes the reader drop the band.
market::market_rules rules() {
    return market::market_rules::read(util::table{
        {"drift_period", 3600.0}, {"price_step", 300.0}, {"spread", 0.1}, {"amount_min", 5}, {"amount_max", 50},
        {"no_offer_chance", 0.0}, {"no_order_chance", 0.0}, {"duration_min", 60.0}, {"duration_max", 600.0},
        {"commodities", util::table{{1, util::table{{"id", 1}, {"low", 10.0}, {"high", 20.0}, {"own_min", 5.0}, {"own_max", 60.0}}},
                                    {2, util::table{{"id", 2}, {"low", 30.0}, {"high", 10.0}, {"own_min", 1.0}, {"own_max", 9.0}}}}}});
}

velmora2::native::world_rules::dealer dealer(std::string id) {
    velmora2::native::world_rules::dealer d;
    d.profile.id = std::move(id);
    d.profile.is_player = false;
    d.shop.where = {52.5, 13.4};
    return d;
}

class market_rules_test : public velmora_test::headless {};

TEST_F(market_rules_test, a_band_out_of_order_is_left_out) {
    auto r = rules();
    ASSERT_EQ(r.bands.size(), 1u);
    EXPECT_NE(r.band_of(1), nullptr);
    EXPECT_EQ(r.band_of(2), nullptr);
}

TEST_F(market_rules_test, dealer_prices_drift_within_the_band_and_hold_for_a_step) {
    auto r = rules();
    auto d = dealer("dealer-7");
    // Both start outside the band, so the first row replaces them.
    double low = 1e9, high = 0;
    // 7200 s in steps of 300 s gives 24 rows, two full periods, with t at the start of a step each
    // time.
    for (double t = 0; t < 7200; t += 300) {
        auto row = market::dealer_row(r, 42, d, 1, t);
        EXPECT_GE(row.purchase_price, 10);
        EXPECT_LE(row.selling_price, 20);
        EXPECT_LE(row.purchase_price, row.selling_price);
        EXPECT_GE(row.selling_amount, 5);
        EXPECT_LE(row.selling_amount, 50);
        EXPECT_EQ(row.selling_price, std::round(row.selling_price)) << "whole cash";
        // t + 299 is the last whole second of the same step, so the entire row must match, amounts
        // included.
        EXPECT_EQ(market::dealer_row(r, 42, d, 1, t + 299), row) << "a price holds for its step";
        low = std::min(low, row.purchase_price);
        high = std::max(high, row.selling_price);
    }
    // A price stuck in the middle of the band would pass the range checks above; these two limits
    // demand that it really moves.
    EXPECT_LT(low, 13) << "the swing reaches low in a period";
    EXPECT_GT(high, 17) << "and high";
    // 0 s and 5000 s lie in different price steps, so the duration must not depend on the step.
    EXPECT_EQ(market::dealer_row(r, 42, d, 1, 0).duration, market::dealer_row(r, 42, d, 1, 5000).duration);
    EXPECT_EQ(market::dealer_row(r, 42, d, 1, 100), market::dealer_row(r, 42, d, 1, 100)) << "drawn, not random";
}

TEST_F(market_rules_test, own_prices_are_allowed_within_the_range_only) {
    auto r = rules();
    struct price_case {
        int commodity;
        double price;
        bool allowed;
    };
    // Both ends of the range are allowed. NAN needs its own case because each comparison with it
    // is false, so a test for "below low or above high" would let it through. The price 5 would
    // fit commodity 2's own range of 1 to 9, but its band was dropped; commodity 9 has no band at
    // all.
    const price_case cases[] = {{1, 5, true},   {1, 60, true}, {1, 4.99, false}, {1, 60.01, false},
                                {1, NAN, false}, {2, 5, false}, {9, 10, false}};
    for (const auto& c : cases) EXPECT_EQ(market::own_price_allowed(r, c.commodity, c.price), c.allowed) << c.price;
    auto d = dealer("p9");
    // The dealer's profile says is_player is false, yet the row must be marked as a player's, so
    // player_row sets the flag itself. The last two arguments give the amounts: 7 is offered for
    // sale, and 20 - 7 = 13 is still wanted.
    auto row = market::player_row(r, d, 1, velmora2::item_price_record{1, 33, 12}, 7, 20);
    EXPECT_TRUE(row.is_player);
    EXPECT_EQ(row.selling_price, 33);
    EXPECT_EQ(row.purchase_price, 12);
    EXPECT_EQ(row.selling_amount, 7);
    EXPECT_EQ(row.purchase_amount, 13);
}

// The simulated server over the shipped data.
class simulated_market_test : public velmora_test::session {
protected:
    void SetUp() override {
        velmora_test::session::SetUp();
        engine::files().set_root(data_dir());
        sim = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
        net::set_server(sim);
        net::login({}, [] {});
        // The login is answered while the network runs, so without this step the player would not
        // exist yet when a test begins.
        run_network();
    }
    // Sends one price request and returns the server's refusal, or nothing when the prices were
    // taken. The callback must run in both cases, which the check on taken proves. Capturing
    // locals by reference works because run_network brings the answer before this method returns.
    std::optional<velmora2::request_error> set_prices(int id, double purchase, double sell) {
        std::optional<bool> taken;
        std::optional<velmora2::request_error> seen;
        auto r = net::set_item_price_request({id, purchase, sell}, [&taken](bool ok) { taken = ok; });
        // The request's own handler is copied out before it is replaced, then called from the new
        // one. Its return value is passed on, so watching the error does not change whether it
        // counts as handled.
        auto handled = r.on_server_error;
        r.on_server_error = [&seen, handled](const velmora2::request_error& e) {
            seen = e;
            return handled(e);
        };
        net::push_back(std::move(r));
        run_network();
        EXPECT_TRUE(taken.has_value());
        return seen;
    }
    std::shared_ptr<velmora2::native::simulated_server> sim;
};

TEST_F(simulated_market_test, the_login_carries_the_market_of_the_tile_and_the_players_own_prices) {
    ASSERT_TRUE(velmora2::Player_IsCreated());
    auto p = velmora2::Player_GetInstance();
    // These figures come from the shipped data, not from rules() above, whose band for commodity 1
    // is 10 to 20.
    EXPECT_EQ(p->getOfferPrice(1), 16) << "a new player sells at the band's high";
    EXPECT_EQ(p->getOrderPrice(1), 8) << "and buys at its low";
    auto rows = sim->market_near(sim->session_account(), sim->now());
    ASSERT_FALSE(rows.empty());
    // The server answers with one flat list while the core keeps its rows by commodity: three
    // dealers would mean 3 rows for commodity 1 and 24 in the list.
    EXPECT_EQ(velmora2::Shops().get(1)->rows().size() * 8, rows.size()) << "eight commodities a dealer";
    const auto& first = velmora2::Shops().get(1)->rows().front();
    auto server_row = sim->shop_row_at(sim->session_account(), first.owner_id, 1, sim->now());
    ASSERT_TRUE(server_row);
    // The core holds the server's row (the place through the wire's decimal form).
    EXPECT_EQ(server_row->owner_id, first.owner_id);
    EXPECT_EQ(server_row->is_player, first.is_player);
    EXPECT_EQ(server_row->duration, first.duration);
    EXPECT_EQ(server_row->selling_amount, first.selling_amount);
    EXPECT_EQ(server_row->selling_price, first.selling_price);
    EXPECT_EQ(server_row->purchase_amount, first.purchase_amount);
    EXPECT_EQ(server_row->purchase_price, first.purchase_price);
    EXPECT_NEAR(server_row->location.latitude, first.location.latitude, 1e-9);
    EXPECT_NEAR(server_row->location.longitude, first.location.longitude, 1e-9);
    // An unknown owner and a commodity without a row both give an empty result.
    EXPECT_FALSE(sim->shop_row_at(sim->session_account(), "nobody", 1, sim->now()));
    EXPECT_FALSE(sim->shop_row_at(sim->session_account(), first.owner_id, 9, sim->now()));
}

TEST_F(simulated_market_test, set_item_price_is_checked_against_the_range_and_the_unlocked_commodities) {
    struct price_case {
        const char* name;
        int id;
        double purchase, sell;
        int code;  // 0: taken
    };
    // The cases run in order in one session, so the prices taken by the first must survive the
    // refusals after it. In each range case one price is at fault: 3 is too low to buy at, 91 too
    // high to sell at. An id that does not exist gets the same code as a locked commodity.
    const price_case cases[] = {
        {"within", 1, 5, 30, 0},
        {"below the range", 1, 3, 30, proto::error_price_out_of_range},
        {"above the range", 2, 10, 91, proto::error_price_out_of_range},
        {"locked commodity", 3, 20, 40, proto::error_commodity_locked},
        {"no such commodity", 0, 5, 5, proto::error_commodity_locked},
    };
    for (const auto& c : cases) {
        auto e = set_prices(c.id, c.purchase, c.sell);
        EXPECT_EQ(e ? e->code : 0, c.code) << c.name;
    }
    auto p = velmora2::Player_GetInstance();
    EXPECT_EQ(p->getOfferPrice(1), 30);
    EXPECT_EQ(p->getOrderPrice(1), 5);
    // The refused request for commodity 2 asked for 10, so 15 shows that the old price stayed.
    EXPECT_EQ(p->getOrderPrice(2), 15) << "a refused price changes nothing";
    // The request's handler reports the error as handled, so it does not reach the game's
    // callbacks.
    EXPECT_TRUE(callbacks->calls.empty()) << "refusals are handled by the request";
}

}  // namespace
