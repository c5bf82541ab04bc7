#pragma once
// `velmora2.network.share_reward`: asks the game server for the gold that a Facebook share
// earns. The server decides and grants it; the player's new state comes back with the reply.
//
// Body: <request><type>levelUp|crew</type>[<upgradeId>id</upgradeId><level>n</level>]</request>
// on "/api/shareReward.do". The callback runs exactly once per answer of the server: with true
// when it granted the reward, with false when it refused (the refusal is handled here, so it
// never ends in the critical-error callback: the share itself succeeded and the caller's flow
// must go on). A request that gets no readable answer waits in the queue like any other and is
// sent again by `repeat_last_request`; a queue reset drops it with its callback.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "native/network/request.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

inline constexpr std::string_view share_reward_path = native::protocol::share_reward_path;
inline constexpr std::string_view share_reward_level_up = native::protocol::share_type_level_up;
inline constexpr std::string_view share_reward_crew = native::protocol::share_type_crew;

struct share_reward_params {
    std::string type;                     // "levelUp" or "crew"
    std::optional<std::string> upgrade_id;  // crew: the crew skill's id
    std::optional<std::int64_t> level;      // crew: the crew level
};

// The request record `share_reward` queues (for tests and the server's side).
online_request share_reward_request(const share_reward_params& params, std::function<void(bool granted)> callback);

void share_reward(const share_reward_params& params, std::function<void(bool granted)> callback);

}  // namespace velmora2::native::network
