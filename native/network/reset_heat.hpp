#pragma once
// `velmora2.network.reset_heat`: drops the player's police heat to 0 for gold. `price` is the
// reset price the player agreed to; the server charges its own price for the heat it holds
// now, and refuses when that is above the agreed price or above the player's gold. The
// player's new heat and gold come back with the reply.
//
// Body: <request><price>gold</price></request> on "/api/resetHeat.do". The callback runs
// exactly once per answer: true when the heat was dropped, false when the server refused (the
// refusal is handled here and logged, so the sender can undo what it showed in advance).

#include <cstdint>
#include <functional>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::network {

inline constexpr std::string_view reset_heat_path = native::protocol::reset_heat_path;

online_request reset_heat_request(std::int64_t price, std::function<void(bool success)> callback);

void reset_heat(std::int64_t price, std::function<void(bool success)> callback);

}  // namespace velmora2::network
