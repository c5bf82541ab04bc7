#pragma once
// The native calls of the developer tools: the server address the core talks to, and the
// request that starts the player's progress afresh.
//
// Server address: a built-in default and the current one (the default until changed). The
// core keeps it for the process; `set_server_base_url` takes any text the caller has checked
// (the developer screen applies only well-formed http and https addresses) and the next login
// is sent there; callers reset the session after a change.
//
// `new_game(callback)`: "/api/newGame.do" with an empty body; the player's fresh state comes
// back with the reply and the callback runs once, after it is taken in. A refusal is the
// request queue's (unhandled: `critical_server_error`).

#include <functional>
#include <string>
#include <string_view>

#include "native/network/request.hpp"

namespace velmora2::network {

inline constexpr std::string_view default_server_base_url = "http://127.0.0.1:8280";

const std::string& get_server_base_url();
std::string get_default_server_base_url();
void set_server_base_url(std::string url);

online_request new_game_request(std::function<void()> callback);
void new_game(std::function<void()> callback);

}  // namespace velmora2::network
