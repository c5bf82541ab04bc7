#pragma once
// `velmora2.network.set_item_price`: sets the player's own shop prices of one commodity: the
// unit price at which the player's shop sells it (`sell_price`, the offer) and the one at which
// it buys (`purchase_price`, the order). The server takes both only when each lies within the
// range it allows for the commodity (`protocol::error_price_out_of_range`) and the player's crew
// has unlocked the commodity (`protocol::error_commodity_locked`); the player's new prices come
// back with the reply.
//
// Body: <request><id>commodity</id><purchase_price/><sell_price/></request> on
// "/api/setItemPrice.do". The callback runs exactly once per answer of the server: true when
// the prices were taken, false when the server refused (the refusal is handled here, logged,
// and never ends in the critical-error callback). A request that gets no readable answer waits
// in the queue like any other; a queue reset drops it with its callback.

#include <functional>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view set_item_price_path = native::protocol::set_item_price_path;

// The prices of one commodity as the request carries them.
struct item_price_request {
    int id = 0;  // the commodity
    double purchase_price = 0;
    double sell_price = 0;
};

online_request set_item_price_request(const item_price_request& prices, std::function<void(bool taken)> callback);

void set_item_price(const item_price_request& prices, std::function<void(bool taken)> callback);

}  // namespace velmora2::native::network
