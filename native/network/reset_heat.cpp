#include "native/network/reset_heat.hpp"

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "native/network/network.hpp"

namespace velmora2::network {

online_request reset_heat_request(std::int64_t price, std::function<void(bool dropped)> callback) {
    namespace proto = native::protocol;
    online_request r;
    r.url = std::string(reset_heat_path);
    r.body = xml_node::element(std::string(proto::request_root), {xml_node::leaf(std::string(proto::price), price)});
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(callback));
    r.on_completed = [shared](const xml_node&) {
        if (*shared) (*shared)(true);
    };
    r.on_server_error = [shared](const request_error& e) {
        engine::logs().error("heat drop refused by the server (code " + std::to_string(e.code) + "): " + e.description);
        if (*shared) (*shared)(false);
        return true;
    };
    return r;
}

void reset_heat(std::int64_t price, std::function<void(bool dropped)> callback) {
    push_back(reset_heat_request(price, std::move(callback)));
}

}  // namespace velmora2::network
