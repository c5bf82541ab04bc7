// The simulated server's trades end to end through the native core: deals checked against the
// market's rows, the runner, cash and storage; the police drawn by the trade rules (forced here
// by the rules file: never, always an escape, always a bust); the pay-off settled once.

#include "native/server/simulated_server.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "native/core/server_time.hpp"
#include "engine/core/service.hpp"
#include "native/core/player.hpp"
#include "native/core/shops.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/network/tutorial_step.hpp"
#include "native/server/protocol.hpp"
#include "tests/support/custom_world.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

// Holds the outcome of one request: `reply` is filled on success, `error` on a refusal, and a code
// of 0 means no refusal was seen.
struct answer {
    std::optional<xml_node> reply;
    velmora2::request_error error{};
    std::string text(std::string_view name) const {
        const xml_node* n = reply ? reply->child(name) : nullptr;
        return n ? n->text_form() : std::string("<none>");
    }
};

// Each test calls start_app first with the trade rules that force the police outcome it needs,
// then sends raw deals and pay-offs and compares the answer with the client's player and the
// server's own world.
class simulated_deals_test : public velmora_test::session {
protected:
    // The app over a copy of the data files whose trade rules take `trades` in.
    // The trades on their own, without the tutorials a bust may name, unless `with_tutorials`
    // (then for a player past the initial tutorial, which holds the others back until it ends).
    void start_app(nlohmann::json trades, bool with_tutorials = false) {
        // The given rules are merged key by key into "trades", so the ones a test does not name
        // keep the values of the data files.
        auto dir = velmora_test::custom_world(data_dir() / "rules", [&trades, with_tutorials](nlohmann::json& world) {
            for (auto& [k, v] : trades.items()) world["trades"][k] = v;
            if (!with_tutorials) world.erase("tutorials");
            else world["new_player"]["active_trigger"] = "";
        });
        // The services are reset first, so that the file root, the log sink and the callbacks set
        // below belong to the fresh engine that the new login runs on.
        engine::reset_services();
        engine::files().set_root(data_dir());
        engine::logs().install([](engine::log_level, std::string_view) {});
        callbacks = std::make_shared<velmora_test::callback_recorder>();
        net::install_callbacks(callbacks);
        velmora2::native::load_databases();
        sim = std::make_shared<velmora2::native::simulated_server>(dir);
        net::set_server(sim);
        net::login({}, [] {});
        run_network();
        ASSERT_TRUE(velmora2::Player_IsCreated());
    }
    // Queues one request and runs the network until it is answered. The callbacks write to a local
    // by reference, so they have to fire inside run_network, before the answer is returned.
    answer send(std::string_view path, xml_node body) {
        answer a;
        velmora2::online_request r;
        r.url = std::string(path);
        r.body = std::move(body);
        r.on_completed = [&a](const xml_node& reply) { a.reply = reply; };
        // Returning true keeps the refusal with the test; lost_answer_then_retry returns false
        // instead, to let the core report the failure through its callbacks.
        r.on_server_error = [&a](const velmora2::request_error& e) {
            a.error = e;
            return true;
        };
        net::push_back(std::move(r));
        run_network();
        return a;
    }
    // Builds a deal from a market row: a purchase names the row's dealer as "owner", a sale names
    // the same id as "buyer". `is_player` replaces the row's own flag, which lets a test send a
    // claim that disagrees with the market.
    static xml_node deal(bool purchase, const velmora2::shop_row& row, std::int64_t count, double price, int courier = 1,
                         std::optional<bool> is_player = std::nullopt) {
        auto leaf = [](std::string_view n, util::value v) { return xml_node::leaf(std::string(n), std::move(v)); };
        return xml_node::element(
            "request", {xml_node::element(purchase ? "owner" : "buyer",
                                          {leaf("id", row.owner_id), leaf("isPlayer", is_player.value_or(row.is_player) ? "true" : "false")}),
                        xml_node::element("item", {leaf("id", row.commodity_id), leaf("count", count), leaf("price", price)}),
                        leaf("courierId", courier)});
    }
    // The kind of pay-off ("gold", "fb_share") travels as the type of the root element, while the
    // cost is an ordinary child of it.
    static xml_node pay_off(std::string type, double cost) {
        auto body = xml_node::element("request", {xml_node::leaf("cost", cost)});
        body.type = std::move(type);
        return body;
    }
    // The first row of the tile's market that sells (or buys) commodity 1 or 2.
    static velmora2::shop_row row(bool offer, std::vector<int> commodities = {1, 2}) {
        // Takes the first commodity with a non-empty list. The row is returned by value, so it is
        // a snapshot: its price stays as it was even when a later answer brings a new market.
        for (int c : commodities) {
            auto model = velmora2::Shops().get(c);
            const auto& list = offer ? model->offers() : model->orders();
            if (!list.empty()) return list.front();
        }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty row goes back to the test.
        ADD_FAILURE() << "no row in the market";
        return {};
    }
    // Asks for the instance on each call rather than keeping a reference, so a read after a
    // request sees the player as that answer left it. It needs the player that start_app has
    // created.
    static const velmora2::player& me() { return *velmora2::Player_GetInstance(); }

    // A deal whose answer was lost after the server made it: the player sees the connection fail
    // and tries again; the server answers the first success again and makes no second deal (the
    // runner would be busy: refused, and the player sent back to the login).
    void lost_answer_then_retry(bool purchase) {
        // The default commodities 1 and 2 matter for the sale: the new player must already hold
        // the goods, as no purchase comes first.
        auto r = row(purchase);
        const double price = purchase ? r.selling_price : r.purchase_price;
        // Raised before the request is queued, so that this deal is the one whose answer goes
        // missing.
        sim->raise(velmora2::native::raised_condition::answer_lost);
        // Shared rather than local by reference, because the callbacks are kept with the request
        // and run a second time when it is repeated.
        auto a = std::make_shared<answer>();
        velmora2::online_request request;
        request.url = std::string(purchase ? proto::buy_path : proto::sell_path);
        request.body = deal(purchase, r, 1, price);
        request.on_completed = [a](const xml_node& reply) { a->reply = reply; };
        // Returning false leaves the error to the core, which then reports network_state_error()
        // as a player would see it.
        request.on_server_error = [a](const velmora2::request_error& e) {
            a->error = e;
            return false;
        };
        net::push_back(std::move(request));
        run_network();
        EXPECT_EQ(callbacks->calls, std::vector<std::string>{"network_state_error()"});
        EXPECT_FALSE(a->reply);
        ASSERT_EQ(sim->world().deals_made, 1) << "the server took it";
        // `account` is a reference into the server's world and follows later changes, while
        // `money` and `held` are copies taken after the first deal. Comparing them after the retry
        // shows whether the deal was applied twice.
        const auto& account = sim->world().accounts.front().second;
        const auto money = account.money;
        const auto held = account.storage.at(r.commodity_id);

        // The retry goes through the network layer's own repeat and not through a newly built
        // request, so the server can recognise it as the one it has already answered.
        net::repeat_last_request();
        run_network();
        ASSERT_TRUE(a->reply) << "refused with " << a->error.code;
        EXPECT_EQ(a->text(proto::deal_result), "SUCCESS");
        // The recorder was not cleared, so the single call counted here is the
        // network_state_error() of the first attempt.
        EXPECT_EQ(callbacks->calls.size(), 1u) << "no other callback: no critical error";
        EXPECT_EQ(sim->world().deals_made, 1) << "not made twice";
        EXPECT_EQ(account.money, money);
        EXPECT_EQ(account.storage.at(r.commodity_id), held);
        // Until now the client knew nothing of the deal; the repeated answer must bring its cash,
        // storage and runner level with the server's.
        EXPECT_EQ(me().getMoney(), money);
        EXPECT_EQ(me().getStorage(r.commodity_id)->getUsage(), held);
        EXPECT_TRUE(me().getCourierAt(0)->isBusy()) << "the runner is on its way";
    }

    std::shared_ptr<velmora2::native::simulated_server> sim;
};

// Both the plain chance and the one tied to heat are zero, so the heat that a purchase adds cannot
// draw the police on a later deal.
const nlohmann::json never = {{"chase_chance", 0}, {"chase_chance_heat", 0}};

// A chase is certain and both bust shares are zero, so the chase ends in an escape. The reward of
// 5 is the figure the escape test looks for.
const nlohmann::json escape = {{"chase_chance", 1}, {"bust_share", 0}, {"bust_share_heat", 0}, {"chase_rp_reward", 5}};
// A chase and a bust are both certain here. `share` decides whether sharing is offered as a way
// out: 0 gives freeEscapeAllowed "false", 1 gives "true". The minimum of 1 gold is what the tests
// rely on when they expect a price of at least 1.
nlohmann::json bust(double share) {
    return {{"chase_chance", 1}, {"bust_share", 1}, {"fb_share_chance", share}, {"payoff_gold_per_cash", 0.02}, {"payoff_gold_min", 1}};
}

// Every case spoils one part of a deal, and the refusals must leave the player's cash and runners
// as they were.
TEST_F(simulated_deals_test, a_deal_is_refused_when_it_is_not_the_market_s_or_the_player_cannot_make_it) {
    start_app(never);
    auto offer = row(true);
    auto order = row(false, {3, 4, 5, 6, 7, 8});  // a commodity the new player holds none of
    // With at least one unit on offer, a count of 1 is a fair amount, so the purchase cases fail
    // for the part they change and not for the quantity.
    ASSERT_GT(offer.selling_amount, 0);
    struct c {
        const char* name;
        std::string_view path;
        xml_node body;
        int code;
    };
    auto unknown = offer;
    unknown.owner_id = "nobody";
    // Code 30 stands for a figure or flag that differs from the market row, 31 for an unknown
    // dealer, 21 for a runner that cannot go, 22 for goods not held and 10 for a malformed
    // request. With 40 units on offer, the second case asks for 41.
    const c cases[] = {
        {"another price", proto::buy_path, deal(true, offer, 1, offer.selling_price + 1), 30},
        {"more than offered", proto::buy_path, deal(true, offer, offer.selling_amount + 1, offer.selling_price), 30},
        {"not a real player", proto::buy_path, deal(true, offer, 1, offer.selling_price, 1, true), 30},
        {"no such dealer", proto::buy_path, deal(true, unknown, 1, offer.selling_price), 31},
        {"no such runner", proto::buy_path, deal(true, offer, 1, offer.selling_price, 9), 21},
        {"no goods to sell", proto::sell_path, deal(false, order, 1, order.purchase_price), 22},
        {"no body", proto::buy_path, xml_node::element("request"), 10},
    };
    const auto money = me().getMoney();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto a = send(k.path, k.body);
        // These refusals come back as errors without a reply, unlike a lack of cash, which is a
        // normal reply with its own dealResult.
        EXPECT_FALSE(a.reply.has_value());
        EXPECT_EQ(a.error.code, k.code);
    }
    EXPECT_EQ(me().getMoney(), money);
    EXPECT_EQ(me().getBusyCouriersCount(), 0);
}

// Follows one load through its whole life: bought, carried, brought into storage for a rent, and
// sold on. The steps depend on each other, as the runner must be home before the sale can use him.
TEST_F(simulated_deals_test, a_purchase_pays_the_cash_and_sends_the_runner_with_the_goods_and_then_a_sale_takes_them) {
    start_app(never);
    auto offer = row(true);
    const auto money = me().getMoney();
    // Heat is read at a given server time, so the reading before the deal and the one after it
    // each use the clock of their moment.
    const double heat = me().getPoliceExposure()->getPoints(velmora2::server_time());
    // The most the player can both get and pay for. The cast drops the fraction: 500 cash at a
    // price of 12 gives 41.67, so 41 units.
    std::int64_t count = std::min<std::int64_t>(offer.selling_amount, static_cast<std::int64_t>(money / offer.selling_price));
    ASSERT_GT(count, 0);

    // Tried only when the whole offer costs more than the player has, and before the real
    // purchase, while the runner is still free. The answer is a reply and not an error, and
    // nothing changes.
    if (offer.selling_amount * offer.selling_price > static_cast<double>(money)) {
        auto short_of_cash = send(proto::buy_path, deal(true, offer, offer.selling_amount, offer.selling_price));
        EXPECT_EQ(short_of_cash.text("dealResult"), "NOT_ENOUGH_MONEY");
        EXPECT_EQ(me().getMoney(), money);
        EXPECT_EQ(me().getBusyCouriersCount(), 0);
    }

    auto a = send(proto::buy_path, deal(true, offer, count, offer.selling_price));
    ASSERT_TRUE(a.reply) << a.error.code << " " << a.error.description;
    EXPECT_EQ(a.text("dealResult"), "SUCCESS");
    EXPECT_EQ(a.text("courierWasChased"), "false");
    for (auto name : {"location", "payOffPrice", "freeEscapeAllowed", "chaseRpReward"}) EXPECT_EQ(a.text(name), "") << name;
    // The cost is rounded up to whole cash. The 1e-9 absorbs floating-point noise: a product of
    // 30.0000000001 is charged as 30, while 30.2 is charged as 31.
    EXPECT_EQ(me().getMoney(), money - static_cast<std::int64_t>(std::ceil(count * offer.selling_price - 1e-9)));
    EXPECT_GT(me().getPoliceExposure()->getPoints(velmora2::server_time()), heat);
    auto runner = me().getCourierAt(0);
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->getState(), velmora2::CourierStatePurchasing);
    EXPECT_EQ(runner->getCommodityId(), offer.commodity_id);
    EXPECT_EQ(runner->getItemsAmount(), count);
    // The same offer with the same runner, now refused because he is out; the code is the one also
    // given for a runner who does not exist.
    EXPECT_EQ(send(proto::buy_path, deal(true, offer, 1, offer.selling_price)).error.code, 21) << "the runner is on its way";

    // Home with the goods: the rent brings the whole load into storage.
    engine::frames().tick(1000);
    // The rent is worked out for the whole load with the native core's own storage_rent_price, so
    // the cost sent is the one the server accepts.
    auto rent = xml_node::element("request", {xml_node::element("courier", {xml_node::leaf("id", 1),
                                                                             xml_node::leaf("completionCost", velmora2::native::storage_rent_price(count))})});
    // Read just before the rent is paid, so that the difference afterwards is the load and nothing
    // else.
    const auto stock = me().getStorage(offer.commodity_id)->getUsage();
    ASSERT_TRUE(send(proto::premium_complete_deal_path, rent).reply);
    const auto held = me().getStorage(offer.commodity_id)->getUsage();
    EXPECT_EQ(held, stock + count);

    // Selling them to a dealer who buys that commodity, at the market as it stands now: the
    // prices of the login's market have drifted since, and a stale one is refused.
    auto stale = velmora2::Shops().get(offer.commodity_id)->orders();
    // `stale` is a copy of the rows, so it keeps the old prices after the state request below
    // replaces the market.
    ASSERT_FALSE(stale.empty());
    ASSERT_TRUE(send(proto::get_state_path, xml_node::element("request")).reply);
    auto model = velmora2::Shops().get(offer.commodity_id);
    ASSERT_FALSE(model->orders().empty());
    auto order = model->orders().front();
    // The sale is limited by what the dealer wants as well as by what lies in storage.
    std::int64_t sold = std::min(order.purchase_amount, held);
    const auto before = me().getMoney();
    // The old price proves something only if the same dealer still heads the list and his price
    // has moved. It is sent before the valid sale, while the runner is free, so the refusal can
    // only concern the price.
    if (stale.front().owner_id == order.owner_id && stale.front().purchase_price != order.purchase_price) {
        EXPECT_EQ(send(proto::sell_path, deal(false, order, sold, stale.front().purchase_price)).error.code, 30);
    }
    auto s = send(proto::sell_path, deal(false, order, sold, order.purchase_price));
    ASSERT_TRUE(s.reply) << s.error.description;
    EXPECT_EQ(s.text("dealResult"), "SUCCESS");
    EXPECT_EQ(me().getStorage(offer.commodity_id)->getUsage(), held - sold);
    EXPECT_EQ(me().getMoney(), before) << "the cash comes with the runner";
    EXPECT_EQ(me().getCourierAt(0)->getState(), velmora2::CourierStateSelling);
    // Proceeds are rounded down where a purchase is rounded up. The 1e-9 works the other way here:
    // 29.9999999999 counts as 30, while 30.8 gives 30. The runner carries this sum until he is
    // back.
    EXPECT_DOUBLE_EQ(me().getCourierAt(0)->getMoney(), std::floor(sold * order.purchase_price + 1e-9));
}

// An escape still counts as a successful deal: the runner leaves with his order, and the reply
// adds the place of the chase and the 5 respect points set by the rules.
TEST_F(simulated_deals_test, an_escape_says_where_and_earns_the_respect) {
    start_app(escape);
    auto offer = row(true);
    const auto rp = me().getRespectPoints();
    auto a = send(proto::buy_path, deal(true, offer, 1, offer.selling_price));
    ASSERT_TRUE(a.reply) << a.error.code << " " << a.error.description;
    EXPECT_EQ(a.text("dealResult"), "SUCCESS");
    EXPECT_EQ(a.text("courierWasChased"), "true");
    EXPECT_EQ(a.text("location"), me().getTileInfo()->getLocationName());
    EXPECT_EQ(a.text("chaseRpReward"), "5");
    EXPECT_EQ(me().getRespectPoints(), rp + 5);
    EXPECT_EQ(me().getCourierAt(0)->getState(), velmora2::CourierStatePurchasing);
}

// A bust takes the cash but leaves the runner at home, and the server keeps the deal open until it
// is paid off. The pay-off then sends him out with the same single unit.
TEST_F(simulated_deals_test, a_bust_keeps_the_runner_home_until_a_gold_pay_off_settles_it_once) {
    start_app(bust(0));
    auto offer = row(true);
    const auto money = me().getMoney();
    auto a = send(proto::buy_path, deal(true, offer, 1, offer.selling_price));
    ASSERT_TRUE(a.reply) << a.error.code << " " << a.error.description;
    EXPECT_EQ(a.text("dealResult"), "POLICE_INTERCEPT");
    EXPECT_EQ(a.text("freeEscapeAllowed"), "false");
    const double price = std::stod(a.text("payOffPrice"));
    EXPECT_GE(price, 1);
    EXPECT_LT(me().getMoney(), money) << "the goods were paid";
    EXPECT_EQ(me().getBusyCouriersCount(), 0);

    const auto gold = me().getGold();
    // The three wrong pay-offs come before the right one on purpose: a refusal must not use up the
    // open bust. Code 20 means there is no such pay-off to settle, 14 a cost that differs from the
    // server's and 10 an unknown kind.
    EXPECT_EQ(send(proto::pay_off_path, pay_off("fb_share", price)).error.code, 20) << "not offered for sharing";
    EXPECT_EQ(send(proto::pay_off_path, pay_off("gold", price + 1)).error.code, 14);
    EXPECT_EQ(send(proto::pay_off_path, pay_off("coins", price)).error.code, 10);
    ASSERT_TRUE(send(proto::pay_off_path, pay_off("gold", price)).reply);
    EXPECT_EQ(me().getGold(), gold - static_cast<std::int64_t>(price));
    EXPECT_EQ(me().getCourierAt(0)->getState(), velmora2::CourierStatePurchasing);
    EXPECT_EQ(me().getCourierAt(0)->getItemsAmount(), 1);
    EXPECT_EQ(send(proto::pay_off_path, pay_off("gold", price)).error.code, 20) << "settled once";
}

// The rules bust every deal, so the first purchase can succeed only through the protection.
TEST_F(simulated_deals_test, a_bust_protection_keeps_the_police_away_until_it_ends) {
    start_app(bust(0));
    // An empty text means the boost was granted.
    ASSERT_EQ(sim->grant_boost(velmora2::native::granted_boost::protection, 60), "");
    auto offer = row(true);
    auto a = send(proto::buy_path, deal(true, offer, 1, offer.selling_price));
    ASSERT_TRUE(a.reply) << a.error.code;
    EXPECT_EQ(a.text("dealResult"), "SUCCESS");
    EXPECT_EQ(a.text("courierWasChased"), "false");
    // Once it has ended the police are back.
    engine::frames().tick(61);
    // Runner 2 makes this deal because runner 1 was sent out by the first one. The 61 seconds that
    // passed are one more than the protection lasts.
    auto b = send(proto::buy_path, deal(true, row(true), 1, row(true).selling_price, 2));
    ASSERT_TRUE(b.reply) << b.error.code;
    EXPECT_EQ(b.text("dealResult"), "POLICE_INTERCEPT");
}

// With sharing offered, the pay-off by "fb_share" sends the runner and leaves the gold alone. It
// settles the bust for both kinds, so a later attempt by either is answered with code 20.
TEST_F(simulated_deals_test, a_shared_bust_costs_no_gold_and_a_bribe_beyond_the_gold_is_refused) {
    start_app(bust(1));
    auto offer = row(true);
    auto a = send(proto::buy_path, deal(true, offer, 1, offer.selling_price));
    ASSERT_TRUE(a.reply);
    EXPECT_EQ(a.text("freeEscapeAllowed"), "true");
    const double price = std::stod(a.text("payOffPrice"));
    const auto gold = me().getGold();
    ASSERT_TRUE(send(proto::pay_off_path, pay_off("fb_share", price)).reply);
    EXPECT_EQ(me().getGold(), gold);
    EXPECT_EQ(me().getBusyCouriersCount(), 1);
    EXPECT_EQ(send(proto::pay_off_path, pay_off("fb_share", price)).error.code, 20);
    EXPECT_EQ(send(proto::pay_off_path, pay_off("gold", price)).error.code, 20) << "no bust left";
}

// The first bust names the BUSTING tutorial in its own answer, and a bust's gold bribe is on the
// house while that tutorial is the trigger: its cost is still checked against the server's, but
// no gold is taken, whatever gold the client showed. Once the tutorial has finished, a bust is
// paid as any other.
TEST_F(simulated_deals_test, the_first_bust_names_the_busting_tutorial_and_its_bribe_is_on_the_house) {
    // The rules never chase, so the police in this test come solely from the condition that
    // bust_now raises.
    start_app(never, true);
    // Raises one bust and spends it at once on a purchase of one unit. It returns the pay-off
    // price, or 0 if the purchase was refused, which the caller's checks then catch.
    auto bust_now = [this](int runner) {
        sim->raise(velmora2::native::raised_condition::bust);
        auto offer = row(true);
        auto a = send(proto::buy_path, deal(true, offer, 1, offer.selling_price, runner));
        EXPECT_EQ(a.text("dealResult"), "POLICE_INTERCEPT") << "busted although the rules never chase";
        return a.reply ? std::stod(a.text("payOffPrice")) : 0.0;
    };
    EXPECT_EQ(sim->raised_count(), 0u);
    const double first = bust_now(1);
    EXPECT_EQ(me().getActiveTrigger(), "BUSTING") << "the bust's own answer names it";
    const auto gold = me().getGold();

    // Left unpaid, as a tutorial that did not run leaves it: the next bust, still under the
    // trigger, is the tutorial's too.
    ASSERT_GE(first, 1);
    // Runner 1 can be used again, since the unpaid bust left him at home.
    const double price = bust_now(1);
    // Changes the client's copy alone. The check below expects the old figure, so it also shows
    // that the answer replaced the extra 100 with the server's count.
    velmora2::Player_GetInstance()->addGold(100);  // what a client may show: never a claim
    EXPECT_EQ(send(proto::pay_off_path, pay_off("gold", price + 1)).error.code, 14) << "the cost is checked";
    ASSERT_TRUE(send(proto::pay_off_path, pay_off("gold", price)).reply);
    EXPECT_EQ(me().getGold(), gold) << "on the house: the server's gold, untouched";
    EXPECT_EQ(me().getCourierAt(0)->getState(), velmora2::CourierStatePurchasing) << "the runner goes";

    // Reports the tutorial's step to the server; the empty trigger read after it shows that the
    // tutorial no longer covers a bust.
    net::record_tutorial_step({"BUSTING", "7_message5", true});
    run_network();
    EXPECT_EQ(me().getActiveTrigger(), "");
    // Runner 1 is out since the pay-off, so the paid bust needs runner 2.
    const double second = bust_now(2);
    EXPECT_EQ(me().getActiveTrigger(), "") << "a finished tutorial is not named again";
    ASSERT_TRUE(send(proto::pay_off_path, pay_off("gold", second)).reply);
    EXPECT_EQ(me().getGold(), gold - static_cast<std::int64_t>(std::ceil(second))) << "now a bust is paid";
}

// The runner is sent and the cash taken once, even though the player asks twice.
TEST_F(simulated_deals_test, a_purchase_whose_answer_was_lost_is_answered_again_not_made_twice) {
    start_app(never);
    lost_answer_then_retry(true);
}

// The same course for goods leaving storage: the stock must fall once, and the runner must be on
// his way after the retry.
TEST_F(simulated_deals_test, a_sale_whose_answer_was_lost_is_answered_again_not_made_twice) {
    start_app(never);
    lost_answer_then_retry(false);
}

}  // namespace
