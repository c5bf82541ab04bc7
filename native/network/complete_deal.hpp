#pragma once
// `velmora2.network.complete_deal` and `premium_complete_deal`: finish a runner's deal.
//
// - `complete_deal(courier id, action)`: "COLLECT" takes the load in, as far as storage or the
//   vault hold it; "DITCH" drops the load and frees the runner. Body on "/api/completedeal.do":
//   <request><action type="COLLECT|DITCH"/><courier><id>n</id></courier></request>.
// - `premium_complete_deal(courier id, completion cost)`: takes the whole load in whatever the
//   room, for the rent price in gold the player agreed to (the server charges its own rent and
//   refuses when it is above the agreed cost or the player's gold). Body on
//   "/api/premiumCompleteDeal.do": <request><courier><id>n</id><completionCost>gold
//   </completionCost></courier></request>.
//
// - `boost_courier_request(courier id, gold)`: finishes a runner's deal now for the boost price
//   the player agreed to (the server charges its own price and refuses an agreed one below
//   it, or too little gold). Body on "/api/boost.do": <request><type>1</type><gold>g</gold>
//   <id>n</id></request>.
//
// The `_request` forms give the records for a request controller (`send_async`), which carry
// no server-error handler: a refusal goes the core's general way. The named functions queue
// the record with the core and call back exactly once per answer: true when done, false when
// the server refused (handled here and logged).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view complete_deal_path = native::protocol::complete_deal_path;
inline constexpr std::string_view premium_complete_deal_path = native::protocol::premium_complete_deal_path;
inline constexpr std::string_view deal_action_collect = native::protocol::deal_action_collect;
inline constexpr std::string_view deal_action_ditch = native::protocol::deal_action_ditch;

online_request complete_deal_request(int courier_id, std::string_view action, std::function<void(const xml_node&)> on_completed);
online_request premium_complete_deal_request(int courier_id, std::int64_t completion_cost,
                                             std::function<void(const xml_node&)> on_completed);

online_request boost_courier_request(int courier_id, std::int64_t gold, std::function<void(const xml_node&)> on_completed);

void complete_deal(int courier_id, std::string_view action, std::function<void(bool success)> callback);
void premium_complete_deal(int courier_id, std::int64_t completion_cost, std::function<void(bool success)> callback);

}  // namespace velmora2::native::network
