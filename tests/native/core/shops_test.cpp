/*
 * Checks the client's view of the goods market. Shops().replace takes the full list of rows and
 * deals them out to one lasting model per commodity, which splits them into offers and orders;
 * each affected model signals its change and the market then signals once. Indices into a model
 * lapse with the rows they were made for. The last test stages a market locally with clear, add
 * and commit, and checks which later answers may overwrite it, for the shops and for the dealers
 * network alike.
 */
#include "native/core/shops.hpp"

#include <gtest/gtest.h>

#include "native/core/world.hpp"
#include "tests/support/headless.hpp"

namespace {

using velmora2::shop_row;
using velmora2::shop_side;

class shops_test : public velmora_test::headless {};

// The prices are fixed; the amounts decide the side. A positive selling amount makes the row an
// offer, a positive buying amount an order, and a row with both appears in both lists.
shop_row row(int commodity, std::string owner, std::int64_t selling, std::int64_t buying) {
    shop_row r;
    r.commodity_id = commodity;
    r.owner_id = std::move(owner);
    r.selling_amount = selling;
    r.selling_price = 10;
    r.purchase_amount = buying;
    r.purchase_price = 8;
    return r;
}

TEST_F(shops_test, a_model_splits_its_rows_into_offers_and_orders_in_the_servers_order) {
    auto model = velmora2::Shops().get(1);
    EXPECT_EQ(model, velmora2::Shops().get(1)) << "one model per commodity for good";
    // Owner a sells 5 and is an offer, b buys 7 and is an order, c does both, and x belongs to
    // commodity 2. The model taken before the replacement sees the new rows, so callers can keep
    // it.
    velmora2::Shops().replace({row(1, "a", 5, 0), row(2, "x", 1, 1), row(1, "b", 0, 7), row(1, "c", 3, 4)});
    ASSERT_EQ(model->offers().size(), 2u);
    EXPECT_EQ(model->offers()[0].owner_id, "a");
    EXPECT_EQ(model->offers()[1].owner_id, "c");
    ASSERT_EQ(model->orders().size(), 2u);
    EXPECT_EQ(model->orders()[0].owner_id, "b");
    EXPECT_EQ(model->orders()[1].owner_id, "c");
    EXPECT_EQ(velmora2::Shops().get(2)->rows().size(), 1u);
}

TEST_F(shops_test, an_index_reads_its_row_until_the_rows_are_replaced) {
    auto model = velmora2::Shops().get(3);
    velmora2::Shops().replace({row(3, "a", 5, 0), row(3, "b", 2, 6)});
    // An invalid index is expected to give a row with an empty owner, not to throw.
    struct index_case {
        shop_side side;
        int row;
        bool valid;
        const char* owner;
    };
    // The offers are a and b and the only order is b, so b is offer 1 but order 0. Order 1 is past
    // the end and -1 is before the start.
    const index_case cases[] = {{shop_side::offer, 0, true, "a"}, {shop_side::offer, 1, true, "b"},
                                {shop_side::order, 0, true, "b"}, {shop_side::order, 1, false, ""},
                                {shop_side::offer, -1, false, ""}};
    for (const auto& c : cases) {
        auto index = model->index(c.side, c.row);
        EXPECT_EQ(index.isValid(), c.valid) << c.row;
        EXPECT_EQ(index.modelData().owner_id, c.owner) << c.row;
        EXPECT_EQ(index.model(), model);
    }
    auto kept = model->index(shop_side::offer, 0);
    // Row a stands at position 0 again, yet the kept index is invalid: it is bound to the set of
    // rows it was made from, not to what the row contains.
    velmora2::Shops().replace({row(3, "a", 5, 0)});
    EXPECT_FALSE(kept.isValid()) << "the row it named may be another now";
    EXPECT_EQ(kept.modelData(), shop_row{});
    EXPECT_FALSE(velmora2::ShopIndex().isValid());
}

TEST_F(shops_test, a_replacement_notifies_each_model_then_updated_once_and_empties_left_out_commodities) {
    auto one = velmora2::Shops().get(1);
    velmora2::Shops().replace({row(1, "a", 5, 0)});
    // Declared before the connections, so the handlers are disconnected before the vector they
    // write to is destroyed.
    std::vector<std::string> seen;
    auto c1 = velmora2::native::connect_scoped(one->getChangedSignalProxy(), [&] { seen.push_back("model 1"); });
    auto c2 = velmora2::native::connect_scoped(velmora2::Shops().getUpdatedSignalProxy(), [&] {
        seen.push_back("updated " + std::to_string(one->rows().size()));
    });
    // Commodity 1 is left out of the new rows, so its model is emptied and notified. The text
    // "updated 0" shows that the rows are already gone when the market's signal runs.
    velmora2::Shops().replace({row(2, "b", 1, 0)});
    EXPECT_EQ(seen, (std::vector<std::string>{"model 1", "updated 0"}));
    EXPECT_EQ(velmora2::Shops().update_count(), 2u);
}

}  // namespace

namespace {

// A market staged on the client: cleared, rows made with their setters and put in one by one;
// it stands through answers that do not load the market for a place and goes with one that
// does. The dealers network's own entries follow the same rule.
TEST_F(shops_test, a_market_staged_on_the_client_stands_until_one_is_loaded_for_a_place) {
    auto& shops = velmora2::Shops();
    shops.replace({row(1, "real", 5, 0), row(2, "real", 0, 4)});
    auto one = shops.get(1);
    int changes = 0;
    auto conn = velmora2::native::connect_scoped(one->getChangedSignalProxy(), [&changes] { ++changes; });
    // Taken after the first replacement, so the check below counts the clear alone.
    const auto updates = shops.update_count();
    shops.clear();
    EXPECT_TRUE(shops.local());
    EXPECT_TRUE(one->rows().empty());
    EXPECT_TRUE(shops.get(2)->rows().empty());
    EXPECT_EQ(shops.update_count(), updates + 1);
    auto entry = shops.add(1, "-1");
    // The purchase amount of -2 makes no order, since that takes a positive amount; this row is an
    // offer for 20.
    entry.setIsPlayer(false).setLocation({52.5, 13.4}).setDuration(5).setSellingAmount(20).setSellingPrice(10).setPurchaseAmount(-2).setPurchasePrice(0);
    EXPECT_TRUE(one->rows().empty()) << "not before its commit";
    entry.commit();
    // A second commit of the same entry must neither add a row nor signal again: one row and two
    // changes are expected.
    entry.commit();
    ASSERT_EQ(one->rows().size(), 1u);
    EXPECT_EQ(one->offers().size(), 1u);
    EXPECT_TRUE(one->orders().empty());
    EXPECT_EQ(one->rows()[0].owner_id, "-1");
    EXPECT_EQ(one->rows()[0].duration, 5);
    EXPECT_EQ(changes, 2) << "the clear and the one commit";

    shops.replace({row(1, "real", 5, 0)}, /*location_load=*/false);
    EXPECT_EQ(one->rows()[0].owner_id, "-1") << "a state poll's market is left out";
    // An answer that loads the market for a place ends the local state and brings the server's
    // rows back.
    shops.replace({row(1, "real", 5, 0)}, /*location_load=*/true);
    EXPECT_EQ(one->rows()[0].owner_id, "real");
    EXPECT_FALSE(shops.local());

    auto& network = velmora2::ShopsNetwork();
    network.replace({velmora2::shop_record{"s1", "real", "dealer", {}}});
    velmora2::profile_record dealer;
    dealer.id = "-1";
    dealer.location = velmora2::geo_point{52.5, 13.4};
    velmora2::ProfileDatabase().add(dealer);
    // An added dealer takes its place from the profile database, so the profile of "-1" has to be
    // there first. "-2" has none and gets a default point.
    network.add("-1");
    network.add("-2");
    // The server's record stays at index 0 and the two added entries follow it in order at 1 and
    // 2.
    ASSERT_EQ(network.size(), 3u);
    EXPECT_EQ(network.getShops()[1].where, dealer.location);
    EXPECT_EQ(network.getShops()[2].where, velmora2::geo_point{}) << "no profile: no place";
    // Even an empty list is left out unless it was loaded for a place; the same list then empties
    // the network below.
    network.replace({}, /*location_load=*/false);
    EXPECT_EQ(network.size(), 3u);
    network.replace({}, /*location_load=*/true);
    EXPECT_EQ(network.size(), 0u);
}

}  // namespace
