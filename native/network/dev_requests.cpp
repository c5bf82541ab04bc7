#include "native/network/dev_requests.hpp"

#include <utility>

#include "engine/core/service.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::network {

namespace {
struct server_address {
    std::string current{default_server_base_url};
};
server_address& address() { return engine::service<server_address>(); }
}  // namespace

const std::string& get_server_base_url() { return address().current; }
std::string get_default_server_base_url() { return std::string(default_server_base_url); }
void set_server_base_url(std::string url) { address().current = std::move(url); }

online_request new_game_request(std::function<void()> callback) {
    online_request r;
    r.url = std::string(native::protocol::new_game_path);
    r.body = xml_node::element(std::string(native::protocol::request_root), {});
    r.on_completed = [callback = std::move(callback)](const xml_node&) {
        if (callback) callback();
    };
    return r;
}

void new_game(std::function<void()> callback) { push_back(new_game_request(std::move(callback))); }

}  // namespace velmora2::network
