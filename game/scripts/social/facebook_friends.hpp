#pragma once
// `velmora2.facebook_friends` (module scripts/social/facebook_friends): the player's Facebook
// friends who play, as the friends lists of the leaderboards and the inbox load them.
//
// `request_ids(handler)`: the graph request GET "me/friends" with the read permission
// "user_friends" and no parameters. Only the answer's `data` list is read (its first page:
// further pages are not asked for); the handler gets each entry's `id` in Facebook's order. An
// entry without a text id is skipped (logged). A failed request, or an answer without a `data`
// list, gives the handler nothing (logged). The handler runs at most once, when Facebook
// answers: a caller that may be gone by then binds it weakly (`util::bind_weak`).
//
// `request_ranking(handler)`: `request_ids`, then `velmora2.network.friends` with the ids
// (count and ids in that order, an empty list included); the handler gets the server's
// ranking. A failed graph request stops there: the handler is not called, so a list that shows
// a busy item while it loads keeps it until it is built again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/network/leaderboards.hpp"

namespace velmora2::facebook_friends {

inline constexpr std::string_view friends_path = "me/friends";
inline constexpr std::string_view friends_permission = "user_friends";

using ids_handler = std::function<void(std::optional<std::vector<std::string>> ids)>;
using ranking_handler = std::function<void(friends_ranking ranking)>;

void request_ids(ids_handler handler);
void request_ranking(ranking_handler handler);

}  // namespace velmora2::facebook_friends
