#pragma once
// The equipment requests of `velmora2::native::network`: buying an item for cash (`buy_item`), selling
// one back (`sell_item`), equipping and unequipping it (`equip_item`, `unequip_item`); the paid
// delivery of a bought item is `boost` of type 2 (native/network/crew_upgrades.hpp). The server
// decides: it charges its own prices and delivery times and refuses a figure the player agreed
// to that is not its own; the player's new state comes back with the reply and is in the player
// object by the time the callback runs.
//
// Bodies (native/server/protocol.hpp): "/api/buyItem.do" <item_id/><price/>;
// "/api/sellItem.do" <item_id/><price/>; "/api/equipItem.do" <item_id/><slot_id/>;
// "/api/unequipItem.do" <slot_id/>.
//
// Each callback runs exactly once per answer of the server: true when it did it, false when it
// refused. A refusal is handled here (logged), so it never ends in the critical-error callback.
// A request without a readable answer waits in the queue like any other; a queue reset drops it
// with its callback.

#include <functional>
#include <string_view>

#include "native/db/items.hpp"
#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view buy_item_path = native::protocol::buy_item_path;
inline constexpr std::string_view sell_item_path = native::protocol::sell_item_path;
inline constexpr std::string_view equip_item_path = native::protocol::equip_item_path;
inline constexpr std::string_view unequip_item_path = native::protocol::unequip_item_path;

using item_callback = std::function<void(bool success)>;

online_request buy_item_request(const Item& item, item_callback callback);
online_request sell_item_request(int item_id, item_callback callback);
online_request equip_item_request(int item_id, int slot_id, item_callback callback);
online_request unequip_item_request(int slot_id, item_callback callback);

// `buy_item` sends the item's cash price; `sell_item` the item's sell price (0 for an item the
// database does not know, which the server refuses).
void buy_item(const Item& item, item_callback callback);
void sell_item(int item_id, item_callback callback);
void equip_item(int item_id, int slot_id, item_callback callback);
void unequip_item(int slot_id, item_callback callback);

}  // namespace velmora2::native::network
