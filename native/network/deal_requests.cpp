/*
 * Builds the records for a purchase, a sale and the pay-off of a bust. Nothing is queued and no
 * handler is set here.
 */
#include "native/network/deal_requests.hpp"

#include <utility>

#include "native/server/protocol.hpp"

namespace velmora2::native::network {

namespace {

namespace proto = native::protocol;

xml_node leaf(std::string_view name, util::value v) { return xml_node::leaf(std::string(name), std::move(v)); }

}  // namespace

online_request deal_request(const deal_params& p) {
    online_request r;
    // The purchase flag is read twice, for the path and for the name of the dealer's element. The
    // two choices must stay in step: buy with owner, sell with buyer.
    r.url = std::string(p.purchase ? proto::buy_path : proto::sell_path);
    // Whether the dealer is a player goes out as the word "true" or "false".
    r.body = xml_node::element(
        std::string(proto::request_root),
        {xml_node::element(std::string(p.purchase ? proto::deal_owner : proto::deal_buyer),
                           {leaf(proto::id, p.dealer_id), leaf(proto::deal_is_player, p.dealer_is_player ? "true" : "false")}),
         xml_node::element(std::string(proto::deal_item), {leaf(proto::id, p.commodity_id), leaf(proto::deal_item_count, p.amount),
                                                           leaf(proto::deal_item_price, p.unit_price)}),
         leaf(proto::deal_courier_id, p.courier_id)});
    return r;
}

online_request pay_off_request(std::string_view type, double cost) {
    online_request r;
    r.url = std::string(proto::pay_off_path);
    r.body = xml_node::element(std::string(proto::request_root), {leaf(proto::pay_off_cost, cost)});
    // The kind of payment belongs to the request element itself, so it is set on the finished
    // body.
    r.body.type = std::string(type);
    return r;
}

}  // namespace velmora2::native::network
