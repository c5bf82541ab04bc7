#pragma once
// The quest requests beside the completion (native/network/complete_quest.hpp):
//
// - `activate_quest_request(quest_id, on_completed, on_server_error)`: the request record of
//   "/api/quests/activate.do", body <request><questId>quest id</questId></request>. The
//   carousel queues it itself (`push_back`), so that its own routines hear the reply and a
//   refusal; the answer's player carries the quest activated (a timed quest with its expiry).
// - `skip_quest_task(quest_id, task_id, price, callback)`: completes a task for the gold the
//   player agreed to (the server's own price of the task now; a price that differs is refused
//   with `protocol::error_price_changed`, too little gold with `error_not_enough_gold`).
//   "/api/quests/skipTask.do", body <request><questId/><taskId/><price/></request>.
// - `update_quest_task(quest_id, task_id, amount, callback)`: hands units of the task's goods
//   over to a bring task (the server takes at most what the task still needs; goods the player
//   does not hold are refused with `error_not_enough_goods`). "/api/quests/updateTask.do",
//   body <request><questId/><taskId/><amount/></request>.
//
// Both named requests call `callback` exactly once per answer, after the answer's player has
// been taken in, also when the server refused (the refusal is logged and handled here): the
// caller closes its busy overlay there and reads the quest's state back, whatever it is now.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view activate_quest_path = native::protocol::activate_quest_path;
inline constexpr std::string_view skip_quest_task_path = native::protocol::skip_quest_task_path;
inline constexpr std::string_view update_quest_task_path = native::protocol::update_quest_task_path;

online_request activate_quest_request(const std::string& quest_id, std::function<void(const xml_node&)> on_completed,
                                      std::function<bool(const request_error&)> on_server_error);

void skip_quest_task(const std::string& quest_id, int task_id, std::int64_t price, std::function<void()> callback);
void update_quest_task(const std::string& quest_id, int task_id, std::int64_t amount, std::function<void()> callback);

}  // namespace velmora2::native::network
