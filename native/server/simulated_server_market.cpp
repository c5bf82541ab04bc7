// The simulated game server's market: the dealers' rows of the player's tile and the player's
// own prices (rules in native/server/market.hpp).

#include <cmath>
#include <string>

#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace proto = protocol;
using namespace simulated_replies;

namespace {

// Makes the rows of what the dealers near an account buy and sell, and keeps the prices an account
// sets for its own shop. Every row comes out of row_of, whether market_near lists the whole market
// or shop_row_at looks up one dealer's commodity, so the terms a trade is checked against follow
// the same rules as the listed ones. Prices saved by set_item_price come back through
// stored_prices, both in the rows other accounts see and in the player's own price list.
std::optional<item_price_record> stored_prices(const server_world::account& player, int commodity_id) {
    auto it = player.item_prices.find(commodity_id);
    if (it == player.item_prices.end()) return std::nullopt;
    return item_price_record{commodity_id, it->second.sell_price, it->second.purchase_price};
}

xml_node row_node(const shop_row& r) {
    return xml_node::element(std::string(proto::shop_item),
                             {leaf(proto::shop_item_commodity_id, r.commodity_id), leaf(proto::shop_owner, r.owner_id),
                              leaf(proto::shop_item_is_player, r.is_player), leaf(proto::latitude, r.location.latitude),
                              leaf(proto::longitude, r.location.longitude), leaf(proto::shop_item_duration, r.duration),
                              leaf(proto::selling_amount, r.selling_amount), leaf(proto::selling_price, r.selling_price),
                              leaf(proto::purchase_amount, r.purchase_amount),
                              leaf(proto::purchase_price, r.purchase_price)});
}

}  // namespace

// A game dealer's row depends on the seed and the time t; a player's row depends on the stored
// prices and storage of the account behind it, and t plays no part.
shop_row simulated_server::row_of(const world_rules::dealer& d, int commodity_id, double t) const {
    if (!d.profile.is_player) return market::dealer_row(market_, seed_, d, commodity_id, t);
    // A real player's own shop: find its account by profile id.
    for (const auto& [key, other] : world_.accounts) {
        // The accounts are keyed by account key while a dealer carries a profile id, hence the
        // walk instead of a lookup.
        if (other.id != d.profile.id) continue;
        std::int64_t usage = units_of(other.storage, commodity_id);
        return market::player_row(market_, d, commodity_id, stored_prices(other, commodity_id), usage, 0);
    }
    // With no account behind the profile the caller still gets a row, made without own prices and
    // with a usage of 0.
    return market::player_row(market_, d, commodity_id, std::nullopt, 0, 0);
}

// Gives one row for each dealer and band, grouped by dealer: 3 dealers and 8 bands make 24 rows.
// Rows with nothing to trade are not filtered out here.
std::vector<shop_row> simulated_server::market_near(const std::string& account_key, double t) const {
    std::vector<shop_row> out;
    for (const auto& d : dealers_near(account_key))
        for (const auto& b : market_.bands) out.push_back(row_of(d, b.commodity_id, t));
    return out;
}

std::optional<shop_row> simulated_server::shop_row_at(const std::string& account_key, const std::string& owner_id,
                                                      int commodity_id, double t) const {
    // Tested first because row_of has no way to refuse a commodity without a band. The empty
    // result reaches trade through deal_terms and becomes a refusal.
    if (!market_.band_of(commodity_id)) return std::nullopt;
    for (const auto& d : dealers_near(account_key))
        if (d.profile.id == owner_id) return row_of(d, commodity_id, t);
    return std::nullopt;
}

xml_node simulated_server::market_node(const std::string& account_key) const {
    std::vector<xml_node> rows;
    // The clock is read once for the call, so all rows describe the same moment.
    for (const auto& r : market_near(account_key, now())) rows.push_back(row_node(r));
    return xml_node::element(std::string(proto::shop_items), std::move(rows));
}

xml_node simulated_server::item_prices_node(const account& player) const {
    std::vector<xml_node> entries;
    for (const auto& b : market_.bands) {
        // A commodity the player never priced shows its band's default, which is not written to
        // the account.
        item_price_record p = stored_prices(player, b.commodity_id).value_or(market::default_prices(b));
        entries.push_back(xml_node::element(std::string(proto::item_price_entry),
                                            {xml_node::leaf(std::string(proto::shop_item_commodity_id), b.commodity_id),
                                             xml_node::leaf(std::string(proto::sell_price), p.sell_price),
                                             xml_node::leaf(std::string(proto::purchase_price), p.purchase_price)}));
    }
    return xml_node::element(std::string(proto::item_prices), std::move(entries));
}

xml_node simulated_server::set_item_price(account& player, const xml_node& body) {
    auto commodity_field = integer_field(body, proto::id);
    auto purchase_field = number_field(body, proto::purchase_price);
    auto selling_field = number_field(body, proto::sell_price);
    // Only presence is tested here; a price of 0 gets past this and is judged by the range check
    // below.
    if (!commodity_field || !purchase_field || !selling_field)
        return refusal(proto::error_bad_request, "setItemPrice needs id, purchase_price and sell_price");
    const std::int64_t commodity = *commodity_field;
    const double purchase = *purchase_field, selling = *selling_field;
    // Commodities 1 and 2 are open from the start: level 0 or 1 gives 2, level 4 gives 5.
    std::int64_t unlocked = std::max<std::int64_t>(2, owned_level(player, "ITEM") + 1);
    int c = static_cast<int>(commodity);
    // The range is tested on the 64-bit number before the narrowed c is used: 4294967297 would
    // narrow to 1, but is refused here as above the unlocked count.
    if (commodity < 1 || commodity > unlocked || !market_.band_of(c))
        return refusal(proto::error_commodity_locked, "commodity " + std::to_string(commodity) + " is not unlocked");
    if (!market::own_price_allowed(market_, c, purchase) || !market::own_price_allowed(market_, c, selling)) {
        // Cannot be null, as the check above has already refused commodities without a band.
        const market::band* b = market_.band_of(c);
        return refusal(proto::error_price_out_of_range, "own prices of commodity " + std::to_string(c) + " lie within " +
                                                            std::to_string(static_cast<std::int64_t>(b->own_min)) + " and " +
                                                            std::to_string(static_cast<std::int64_t>(b->own_max)));
    }
    // The order is sell price, then purchase price, the reverse of the checks above; both are
    // plain numbers, so a swap would go unnoticed by the compiler.
    player.item_prices[c] = {selling, purchase};
    save();
    return player_reply(player);
}

}  // namespace velmora2::native
