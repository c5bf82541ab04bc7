// The simulated game server's store, end to end through the native core: premium features
// priced by the server's own table (a differing price, too little gold, an unknown item, a level
// too low and a gift certificate refused) granting a boost, protection, nickname or uploaded
// avatar; gold-pack receipts verified by their signature under the world's key and credited once
// per order id, however often and whenever they come; the advert networks' free gold.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/digest.hpp"
#include "engine/store/purchase_service.hpp"
#include "native/core/player.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/db/premium_features.hpp"
#include "native/network/network.hpp"
#include "native/network/store_requests.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;

constexpr const char* pack_2 = "com.korvath.vq_kpt.gold_pack_2";  // 300 gold and 30 free

// Each test starts with the app already running against the simulated server. A purchase goes out
// through send(), whose result is 0 on success or one of the proto error codes. Its effect is then
// read from player(), the app's side, or from sim, the server's side.
class simulated_store_test : public velmora_test::simulated_app {
protected:
    void SetUp() override {
        simulated_app::SetUp();
        start_app();
    }
    // The result of find() is dereferenced unchecked, so the id must be one in the features table.
    // A test for an unknown id has to pass buy() its own price.
    static std::int64_t price_of(const char* id) { return velmora2::premium::FeaturesDatabase().find(id)->getPrice(); }
    // An empty price means the table's own price, looked up only in that case. That is why
    // buy("GOLDEN_CAR", 25) never reaches price_of().
    std::int64_t buy(const char* id, std::optional<std::int64_t> price = std::nullopt,
                     std::optional<std::string> param = std::nullopt, std::optional<std::string> gift = std::nullopt) {
        // The request takes gift before param, the reverse of buy()'s own order. Both are optional
        // strings, so the compiler would not notice a swap.
        return send(net::buy_premium_item_request(id, price ? *price : price_of(id), gift, param));
    }
    // Sets gold and level together, so a call that names only the gold also puts the player at
    // level 5, enough for the items the other tests buy.
    void give(std::int64_t gold, std::int64_t level = 5) {
        edit_account([gold, level](util::value& a) {
            a["gold"] = gold;
            a["level"] = level;
        });
    }
    // A Google Play receipt as the platform store signs it, under `key`.
    net::store_receipt receipt(const std::string& order, const std::string& item = pack_2, std::optional<std::string> key = {},
                               int state = 0) const {
        // With no key given, the world's own receipt key signs, which makes the receipt genuine.
        // State 0 is a completed purchase; the refusal test passes 1 for an order not purchased.
        // The last field stays empty because only an App Store receipt fills it.
        engine::purchase_service store;
        store.set_receipt_key(key.value_or(sim->receipt_key()));
        auto r = store.signed_record(item, order, state);
        return {std::string(engine::google_play_provider), r.data, r.signature, {}};
    }
    // The two kinds of bonus share no end-time call here, so the concrete type picks which one to
    // ask. A missing bonus is a null pointer, both casts then give null, and the result is -1.
    double boost_end(std::string_view type) const {
        auto b = player().getBonus(type);
        if (auto* m = dynamic_cast<const velmora2::ModifierBonus*>(b.get())) return m->getEndTime(2.0);
        if (auto* p = dynamic_cast<const velmora2::PoliceProtectionBonus*>(b.get())) return p->getEndTime();
        return -1;
    }
};

TEST_F(simulated_store_test, a_premium_purchase_is_refused_unless_it_is_the_server_s_item_at_its_price) {
    // 30 gold covers both prices tried for CASH_BOOST, 1 and 26, so those refusals come from the
    // price and not from the balance. Level 1 is what makes RESPECT_BOOST unavailable.
    give(30, /*level=*/1);
    struct row {
        const char* name;
        const char* id;
        // Left empty, the server's own price is sent, so the row fails for its other reason alone.
        std::optional<std::int64_t> price;
        std::optional<std::string> gift;
        std::int64_t code;
    };
    const row rows[] = {
        {"an unknown item", "GOLDEN_CAR", 25, {}, proto::error_not_available},
        {"a price below the server's", "CASH_BOOST", 1, {}, proto::error_price_changed},
        {"a price above the server's", "CASH_BOOST", 26, {}, proto::error_price_changed},
        {"a level below the item's", "RESPECT_BOOST", {}, {}, proto::error_not_available},
        {"a gift certificate the player has not", "CASH_BOOST", {}, std::string("gift-1"), proto::error_not_available},
        {"more than the gold", "CHANGE_ID", {}, {}, proto::error_not_enough_gold},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(buy(r.id, r.price, std::nullopt, r.gift), r.code);
        EXPECT_EQ(player().getGold(), 30) << "nothing taken";
    }
    // Built by hand because buy() always sends a price, and this request must have an id and
    // nothing else.
    velmora2::online_request no_price;
    no_price.url = std::string(proto::buy_premium_item_path);
    no_price.body = velmora2::xml_node::element("request", {velmora2::xml_node::leaf("id", "CASH_BOOST")});
    EXPECT_EQ(send(no_price), proto::error_bad_request);
    EXPECT_FALSE(player().getBonus("CashBoostBonus"));
}

TEST_F(simulated_store_test, boosts_and_protection_are_granted_for_the_item_s_duration_and_paid_in_gold) {
    give(200);
    // Taken before the first purchase. The end times below are compared within 1 to allow for the
    // clock moving on between the two.
    const double t0 = sim->now();
    struct row {
        const char* id;
        std::string_view bonus;
    };
    // The balance expected so far, lowered by each item's price, so every purchase is checked by
    // itself and not just the total.
    std::int64_t gold = 200;
    for (const auto& r : {row{"CASH_BOOST", "CashBoostBonus"}, row{"RESPECT_BOOST", "RespectBoostBonus"},
                          row{"POLICE_PROTECTION", "PoliceProtectionBonus"}}) {
        SCOPED_TRACE(r.id);
        const auto* f = velmora2::premium::FeaturesDatabase().find(r.id).get();
        ASSERT_EQ(buy(r.id), 0);
        gold -= f->getPrice();
        EXPECT_EQ(player().getGold(), gold);
        EXPECT_NEAR(boost_end(r.bonus), t0 + f->getDuration(), 1);
    }
    ASSERT_EQ(buy("CASH_BOOST"), 0) << "a second one lengthens the first";
    // The second day is added to the end of the first: t0 + 172800. A boost that merely started
    // again would end near t0 + 86400 and fail here.
    EXPECT_NEAR(boost_end("CashBoostBonus"), t0 + 2 * 86400, 1);
}

TEST_F(simulated_store_test, a_new_nickname_follows_the_name_rules_and_a_new_avatar_must_be_one_uploaded) {
    give(200);
    // The leading space is the fault in this name. The price is right and 200 gold is enough, so
    // only the name rules can refuse it.
    EXPECT_EQ(buy("CHANGE_ID", {}, std::string(" Spaced")), proto::error_invalid_nickname);
    EXPECT_EQ(buy("CHANGE_ID"), proto::error_bad_request) << "no name";
    EXPECT_EQ(player().getGold(), 200);
    // CHANGE_ID costs 50, taking 200 to 150; neither refusal above took anything.
    ASSERT_EQ(buy("CHANGE_ID", {}, std::string("Kingpin")), 0);
    EXPECT_EQ(player().getNickname(), "Kingpin");
    EXPECT_EQ(player().getGold(), 150);

    // The avatar's name comes from its number, 3, and not from its key in the table, 1. The
    // purchase below therefore asks for "avatar-3".
    edit_account([](util::value& a) {
        a["avatars"] = util::table{{1, util::table{{"number", 3}, {"format", "png"}, {"width", 10}, {"height", 10},
                                                   {"crop_width", 10}, {"crop_height", 10}}}};
    });
    EXPECT_EQ(buy("CHANGE_AVATAR", {}, std::string("avatar-9")), proto::error_not_available);
    // A path matches no uploaded avatar, so it gets the same answer as a number that was never
    // uploaded.
    EXPECT_EQ(buy("CHANGE_AVATAR", {}, std::string("../../etc/passwd")), proto::error_not_available);
    ASSERT_EQ(buy("CHANGE_AVATAR", {}, std::string("avatar-3")), 0);
    EXPECT_EQ(player().getAvatarUrl(), velmora2::native::avatar_address("avatar-3"));
    EXPECT_EQ(player().getGold(), 100);
}

TEST_F(simulated_store_test, a_receipt_is_credited_once_per_order_however_often_it_comes) {
    // The account's starting gold is not set here, so every check is relative to this figure.
    const std::int64_t gold = player().getGold();
    const auto* found = velmora2::databases::in_app_purchases().find(pack_2);
    ASSERT_NE(found, nullptr);
    const auto pack = *found;  // the app's restart below loads the databases again
    // The same order is sent twice. Both rounds expect one pack's gold, 330 by the figures beside
    // pack_2, so the second must confirm the order without crediting it.
    for (int i = 0; i < 2; ++i) {
        auto request = net::verify_purchase_request(receipt("GPA.test-1"));
        std::string confirmed;
        // The callback writes to a local by reference, so run_network() has to deliver the answer
        // before this round of the loop ends.
        request.on_completed = [&](const velmora2::xml_node& reply) { confirmed = reply.child(proto::purchase_order_id)->text_form(); };
        net::push_back(std::move(request));
        run_network();
        EXPECT_EQ(confirmed, "GPA.test-1") << "answered both times";
        EXPECT_EQ(player().getGold(), gold + pack.gold + pack.gratis);
    }
    // Across a restart of the app and of the server too.
    start_app();
    EXPECT_EQ(send(net::verify_purchase_request(receipt("GPA.test-1"))), 0);
    EXPECT_EQ(player().getGold(), gold + pack.gold + pack.gratis);
    // The server remembers an order under its id, along with the account that was credited.
    EXPECT_EQ(sim->world().credited_orders.at("GPA.test-1"), sim->session_account());
    EXPECT_EQ(send(net::verify_purchase_request(receipt("GPA.test-2"))), 0);
    EXPECT_EQ(player().getGold(), gold + 2 * (pack.gold + pack.gratis)) << "another order is another purchase";

    // The App Store's one receipt text.
    auto r = receipt("GPA.test-3");
    // The Google Play receipt is made only for its signed data and signature, which are then
    // packed into the single text an App Store receipt carries. The order id is new, so a third
    // pack is credited.
    engine::purchase_record record{pack_2, "GPA.test-3", 0, r.data, r.signature};
    EXPECT_EQ(send(net::verify_purchase_request({std::string(engine::app_store_provider), {}, {}, engine::app_store_receipt(record)})), 0);
    EXPECT_EQ(player().getGold(), gold + 3 * (pack.gold + pack.gratis));
}

TEST_F(simulated_store_test, a_receipt_whose_signature_or_content_does_not_hold_is_refused) {
    const std::int64_t gold = player().getGold();
    auto forged = receipt("GPA.forged");
    // One added space is enough: the signature was made over the data without it.
    forged.data += " ";
    auto other_key = receipt("GPA.other", pack_2, std::string("someone else's key"));
    struct row {
        const char* name;
        net::store_receipt r;
    };
    // The first two receipts fail on their signature. The golden_car and unpurchased ones are
    // signed with the world's key, so it is their content that is refused.
    const row rows[] = {
        {"data changed after signing", forged},
        {"signed with another key", other_key},
        {"a product that is no gold pack", receipt("GPA.x", "com.korvath.vq_kpt.golden_car")},
        {"an order not purchased", receipt("GPA.y", pack_2, {}, 1)},
        {"an App Store text that is none", {std::string(engine::app_store_provider), {}, {}, "not a receipt"}},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(net::verify_purchase_request(c.r)), proto::error_receipt_refused);
    }
    // An unknown store is answered as a bad request, not as a refused receipt.
    EXPECT_EQ(send(net::verify_purchase_request({"another_store", "d", "s", {}})), proto::error_bad_request);
    EXPECT_EQ(player().getGold(), gold);
    // A refused receipt leaves no order behind, so its id is not marked as credited.
    EXPECT_TRUE(sim->world().credited_orders.empty());
}

TEST_F(simulated_store_test, the_advert_networks_free_gold_reaches_the_player_at_the_next_answer) {
    const std::int64_t gold = player().getGold();
    EXPECT_EQ(sim->reward_free_gold(velmora2::native::free_gold_source::video), "");
    EXPECT_EQ(sim->reward_free_gold(velmora2::native::free_gold_source::offer_wall), "");
    // The rewards are given on the server's side, and the app learns of them only from an answer.
    // The ping asks for one, and it brings both amounts, 15 gold together.
    net::ping();
    run_network();
    EXPECT_EQ(player().getGold(), gold + 5 + 10);
}

}  // namespace
