// The simulated game server's equipment: purchases with a delivery time, paid deliveries, sales,
// equipping and unequipping. Prices, sell prices and delivery times come from the server's own
// items database; a figure the player agreed to that is not the server's is refused.
//
// A player record keeps "item_deliveries" (a list of {id, time}), "owned_items" (a list of ids)
// and "equipped_items" (slot id -> item id). A delivery whose time has come stays listed until
// the item is equipped, sold or delivered for gold, as the player's pending items do.

#include <algorithm>
#include <cmath>

#include "native/core/player.hpp"
#include "native/db/items.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_replies.hpp"
#include "native/server/simulated_server.hpp"

namespace velmora2::native {

namespace {

namespace proto = protocol;
using namespace simulated_replies;

std::vector<util::value> values(const util::value& list) {
    std::vector<util::value> out;
    if (!list.is_table()) return out;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(list.as_table().size()); ++i)
        if (const auto* v = list.as_table().find(i)) out.push_back(*v);
    return out;
}

util::value list_from(const std::vector<util::value>& v) {
    auto out = util::value::make_table();
    for (std::size_t i = 0; i < v.size(); ++i) out.as_table().set(static_cast<std::int64_t>(i) + 1, v[i]);
    return out;
}

bool owns(const util::value& player, std::int64_t id) {
    for (const auto& v : values(player.get("owned_items")))
        if (v.integer_or(0) == id) return true;
    return false;
}

// The delivery time of an item on its way, or nothing.
std::optional<double> delivery_of(const util::value& player, std::int64_t id) {
    for (const auto& v : values(player.get("item_deliveries")))
        if (v.get("id").integer_or(0) == id) return v.get("time").number_or(0);
    return std::nullopt;
}

// Takes an item out of the deliveries into the owned items.
void deliver(util::value& player, std::int64_t id) {
    std::vector<util::value> kept;
    for (auto& v : values(player.get("item_deliveries")))
        if (v.get("id").integer_or(0) != id) kept.push_back(v);
    player["item_deliveries"] = list_from(kept);
    if (!owns(player, id)) {
        auto& owned = table_of(player, "owned_items");
        owned.as_table().set(static_cast<std::int64_t>(owned.as_table().size()) + 1, id);
    }
}

}  // namespace

xml_node simulated_server::buy_item(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto id = integer_field(body, proto::item_id);
    auto price = integer_field(body, proto::item_price);
    if (!id || !price) return refusal(proto::error_bad_request, "buyItem needs item_id and price");
    auto item = ItemsDatabase().getItem(static_cast<int>(*id));
    if (!item || !item->isAvailable()) return refusal(proto::error_not_available, "no such item on sale");
    if (owns(*player, *id) || delivery_of(*player, *id)) return refusal(proto::error_not_available, "already bought");
    if (player->get("level").integer_or(1) < item->getLevelRequired())
        return refusal(proto::error_not_available, "the player's level is too low");
    if (*price != item->getPrice()) return refusal(proto::error_price_changed, "the price is not the server's");
    std::int64_t money = player->get("money").integer_or(0);
    if (money < item->getPrice()) return refusal(proto::error_not_enough_cash, "not enough cash");
    (*player)["money"] = money - item->getPrice();
    auto& list = table_of(*player, "item_deliveries");
    list.as_table().set(static_cast<std::int64_t>(list.as_table().size()) + 1,
                        util::table{{"id", *id}, {"time", now() + ItemsDeliveryTimeDatabase().get(item->getLevelRequired())}});
    save();
    return player_reply(*player);
}

xml_node simulated_server::sell_item(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto id = integer_field(body, proto::item_id);
    auto price = integer_field(body, proto::item_price);
    if (!id || !price) return refusal(proto::error_bad_request, "sellItem needs item_id and price");
    auto item = ItemsDatabase().getItem(static_cast<int>(*id));
    auto due = delivery_of(*player, *id);
    bool arrived = owns(*player, *id) || (due && *due <= now());
    if (!item || !arrived) return refusal(proto::error_not_available, "the player has no such item");
    if (*price != item->getSellPrice()) return refusal(proto::error_price_changed, "the sell price is not the server's");
    deliver(*player, *id);
    std::vector<util::value> kept;
    for (auto& v : values(player->get("owned_items")))
        if (v.integer_or(0) != *id) kept.push_back(v);
    (*player)["owned_items"] = list_from(kept);
    auto& eq = table_of(*player, "equipped_items");
    util::table left;
    for (const auto& [k, v] : eq.as_table())
        if (v.integer_or(0) != *id) left.set(k, v);
    eq = util::value(std::move(left));
    (*player)["money"] = player->get("money").integer_or(0) + item->getSellPrice();
    save();
    return player_reply(*player);
}

xml_node simulated_server::equip_item(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto id = integer_field(body, proto::item_id);
    auto slot_id = integer_field(body, proto::slot_id);
    if (!id || !slot_id) return refusal(proto::error_bad_request, "equipItem needs item_id and slot_id");
    auto item = ItemsDatabase().getItem(static_cast<int>(*id));
    auto slot = SlotsDatabase().get(static_cast<int>(*slot_id));
    if (!item || !slot || item->getSlotType() != slot->getType())
        return refusal(proto::error_not_available, "the item does not go into that slot");
    if (player->get("level").integer_or(1) < slot->getUnlockLevel())
        return refusal(proto::error_not_available, "the slot is locked");
    auto due = delivery_of(*player, *id);
    if (due && *due > now()) return refusal(proto::error_not_delivered, "the item is still on the way");
    if (!owns(*player, *id) && !due) return refusal(proto::error_not_available, "the player has no such item");
    deliver(*player, *id);
    auto& eq = table_of(*player, "equipped_items");
    util::table left;
    for (const auto& [k, v] : eq.as_table())
        if (v.integer_or(0) != *id) left.set(k, v);
    left.set(*slot_id, *id);
    eq = util::value(std::move(left));
    save();
    return player_reply(*player);
}

xml_node simulated_server::unequip_item(const std::string& account, const xml_node& body) {
    auto* player = world_["accounts"].as_table().find(account);
    if (!player) return refusal(proto::error_session_expired, "no such player");
    auto slot_id = integer_field(body, proto::slot_id);
    if (!slot_id) return refusal(proto::error_bad_request, "unequipItem needs slot_id");
    auto& eq = table_of(*player, "equipped_items");
    if (!eq.as_table().find(*slot_id)) return refusal(proto::error_not_available, "nothing is equipped there");
    util::table left;
    for (const auto& [k, v] : eq.as_table())
        if (!(k == util::key(*slot_id))) left.set(k, v);
    eq = util::value(std::move(left));
    save();
    return player_reply(*player);
}

xml_node simulated_server::boost_item(util::value& player, std::int64_t item_id, std::int64_t agreed_gold) {
    auto due = delivery_of(player, item_id);
    if (!due) return refusal(proto::error_not_available, "no such delivery");
    // The player's own rule, so that the client shows the figure the server charges.
    player_state st;
    st.item_deliveries.push_back({static_cast<int>(item_id), *due});
    auto price = velmora2::player(st).getItemDeliveryPrice(static_cast<int>(item_id), now());
    if (agreed_gold < price) return refusal(proto::error_price_changed, "the gold is below the server's price");
    std::int64_t have = player.get("gold").integer_or(0);
    if (have < price) return refusal(proto::error_not_enough_gold, "not enough gold");
    player["gold"] = have - price;
    deliver(player, item_id);
    save();
    return player_reply(player);
}

std::vector<xml_node> simulated_server::item_nodes(const util::value& p) const {
    std::vector<xml_node> deliveries, owned, equipped;
    for (const auto& v : values(p.get("item_deliveries")))
        deliveries.push_back(el(proto::item_delivery, {leaf(proto::id, v.get("id").integer_or(0)),
                                                       leaf(proto::delivery_time, v.get("time").number_or(0))}));
    for (const auto& v : values(p.get("owned_items"))) owned.push_back(el(proto::owned_item, {leaf(proto::id, v.integer_or(0))}));
    if (p.get("equipped_items").is_table())
        for (const auto& [k, v] : p.get("equipped_items").as_table())
            if (k.is_integer())
                equipped.push_back(el(proto::equipped_item, {leaf(proto::slot_id, k.integer()), leaf(proto::id, v.integer_or(0))}));
    return {el(proto::item_deliveries, std::move(deliveries)), el(proto::owned_items, std::move(owned)),
            el(proto::equipped_items, std::move(equipped))};
}

}  // namespace velmora2::native
