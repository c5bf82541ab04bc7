#pragma once
// The outcome callback of a named request: `callback(true)` once the server answered,
// `callback(false)` once it refused (the refusal is handled: logged with the request's name and
// the code, never passed on to the critical-error callback). Runs at most once per request.

#include <functional>
#include <string>

#include "native/network/request.hpp"

namespace velmora2::native::network {

void attach_outcome(online_request& request, std::string name, std::function<void(bool success)> callback);

}  // namespace velmora2::native::network
