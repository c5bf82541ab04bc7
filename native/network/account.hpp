#pragma once
// Requests of the player's account:
//
// - `change_profile_request(nickname)`: the record of a new nickname for the server's name
//   rules ("/api/changeprofile.do", <request><nickname>name</nickname></request>); the sender
//   attaches its callbacks.
// - `velmora2.network.new_game(callback)`: asks the game server to start the player's progress
//   over ("/api/newGame.do"). The callback (no arguments) runs exactly once for every answer of
//   the server: after the fresh player state came in, and also when the server refuses, so the
//   caller's busy overlay always closes (the refusal is logged and handled here; it never ends
//   in the critical-error callback). A request without a readable answer waits in the queue
//   and is sent again by `repeat_last_request`; a queue reset drops it with its callback.
// - `velmora2.network.collect_passive_deals(callback)`: tells the server that the activity
//   report of the player's absence was seen, so its deals are taken in
//   ("/api/collectPassiveDeals.do"); the callback runs once per answer in the same way.

#include <functional>
#include <string>

#include "native/network/request.hpp"

namespace velmora2::native::network {

online_request change_profile_request(std::string nickname);

// The request records the two functions queue (for tests).
online_request new_game_request(std::function<void()> callback);
online_request collect_passive_deals_request(std::function<void()> callback);

void new_game(std::function<void()> callback);
void collect_passive_deals(std::function<void()> callback);

}  // namespace velmora2::native::network
