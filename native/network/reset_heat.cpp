/*
 * Builds the heat-drop request from the agreed price and, in `reset_heat`, queues it; the builder
 * alone sends nothing.
 */
#include "native/network/reset_heat.hpp"

#include <string>

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

online_request reset_heat_request(std::int64_t price, std::function<void(bool dropped)> callback) {
    namespace proto = native::protocol;
    online_request r;
    r.url = std::string(reset_heat_path);
    r.body = xml_node::element(std::string(proto::request_root), {xml_node::leaf(std::string(proto::price), price)});
    // Sets both handlers, so a refusal counts as handled and reaches the callback as false.
    attach_outcome(r, "heat drop", std::move(callback));
    return r;
}

void reset_heat(std::int64_t price, std::function<void(bool dropped)> callback) {
    push_back(reset_heat_request(price, std::move(callback)));
}

}  // namespace velmora2::native::network
