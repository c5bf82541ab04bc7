// The simulated game server's equipment: it sells, delivers, equips, unequips and buys back
// items at its own prices and times, and refuses figures that are not its own.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/file_store.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/items.hpp"
#include "native/network/crew_upgrades.hpp"
#include "native/network/item_requests.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;

// Runs against a small world of its own, written before the server starts: level 5, 3000 cash and
// 10 gold. The prices and refusals expected in the tests follow from these figures.
class simulated_items_test : public velmora_test::session {
protected:
    void SetUp() override {
        velmora_test::session::SetUp();
        std::ofstream f(world_dir.path() / "world.json");
        f << R"({"new_player": {"level": 5, "money": 3000, "gold": 10, "max_money": 200000}})";
        // Closed before start() so that the rules are completely on disk when the server reads
        // them.
        f.close();
        start();
    }
    // Can be called again within a test to act as a restart: a new server opens the same folder
    // and has to find the world the former one kept.
    void start() {
        sim = std::make_shared<velmora2::native::simulated_server>(world_dir.path());
        net::set_server(sim);
        net::login({}, [] {});
        run_network();
        ASSERT_TRUE(velmora2::Player_IsCreated());
    }
    // Sends one request and answers whether the server did it.
    bool send(velmora2::online_request r) {
        // Left empty until a callback runs, so a request that was never answered is told apart
        // from one that was refused.
        std::optional<bool> answer;
        // The request's own callbacks are kept and called from the wrappers below, so the requests
        // built by the network code still do their work on the client.
        auto done = r.on_completed;
        auto refused = r.on_server_error;
        r.on_completed = [&answer, done](const velmora2::xml_node& n) {
            answer = true;
            if (done) done(n);
        };
        r.on_server_error = [&answer, refused](const velmora2::request_error& e) {
            answer = false;
            last_code = e.code;
            return refused ? refused(e) : true;
        };
        net::push_back(std::move(r));
        run_network();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false);
    }
    // Builds a request by hand, for figures the client's own builders would not send, such as a
    // wrong price.
    static velmora2::online_request raw(std::string_view path, std::vector<velmora2::xml_node> fields) {
        velmora2::online_request r;
        r.url = std::string(path);
        r.body = velmora2::xml_node::element("request", std::move(fields));
        return r;
    }
    static velmora2::xml_node leaf(std::string_view n, std::int64_t v) { return velmora2::xml_node::leaf(std::string(n), v); }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }

    velmora_test::temp_dir world_dir;
    std::shared_ptr<velmora2::native::simulated_server> sim;
    // Holds the code of the last refusal. A success does not clear it, so a test that expects 0
    // has to reset it first.
    static inline std::int64_t last_code = 0;
};

// The cases run in order on one player and build on each other: buying item 4 leaves 3000 - 2500 =
// 500 cash, which is why item 2 at 1500 is then refused.
TEST_F(simulated_items_test, a_purchase_is_charged_at_the_servers_price_and_arrives_after_its_delivery_time) {
    struct buy_case {
        int item;
        std::int64_t price;
        bool done;
        int code;
    };
    const buy_case cases[] = {
        {1, 499, false, proto::error_price_changed},  // not the server's figure
        {6, 4000, false, proto::error_not_available}, // level 6 needed
        {4, 2500, true, 0},
        {4, 2500, false, proto::error_not_available}, // already bought
        {2, 1500, false, proto::error_not_enough_cash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        last_code = 0;
        EXPECT_EQ(send(raw(proto::buy_item_path, {leaf(proto::item_id, c.item), leaf(proto::item_price, c.price)})), c.done);
        EXPECT_EQ(last_code, c.code);
    }
    EXPECT_EQ(me().getMoney(), 500);
    ASSERT_EQ(me().getPendingItems().size(), 1u);
    const double due = me().getItemDeliveryTime(4);
    // The tolerance of one second allows for the server clock moving between the purchase and this
    // reading.
    EXPECT_NEAR(due - velmora2::server_time(), velmora2::ItemsDeliveryTimeDatabase().get(5), 1.0);
    EXPECT_TRUE(me().findInBackback(4)) << "an item in delivery counts as owned";
    EXPECT_EQ(me().getItemDeliveryDuration(4), velmora2::ItemsDeliveryTimeDatabase().get(5));
    // Equipping before the arrival is refused; the world is kept across a restart.
    EXPECT_FALSE(send(net::equip_item_request(4, 2, nullptr)));
    EXPECT_EQ(last_code, proto::error_not_delivered);
    // A restart with the item still on its way: the delivery must come back from the saved world.
    start();
    EXPECT_EQ(me().getPendingItems().size(), 1u);
}

// Takes item 3 through its whole life, with a refused attempt beside most steps to show that the
// server goes by its own figures and slots.
TEST_F(simulated_items_test, gold_delivers_at_the_servers_price_then_the_item_is_equipped_unequipped_and_sold) {
    ASSERT_TRUE(send(raw(proto::buy_item_path, {leaf(proto::item_id, 3), leaf(proto::item_price, 800)})));
    const auto price = me().getItemDeliveryPrice(3, velmora2::server_time());
    ASSERT_GT(price, 0);
    // 20 minutes left in steps of five minutes make 4 gold; a step that has begun counts in full.
    ASSERT_EQ(price, 4) << "one gold per started five minutes of the 20 left";
    // One gold less than the server's price must be refused, and the delivery must stay open for
    // the right offer that follows.
    net::boost_params low{proto::boost_type_item_delivery, 3, price - 1};
    EXPECT_FALSE(send(net::boost_request(low, nullptr)));
    EXPECT_EQ(last_code, proto::error_price_changed);
    net::boost_params agreed{proto::boost_type_item_delivery, 3, price};
    EXPECT_TRUE(send(net::boost_request(agreed, nullptr)));
    EXPECT_EQ(me().getGold(), 10 - price);
    EXPECT_EQ(me().getPendingItems().size(), 0u);
    EXPECT_EQ(me().getBackpackItemsCount(), 1);

    EXPECT_FALSE(send(net::equip_item_request(3, 1, nullptr))) << "slot 1 takes another type";
    EXPECT_TRUE(send(net::equip_item_request(3, 2, nullptr)));
    ASSERT_TRUE(me().getEquipedItem(2));
    EXPECT_EQ(me().getEquipedItem(2)->getId(), 3);
    EXPECT_EQ(me().getStats()->getSafetyBonus(1), 0.05);
    EXPECT_TRUE(send(net::unequip_item_request(2, nullptr)));
    EXPECT_FALSE(me().getEquipedItem(2));
    EXPECT_FALSE(send(net::unequip_item_request(2, nullptr))) << "nothing is equipped there";

    // The item cost 800 and is bought back for half, 400, so a claim of 401 is refused before the
    // true sale.
    EXPECT_FALSE(send(raw(proto::sell_item_path, {leaf(proto::item_id, 3), leaf(proto::item_price, 401)})));
    EXPECT_EQ(last_code, proto::error_price_changed);
    const auto money = me().getMoney();
    EXPECT_TRUE(send(net::sell_item_request(3, nullptr)));
    EXPECT_EQ(me().getMoney(), money + 400);
    EXPECT_FALSE(me().findInBackback(3));
    EXPECT_FALSE(send(net::sell_item_request(3, nullptr))) << "sold once";
}

// Works on the client's player alone: the state is put in directly and no request is sent, so the
// checks concern the local rules and the signal.
TEST_F(simulated_items_test, local_changes_run_the_equipment_signal_and_refuse_items_the_player_lacks) {
    velmora2::player_state st;
    st.level = 5;
    st.owned_items = {1, 3};
    velmora2::native::receive_player_state(st);
    auto p = velmora2::Player_GetInstance();
    int changes = 0;
    // The connection is held in a variable so that it lasts to the end of the test; the counter it
    // captures is declared before it and outlives it.
    auto conn = velmora2::native::connect_scoped(p->getEquipmentChangedSignalProxy(), [&] { ++changes; });
    p->equipItem(1, 1);
    p->equipItem(1, 3);  // of another slot type
    p->equipItem(2, 4);  // not owned
    // Three calls but one signal: the wrong slot and the item not owned change nothing, and so
    // tell nothing.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(p->isItemEquiped(1));
    EXPECT_EQ(p->getStats()->getStorageLevel(), 1);
    // Removing an item that is worn also empties its slot, with a single signal for both; item 3
    // is what remains in the backpack.
    p->removeItem(1);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(p->getEquipedItem(1));
    EXPECT_EQ(p->getBackpackItemsCount(), 1);
    p->unequipItem(1);
    EXPECT_EQ(changes, 2) << "nothing to unequip";
}

}  // namespace
