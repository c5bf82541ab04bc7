#pragma once
// The request record the native request queue takes (`velmora2::native::network::push_back`): a URL
// path, a body tree whose root is "request", and two optional callbacks. The game layer's
// `online_request` is this record.

#include <cstdint>
#include <functional>
#include <string>

#include "native/server/xml.hpp"

namespace velmora2 {

struct request_error {
    std::int64_t code = 0;
    std::string description;
    friend bool operator==(const request_error&, const request_error&) = default;
};

struct online_request {
    std::string url;
    xml_node body;
    // Called with the reply tree (its root is "response") when the server answered.
    std::function<void(const xml_node& reply)> on_completed;
    // Called when the server answered with an error; answers true when the sender handled it.
    std::function<bool(const request_error&)> on_server_error;
};

}  // namespace velmora2
