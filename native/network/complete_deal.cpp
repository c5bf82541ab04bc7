/*
 * Builds the three requests that finish a runner's deal and queues two of them with the core. Each
 * builder fills path, body and reply handler and sends nothing itself. The queueing functions
 * build on the same records, so a body changed in a builder changes for both ways of sending. The
 * courier boost has only the record form here.
 */
#include "native/network/complete_deal.hpp"

#include <string>

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

namespace proto = native::protocol;

online_request complete_deal_request(int courier_id, std::string_view action, std::function<void(const xml_node&)> on_completed) {
    xml_node action_node = xml_node::element(std::string(proto::deal_action), {});
    // The action travels as the element's type, not as its text. It isn't checked here, so any
    // other word than the two named actions would go out as given.
    action_node.type = std::string(action);
    online_request r;
    r.url = std::string(complete_deal_path);
    r.body = xml_node::element(
        std::string(proto::request_root),
        {std::move(action_node),
         xml_node::element(std::string(proto::courier), {xml_node::leaf(std::string(proto::id), courier_id)})});
    r.on_completed = std::move(on_completed);
    return r;
}

online_request premium_complete_deal_request(int courier_id, std::int64_t completion_cost,
                                             std::function<void(const xml_node&)> on_completed) {
    online_request r;
    r.url = std::string(premium_complete_deal_path);
    // The agreed cost sits inside the courier element beside the id, not next to it under the
    // root.
    r.body = xml_node::element(
        std::string(proto::request_root),
        {xml_node::element(std::string(proto::courier), {xml_node::leaf(std::string(proto::id), courier_id),
                                                         xml_node::leaf(std::string(proto::completion_cost), completion_cost)})});
    r.on_completed = std::move(on_completed);
    return r;
}

online_request boost_courier_request(int courier_id, std::int64_t gold, std::function<void(const xml_node&)> on_completed) {
    online_request r;
    r.url = std::string(proto::boost_path);
    // The crew boost uses this same path with another type, so the type is what tells a courier id
    // from a pending skill's id. Here it is fixed, and callers can't choose it.
    r.body = xml_node::element(std::string(proto::request_root),
                               {xml_node::leaf(std::string(proto::boost_type), proto::boost_type_courier),
                                xml_node::leaf(std::string(proto::boost_gold), gold),
                                xml_node::leaf(std::string(proto::boost_id), courier_id)});
    r.on_completed = std::move(on_completed);
    return r;
}

void complete_deal(int courier_id, std::string_view action, std::function<void(bool success)> callback) {
    // The record starts without a reply handler because attach_outcome deals with the answer. That
    // has to happen before push_back, as the record is moved away there.
    auto r = complete_deal_request(courier_id, action, nullptr);
    attach_outcome(r, "complete deal", std::move(callback));
    push_back(std::move(r));
}

void premium_complete_deal(int courier_id, std::int64_t completion_cost, std::function<void(bool success)> callback) {
    // Same order as in complete_deal: build, attach the outcome, then hand the record over.
    auto r = premium_complete_deal_request(courier_id, completion_cost, nullptr);
    attach_outcome(r, "premium complete deal", std::move(callback));
    push_back(std::move(r));
}

}  // namespace velmora2::native::network
