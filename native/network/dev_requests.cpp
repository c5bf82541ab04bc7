/*
 * Keeps the server address in use in one shared object, starting from the built-in default.
 */
#include "native/network/dev_requests.hpp"

#include <utility>

#include "engine/core/service.hpp"

namespace velmora2::native::network {

namespace {
struct server_address {
    std::string current{default_server_base_url};
};
server_address& address() { return engine::service<server_address>(); }
}  // namespace

// The reference is to the live value, so a caller that needs the old address after a change must
// copy it first.
const std::string& get_server_base_url() { return address().current; }
std::string get_default_server_base_url() { return std::string(default_server_base_url); }
void set_server_base_url(std::string url) { address().current = std::move(url); }

}  // namespace velmora2::native::network
