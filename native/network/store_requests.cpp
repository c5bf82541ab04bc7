/*
 * Builds the bodies of the premium purchase and the receipt check. Neither function queues
 * anything or sets a handler: the sender has to attach its callbacks to the returned record before
 * pushing it, or a refusal goes unhandled.
 */
#include "native/network/store_requests.hpp"

#include <vector>

#include "native/server/protocol.hpp"

namespace velmora2::native::network {

namespace proto = native::protocol;

online_request buy_premium_item_request(const std::string& id, std::int64_t price,
                                        const std::optional<std::string>& activate_gift,
                                        const std::optional<std::string>& param) {
    std::vector<xml_node> children{xml_node::leaf(std::string(proto::premium_id), id),
                                   xml_node::leaf(std::string(proto::premium_price), price)};
    // The gift element is written either way, empty when no certificate is given, whereas the
    // parameter's element below is left out when unset.
    children.push_back(activate_gift ? xml_node::leaf(std::string(proto::premium_activate_gift), *activate_gift)
                                     : xml_node::element(std::string(proto::premium_activate_gift)));
    if (param) children.push_back(xml_node::leaf(std::string(proto::premium_param), *param));
    online_request r;
    r.url = std::string(proto::buy_premium_item_path);
    r.body = xml_node::element(std::string(proto::request_root), std::move(children));
    return r;
}

online_request verify_purchase_request(const store_receipt& receipt) {
    std::vector<xml_node> children{xml_node::leaf(std::string(proto::purchase_store), receipt.store)};
    // The receipt text alone picks the form, not the store's name: if it is filled, data and
    // signature are not sent even when they are set.
    if (receipt.receipt.empty()) {
        children.push_back(xml_node::leaf(std::string(proto::purchase_data), receipt.data));
        children.push_back(xml_node::leaf(std::string(proto::purchase_signature), receipt.signature));
    } else {
        children.push_back(xml_node::leaf(std::string(proto::purchase_receipt), receipt.receipt));
    }
    online_request r;
    r.url = std::string(proto::verify_purchase_path);
    r.body = xml_node::element(std::string(proto::request_root), std::move(children));
    return r;
}

}  // namespace velmora2::native::network
