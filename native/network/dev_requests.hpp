#pragma once
// The native calls of the developer tools: the server address the core talks to. (The request
// that starts the player's progress afresh is the account's: native/network/account.hpp.)
//
// Server address: a built-in default and the current one (the default until changed). The
// core keeps it for the process; `set_server_base_url` takes any text the caller has checked
// (the developer screen applies only well-formed http and https addresses) and the next login
// is sent there; callers reset the session after a change.

#include <string>
#include <string_view>

namespace velmora2::native::network {

inline constexpr std::string_view default_server_base_url = "http://127.0.0.1:8280";

const std::string& get_server_base_url();
std::string get_default_server_base_url();
void set_server_base_url(std::string url);

}  // namespace velmora2::native::network
