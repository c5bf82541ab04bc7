// The simulated game server's equipment: purchases with a delivery time, paid deliveries, sales,
// equipping and unequipping. Prices, sell prices and delivery times come from the server's own
// items database; a figure the player agreed to that is not the server's is refused.
//
// A player record keeps its item deliveries (id and arrival time), its owned items and its
// equipped items by slot (native/server/simulated_records.hpp). A delivery whose time has come
// stays listed until the item is equipped, sold or delivered for gold, as the player's pending
// items do.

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

using server_world::account;

bool owns(const account& player, std::int64_t id) {
    return std::find(player.owned_items.begin(), player.owned_items.end(), id) != player.owned_items.end();
}

// The delivery time of an item on its way, or nothing.
std::optional<double> delivery_of(const account& player, std::int64_t id) {
    for (const auto& d : player.item_deliveries)
        if (d.id == id) return d.time;
    return std::nullopt;
}

// Takes an item out of the deliveries into the owned items.
void deliver(account& player, std::int64_t id) {
    std::erase_if(player.item_deliveries, [id](const server_world::item_delivery& d) { return d.id == id; });
    if (!owns(player, id)) player.owned_items.push_back(id);
}

// Takes an item out of every slot it is equipped in.
void unequip_everywhere(account& player, std::int64_t id) {
    std::erase_if(player.equipped_items, [id](const auto& slot_item) { return slot_item.second == id; });
}

}  // namespace

xml_node simulated_server::buy_item(account& player, const xml_node& body) {
    auto id = integer_field(body, proto::item_id);
    auto price = integer_field(body, proto::item_price);
    if (!id || !price) return refusal(proto::error_bad_request, "buyItem needs item_id and price");
    auto item = ItemsDatabase().getItem(static_cast<int>(*id));
    if (!item || !item->isAvailable()) return refusal(proto::error_not_available, "no such item on sale");
    if (owns(player, *id) || delivery_of(player, *id)) return refusal(proto::error_not_available, "already bought");
    if (player.level < item->getLevelRequired()) return refusal(proto::error_not_available, "the player's level is too low");
    if (*price != item->getPrice()) return refusal(proto::error_price_changed, "the price is not the server's");
    if (player.money < item->getPrice()) return refusal(proto::error_not_enough_cash, "not enough cash");
    player.money -= item->getPrice();
    player.item_deliveries.push_back({*id, now() + ItemsDeliveryTimeDatabase().get(item->getLevelRequired())});
    save();
    return player_reply(player);
}

xml_node simulated_server::sell_item(account& player, const xml_node& body) {
    auto id = integer_field(body, proto::item_id);
    auto price = integer_field(body, proto::item_price);
    if (!id || !price) return refusal(proto::error_bad_request, "sellItem needs item_id and price");
    auto item = ItemsDatabase().getItem(static_cast<int>(*id));
    auto due = delivery_of(player, *id);
    bool arrived = owns(player, *id) || (due && *due <= now());
    if (!item || !arrived) return refusal(proto::error_not_available, "the player has no such item");
    if (*price != item->getSellPrice()) return refusal(proto::error_price_changed, "the sell price is not the server's");
    deliver(player, *id);
    std::erase(player.owned_items, *id);
    unequip_everywhere(player, *id);
    player.money += item->getSellPrice();
    save();
    return player_reply(player);
}

xml_node simulated_server::equip_item(account& player, const xml_node& body) {
    auto id = integer_field(body, proto::item_id);
    auto slot_id = integer_field(body, proto::slot_id);
    if (!id || !slot_id) return refusal(proto::error_bad_request, "equipItem needs item_id and slot_id");
    auto item = ItemsDatabase().getItem(static_cast<int>(*id));
    auto slot = SlotsDatabase().get(static_cast<int>(*slot_id));
    if (!item || !slot || item->getSlotType() != slot->getType())
        return refusal(proto::error_not_available, "the item does not go into that slot");
    if (player.level < slot->getUnlockLevel()) return refusal(proto::error_not_available, "the slot is locked");
    auto due = delivery_of(player, *id);
    if (due && *due > now()) return refusal(proto::error_not_delivered, "the item is still on the way");
    if (!owns(player, *id) && !due) return refusal(proto::error_not_available, "the player has no such item");
    deliver(player, *id);
    unequip_everywhere(player, *id);
    player.equipped_items[*slot_id] = *id;
    save();
    return player_reply(player);
}

xml_node simulated_server::unequip_item(account& player, const xml_node& body) {
    auto slot_id = integer_field(body, proto::slot_id);
    if (!slot_id) return refusal(proto::error_bad_request, "unequipItem needs slot_id");
    if (!player.equipped_items.erase(*slot_id)) return refusal(proto::error_not_available, "nothing is equipped there");
    save();
    return player_reply(player);
}

xml_node simulated_server::boost_item(account& player, std::int64_t item_id, std::int64_t agreed_gold) {
    auto due = delivery_of(player, item_id);
    if (!due) return refusal(proto::error_not_available, "no such delivery");
    // The player's own rule, so that the client shows the figure the server charges.
    player_state st;
    st.item_deliveries.push_back({static_cast<int>(item_id), *due});
    auto price = velmora2::player(st).getItemDeliveryPrice(static_cast<int>(item_id), now());
    if (agreed_gold < price) return refusal(proto::error_price_changed, "the gold is below the server's price");
    if (player.gold < price) return refusal(proto::error_not_enough_gold, "not enough gold");
    player.gold -= price;
    deliver(player, item_id);
    save();
    return player_reply(player);
}

std::vector<xml_node> simulated_server::item_nodes(const account& p) const {
    std::vector<xml_node> deliveries, owned, equipped;
    for (const auto& d : p.item_deliveries)
        deliveries.push_back(el(proto::item_delivery, {leaf(proto::id, d.id), leaf(proto::delivery_time, d.time)}));
    for (auto id : p.owned_items) owned.push_back(el(proto::owned_item, {leaf(proto::id, id)}));
    for (const auto& [slot_id, item] : p.equipped_items)
        equipped.push_back(el(proto::equipped_item, {leaf(proto::slot_id, slot_id), leaf(proto::id, item)}));
    return {el(proto::item_deliveries, std::move(deliveries)), el(proto::owned_items, std::move(owned)),
            el(proto::equipped_items, std::move(equipped))};
}

}  // namespace velmora2::native
