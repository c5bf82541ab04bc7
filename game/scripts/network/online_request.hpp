#pragma once
// The request record of the game layer: `online_request` (a URL path, a body tree of
// `xml_node` elements whose root is "request", `on_completed` receiving the reply tree,
// `on_server_error` receiving a `request_error` and answering whether it handled it). It is
// the record the native request queue takes (`velmora2::native::network::push_back`), so a sender may
// hand it to the request facade or straight to the queue.

#include <string_view>

#include "native/network/request.hpp"
#include "native/server/xml.hpp"

namespace network {

using online_request = velmora2::online_request;
using xml_node = velmora2::xml_node;
using request_error = velmora2::request_error;

// The first child of `node` named `name`, in the order of its children; null when the node
// has no children or none matches.
inline const xml_node* child_for_name(const xml_node& node, std::string_view name) { return node.child(name); }

}  // namespace network
