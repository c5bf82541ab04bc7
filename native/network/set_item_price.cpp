/*
 * Builds the request that carries both prices of one commodity and, in `set_item_price`, queues it
 * with an outcome callback.
 */
#include "native/network/set_item_price.hpp"

#include <string>

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

online_request set_item_price_request(const item_price_request& prices, std::function<void(bool taken)> callback) {
    namespace proto = native::protocol;
    online_request r;
    r.url = std::string(set_item_price_path);
    // Both prices are always written, so changing one means passing the other's current value too.
    // Neither is checked here; an unsuitable price comes back as a refusal.
    r.body = xml_node::element(std::string(proto::request_root),
                               {xml_node::leaf(std::string(proto::id), prices.id),
                                xml_node::leaf(std::string(proto::purchase_price), prices.purchase_price),
                                xml_node::leaf(std::string(proto::sell_price), prices.sell_price)});
    attach_outcome(r, "set item price", std::move(callback));
    return r;
}

void set_item_price(const item_price_request& prices, std::function<void(bool taken)> callback) {
    push_back(set_item_price_request(prices, std::move(callback)));
}

}  // namespace velmora2::native::network
