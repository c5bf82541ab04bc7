#pragma once
// `network.game_online_controller`: the request controller of normal play. It queues every
// request with the native client core and, for a request the player waits for (async false),
// shows the busy overlay until the reply or the server error arrives.
//
// The record queued carries the request's url and body and callbacks of its own: each closes
// the overlay first (so the sender's handlers run with it already closed for this request),
// then hands on to the sender's `on_completed`, or answers what the sender's `on_server_error`
// answers (false when it has none, leaving the error to the native core). A request the
// server never answers keeps its overlay until a force close; a request dropped by the
// native queue's reset never calls back, and its overlay ticket belongs to an earlier
// generation once the reset has force-closed the overlay.

#include <memory>

#include "game/scripts/network/online_controller.hpp"

namespace network {

class game_online_controller : public request_controller {
public:
    static std::shared_ptr<game_online_controller> create();

    using request_controller::send;
    void send(online_request request, bool async) override;
};

}  // namespace network
