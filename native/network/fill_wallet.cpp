/*
 * Builds the request that buys vault cash for gold and puts it at the back of the request queue;
 * building it apart from queueing lets a caller get the record without sending it.
 */
#include "native/network/fill_wallet.hpp"

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

online_request fill_wallet_request(double wallet_size, double cash, std::int64_t gold,
                                   std::function<void(bool success)> callback) {
    namespace proto = native::protocol;
    online_request r;
    r.url = std::string(fill_wallet_path);
    // The three figures go out as the caller gave them; no range is checked on this side.
    r.body = xml_node::element(std::string(proto::request_root),
                               {xml_node::leaf(std::string(proto::fill_wallet_size), wallet_size),
                                xml_node::leaf(std::string(proto::fill_cash), cash),
                                xml_node::leaf(std::string(proto::fill_gold), gold)});
    attach_outcome(r, "fill wallet", std::move(callback));
    return r;
}

void fill_wallet(double wallet_size, double cash, std::int64_t gold, std::function<void(bool success)> callback) {
    push_back(fill_wallet_request(wallet_size, cash, gold, std::move(callback)));
}

}  // namespace velmora2::native::network
