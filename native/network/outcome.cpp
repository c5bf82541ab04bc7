/*
 * Ties one callback to both handlers of a request through a shared slot, which the first handler
 * to run empties.
 */
#include "native/network/outcome.hpp"

#include <memory>

#include "engine/core/log.hpp"

namespace velmora2::native::network {

void attach_outcome(online_request& request, std::string name, std::function<void(bool success)> callback) {
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(callback));
    request.on_completed = [shared](const xml_node&) {
        // Emptied before the call, so a handler entered again from inside the callback finds
        // nothing left to run.
        if (auto cb = std::exchange(*shared, nullptr)) cb(true);
    };
    request.on_server_error = [shared, name = std::move(name)](const request_error& e) {
        engine::logs().error(name + " refused by the server (code " + std::to_string(e.code) + "): " + e.description);
        if (auto cb = std::exchange(*shared, nullptr)) cb(false);
        return true;
    };
}

}  // namespace velmora2::native::network
