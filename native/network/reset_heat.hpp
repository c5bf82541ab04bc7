#pragma once
// `velmora2.network.reset_heat`: pays gold to drop the player's police heat to 0. `price` is
// the reset price the player agreed to (the police exposure's `getResetPrice` at the time of
// the tap); the server charges its own price and refuses when the two differ
// (`protocol::error_price_changed`) or the gold does not reach it
// (`protocol::error_not_enough_gold`). The player's new state comes back with the reply.
//
// Body: <request><price>gold</price></request> on "/api/resetHeat.do". The callback runs
// exactly once per answer of the server: with true when it dropped the heat, with false when it
// refused (the refusal is logged and handled here, so it never ends in the critical-error
// callback; the caller gives back what it showed locally). A request that gets no readable
// answer waits in the queue like any other and is sent again by `repeat_last_request`; a queue
// reset drops it with its callback.

#include <cstdint>
#include <functional>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view reset_heat_path = native::protocol::reset_heat_path;

// The request record `reset_heat` queues (for tests and the server's side).
online_request reset_heat_request(std::int64_t price, std::function<void(bool dropped)> callback);

void reset_heat(std::int64_t price, std::function<void(bool dropped)> callback);

}  // namespace velmora2::native::network
