#pragma once
// `velmora2.network.complete_quest`: completes a quest on the server. For a quest that is on
// show and has not expired the server credits the quest's reward as it keeps it (its own
// figures, never the client's); an expired quest is completed without one. Either way the
// quest leaves the player's list with the answer's player. Body on "/api/quests/complete.do":
// <request><quest><id>quest id</id></quest></request>.
//
// `callback` runs exactly once per answer, after the answer's player has been taken in (its
// quest objects then answer `isCompleted()`), also when the server refused the request: the
// caller closes its busy overlay there. A refusal (an unknown quest, one already completed or
// not yet on show: `protocol::error_no_quest`) is logged and handled here; `refused`, when
// given, runs just before `callback` then, so a caller can tell that nothing was credited.

#include <functional>
#include <string>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view complete_quest_path = native::protocol::complete_quest_path;

online_request complete_quest_request(const std::string& quest_id, std::function<void(const xml_node&)> on_completed);

void complete_quest(const std::string& quest_id, std::function<void()> callback, std::function<void()> refused = {});

}  // namespace velmora2::native::network
