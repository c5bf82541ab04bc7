// Trading of the simulated game server: "/api/buy.do", "/api/sell.do" and "/api/payOff.do"
// (the rules are native/server/simulated_deals.hpp, the paths' contract simulated_server.hpp).
//
// A player record keeps its storage (units held by commodity) and, after a bust until it is
// settled or the next deal starts, the bust (native/server/simulated_records.hpp). A busted
// deal sends no runner: its load is lost unless a pay-off settles the bust, which sends the
// runner with it then.

#include <algorithm>
#include <cmath>
#include <utility>

#include "native/core/player.hpp"
#include "native/db/items.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_deals.hpp"
#include "native/server/simulated_server.hpp"
#include "native/server/simulated_world.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace deal_rules {

namespace {
double share(double v) { return std::clamp(v, 0.0, 1.0); }
const util::value& trades(const util::value& rules) { return rules.get("trades"); }
}  // namespace

outcome decide(const util::value& rules, std::uint64_t seed, double heat_share, double cash_value) {
    const auto& r = trades(rules);
    world_rules::draw d(seed);
    double h = share(heat_share);
    outcome out;
    double chase = share(r.get("chase_chance").number_or(0.1) + r.get("chase_chance_heat").number_or(0.5) * h);
    double bust = share(r.get("bust_share").number_or(0.3) + r.get("bust_share_heat").number_or(0.5) * h);
    // Three draws every time, so one rule's change never shifts the others' numbers.
    double a = d.fraction(), b = d.fraction(), c = d.fraction();
    out.chased = a < chase;
    out.busted = out.chased && b < bust;
    if (out.busted) {
        out.payoff_price = static_cast<double>(payoff_price(rules, cash_value));
        out.fb_share = c < share(r.get("fb_share_chance").number_or(0.5));
    } else if (out.chased) {
        out.rp_reward = std::max<std::int64_t>(0, r.get("chase_rp_reward").integer_or(5));
    }
    return out;
}

double heat_of_deal(const util::value& rules, double cash_value) {
    const auto& r = trades(rules);
    return std::max(0.0, r.get("heat_per_deal").number_or(2)) + std::max(0.0, r.get("heat_per_cash").number_or(0.01)) * std::max(0.0, cash_value);
}

std::int64_t payoff_price(const util::value& rules, double cash_value) {
    const auto& r = trades(rules);
    double per_cash = std::max(0.0, r.get("payoff_gold_per_cash").number_or(0.02));
    auto price = static_cast<std::int64_t>(std::ceil(per_cash * std::max(0.0, cash_value) - 1e-9));
    return std::max(price, std::max<std::int64_t>(0, r.get("payoff_gold_min").integer_or(1)));
}

std::int64_t storage_capacity(const util::value& rules, int storage_level) {
    const auto& r = trades(rules);
    return std::max<std::int64_t>(0, r.get("storage_capacity").integer_or(100) +
                                         r.get("storage_per_level").integer_or(50) * std::max(0, storage_level));
}

bool same_price(double agreed, double own) {
    return std::isfinite(agreed) && std::abs(agreed - own) <= 1e-6 * std::max(1.0, std::abs(own));
}

}  // namespace deal_rules

namespace {

const char* flag_text(bool b) { return b ? "true" : "false"; }

}  // namespace

// The equipment stats of a stored player, as the client's player object works them out.
std::shared_ptr<const PlayerStats> simulated_server::stats_of(const account& p) const {
    player_state s;
    for (const auto& [slot_id, item] : p.equipped_items)
        if (slot_id > 0) s.equipped_items[static_cast<int>(slot_id)] = static_cast<int>(item);
    player probe(std::move(s));
    auto stats = probe.getStats();
    return stats ? std::make_shared<const PlayerStats>(*stats.get()) : std::make_shared<const PlayerStats>();
}

xml_node simulated_server::storage_node(const account& p) const {
    const std::int64_t capacity = storage_capacity(p);
    std::vector<xml_node> list;
    for (int c = 1; c <= 8; ++c)
        list.push_back(xml_node::element(std::string("storage"), {leaf(proto::courier_commodity_id, c),
                                                                  leaf(proto::storage_usage, units_of(p.storage, c)),
                                                                  leaf(proto::storage_capacity, capacity)}));
    return xml_node::element(std::string(proto::storages), std::move(list));
}

xml_node simulated_server::buy(account& player, const xml_node& body) { return trade(player, body, true); }
xml_node simulated_server::sell(account& player, const xml_node& body) { return trade(player, body, false); }

xml_node simulated_server::trade(account& player, const xml_node& body, bool purchase) {
    const xml_node* dealer = body.child(purchase ? proto::deal_owner : proto::deal_buyer);
    const xml_node* dealer_id = dealer ? dealer->child(proto::id) : nullptr;
    const xml_node* is_player = dealer ? dealer->child(proto::deal_is_player) : nullptr;
    const xml_node* item = body.child(proto::deal_item);
    auto commodity = integer_field(item, proto::id);
    auto amount = integer_field(item, proto::deal_item_count);
    auto agreed = number_field(item, proto::deal_item_price);
    auto slot = integer_field(body, proto::deal_courier_id);
    const std::string what = purchase ? "buy" : "sell";
    if (!dealer_id || dealer_id->text_form().empty() || !is_player || !commodity || !amount || !agreed || !slot)
        return refusal(proto::error_bad_request, what + " needs the dealer, the commodity, a count, a price and a runner");
    // Plain copies: the checked optionals end here.
    const std::int64_t commodity_v = commodity.value_or(0);
    const std::int64_t units = amount.value_or(0);
    const double agreed_price = agreed.value_or(0);
    const std::int64_t runner = slot.value_or(0);
    if (units < 1 || commodity_v < 1 || commodity_v > 8)
        return refusal(proto::error_bad_request, what + " needs a count from 1 and a commodity from 1 to 8");
    const int commodity_id = static_cast<int>(commodity_v);

    auto terms = deal_terms(session_account_, dealer_id->text_form(), commodity_id);
    const std::int64_t listed_amount = terms ? (purchase ? terms->selling_amount : terms->purchase_amount) : 0;
    if (!terms || listed_amount <= 0)
        return refusal(proto::error_shop_not_available, "no such deal of " + dealer_id->text_form() + " now");
    if (is_player->flag() != terms->is_player || units > listed_amount)
        return refusal(proto::error_deal_conditions_changed, "the dealer's terms are not the ones agreed");
    // The unit price is the server's own: a real player's listed price, the game's dealers'
    // listed price less the player's lab discount; a sale is paid the dealer's buying price.
    const double own = purchase ? (terms->is_player ? terms->selling_price : stats_of(player)->labSellPrice(terms->selling_price, commodity_id))
                                : terms->purchase_price;
    if (!deal_rules::same_price(agreed_price, own))
        return refusal(proto::error_deal_conditions_changed, "the price is not the dealer's");

    if (auto deal = player.couriers.find(runner);
        runner < 1 || runner > runner_slots(player) ||
        (deal != player.couriers.end() && deal->second.state != CourierStateNotOccupied))
        return refusal(proto::error_runner_busy, "runner " + std::to_string(runner) + " cannot go");

    const double value = static_cast<double>(units) * own;
    const std::int64_t money = player.money;
    const std::int64_t held = units_of(player.storage, commodity_id);
    if (!purchase && held < units) return refusal(proto::error_not_enough_goods, "the storage holds " + std::to_string(held));

    // The reply's fields beside the player; every one is there, empty where it says nothing.
    auto reply_with = [&](std::string_view result, bool chased, const std::string& place, std::optional<double> payoff,
                          std::optional<bool> free_escape, std::optional<std::int64_t> rp) {
        auto reply = player_reply(player);
        reply.children.push_back(leaf(proto::deal_result, std::string(result)));
        reply.children.push_back(leaf(proto::deal_courier_was_chased, flag_text(chased)));
        reply.children.push_back(leaf(proto::deal_location, place));
        reply.children.push_back(leaf(proto::deal_pay_off_price, payoff ? util::value(*payoff) : util::value()));
        reply.children.push_back(leaf(proto::deal_free_escape_allowed, free_escape ? util::value(flag_text(*free_escape)) : util::value()));
        reply.children.push_back(leaf(proto::deal_chase_rp_reward, rp ? util::value(*rp) : util::value()));
        return reply;
    };

    if (purchase && static_cast<double>(money) < value - 1e-9)
        return reply_with(proto::deal_result_not_enough_money, false, "", std::nullopt, std::nullopt, std::nullopt);

    // A new deal drops a bust that was left unsettled: its load is lost.
    player.bust.reset();
    const double t = now();
    const double max_points = std::max(1.0, rules_.get("police").get("max_points").number_or(100));
    const double heat_before = heat_at(player, t);
    std::int64_t n = ++world_.deals_made;
    auto out = deal_rules::decide(rules_, seed_ ^ (static_cast<std::uint64_t>(n) * 0xD1B54A32D192ED03ull), heat_before / max_points, value);
    if (protected_at(player, t)) out = {};  // a bust protection keeps the police away
    if (std::exchange(bust_next_deal_, false)) {
        // The developer hook's bust: caught whatever the draw (a protection too), the bribe as
        // for any bust.
        out = deal_rules::outcome{};
        out.chased = out.busted = true;
        out.payoff_price = static_cast<double>(deal_rules::payoff_price(rules_, value));
    }
    player.heat = std::min(max_points, heat_before + deal_rules::heat_of_deal(rules_, value));
    player.heat_time = t;

    // The goods of a purchase are paid now and the goods of a sale leave the storage now.
    if (purchase) player.money = money - static_cast<std::int64_t>(std::ceil(value - 1e-9));
    else player.storage[commodity_id] = held - units;
    const std::int64_t items = purchase ? units : 0;
    const double cash = purchase ? 0 : std::floor(value + 1e-9);
    auto tile = tile_of_player(player);
    const std::string place = tile ? tile->location_name : std::string();

    if (out.busted) {
        player.bust = server_world::pending_bust{purchase ? CourierStatePurchasing : CourierStateSelling,
                                                 runner,
                                                 terms->shop_id,
                                                 commodity_id,
                                                 items,
                                                 cash,
                                                 out.payoff_price,
                                                 out.fb_share};
        // A first bust may name the BUSTING tutorial; every bust while it is the trigger is the
        // one the tutorial runs on, whose bribe its rule may put on the house.
        name_due_tutorial(player, true);
        if (player.active_trigger == tutorial_busting)
            player.bust->on_the_house = tutorial_rule(tutorial_busting).get("free_bribe").bool_or(false);
        save();
        return reply_with(proto::deal_result_police_intercept, out.chased, place, out.payoff_price, out.fb_share, std::nullopt);
    }
    if (auto problem = start_deal(static_cast<int>(runner), purchase ? CourierStatePurchasing : CourierStateSelling, terms->shop_id,
                                  commodity_id, items, cash);
        !problem.empty())
        return refusal(proto::error_shop_not_available, problem);
    if (out.chased) credit_respect(player, out.rp_reward);
    count_quest_trade(player, purchase, commodity_id, units, static_cast<std::int64_t>(cash));
    save();
    return reply_with(proto::deal_result_success, out.chased, out.chased ? place : std::string(), std::nullopt, std::nullopt,
                      out.chased ? std::optional<std::int64_t>(out.rp_reward) : std::nullopt);
}

std::string simulated_server::start_deal(int slot, CourierState kind, const std::string& shop_id, int commodity_id,
                                         std::int64_t items, double cash) {
    if (auto problem = send_runner(slot, kind, shop_id); !problem.empty()) return problem;
    auto* player = world_.find(session_account_);
    if (!player || !player->couriers.count(slot)) return "the runner's trip was not kept";
    auto& deal = player->couriers.at(slot);
    // The police were met when the deal was made: the trip itself goes without a chase.
    deal.chase_at.reset();
    deal.chase_end = 0;
    deal.busted = false;
    deal.commodity_id = commodity_id;
    deal.items = items;
    deal.money = cash;
    return {};
}

xml_node simulated_server::pay_off(account& player, const xml_node& body) {
    auto agreed = number_field(body, proto::pay_off_cost);
    const std::string type = body.type.value_or("");
    if (!agreed || (type != proto::pay_off_type_gold && type != proto::pay_off_type_fb_share))
        return refusal(proto::error_bad_request, "payOff needs the type gold or fb_share and the cost");
    if (!player.bust) return refusal(proto::error_no_bust, "no bust to pay off");
    const server_world::pending_bust bust = *player.bust;
    const bool share = type == proto::pay_off_type_fb_share;
    if (share && !bust.fb_share) return refusal(proto::error_no_bust, "this bust cannot be shared away");
    const double price = bust.payoff_price;
    if (!deal_rules::same_price(*agreed, price)) return refusal(proto::error_price_changed, "the bribe is not the server's");
    const std::int64_t gold = player.gold;
    const auto gold_price = static_cast<std::int64_t>(std::ceil(price - 1e-9));
    // A bribe on the house costs the player nothing; the client's own figures never count.
    const bool paid = !share && !bust.on_the_house;
    if (paid && gold < gold_price) return refusal(proto::error_not_enough_gold, "not enough gold for the bribe");
    // Settled once: the bust is gone whether or not its runner can still go.
    player.bust.reset();
    if (paid) player.gold = gold - gold_price;
    const auto kind = bust.kind == CourierStateSelling ? CourierStateSelling : CourierStatePurchasing;
    auto problem = start_deal(static_cast<int>(bust.slot), kind, bust.shop, static_cast<int>(bust.commodity_id), bust.items,
                              bust.money);
    if (!problem.empty()) {
        // The runner cannot go any more (the dealer left the tile): the load comes back at once.
        if (kind == CourierStatePurchasing) player.storage[bust.commodity_id] = units_of(player.storage, bust.commodity_id) + bust.items;
        else player.money += static_cast<std::int64_t>(bust.money);
    }
    save();
    return player_reply(player);
}

}  // namespace velmora2::native

namespace velmora2::native {

std::optional<simulated_server::deal_terms_record> simulated_server::deal_terms(const std::string& account_key, const std::string& owner_id,
                                                                               int commodity_id) const {
    auto row = shop_row_at(account_key, owner_id, commodity_id, now());
    if (!row) return std::nullopt;
    deal_terms_record t;
    for (const auto& d : dealers_near(account_key))
        if (d.profile.id == owner_id) t.shop_id = d.shop.id;
    t.is_player = row->is_player;
    t.selling_price = row->selling_price;
    t.selling_amount = row->selling_amount;
    t.purchase_price = row->purchase_price;
    t.purchase_amount = row->purchase_amount;
    return t;
}

}  // namespace velmora2::native
