#pragma once
// `network.online_controller`, the request facade: every screen sends through it, and it
// passes each send on to its current controller, `default` (the game request controller in
// normal play; the initial tutorial swaps its own in and back). Until a controller is
// installed `default` is the facade itself, and a send reports "Default online controller
// implementation was not set up." through the error reporter and drops the request.
//
// `send(request, async)`: async true means the player does not wait (no busy overlay); false
// means the player waits. Every controller answers the facade's operations.
//
// The game's own controller is installed once, when the game module loads
// (`install_game_controller`), and the facade keeps it as a known instance: whoever swaps in a
// controller of its own for a while (the initial tutorial) and whatever ends such a while from
// outside (a tutorial's reset, the full reset) puts that one back with `restore_game_controller`,
// never "whatever was installed before".
//
// The facade is a process record: it outlives full resets. Requests outlive the controller
// that queued them: a reply that comes after the controller was swapped still reaches the
// callbacks that were queued.

#include <memory>
#include <string_view>

#include "game/scripts/network/online_request.hpp"

namespace network {

class request_controller {
public:
    virtual ~request_controller() = default;
    virtual void send(online_request request, bool async) = 0;
    void send(online_request request) { send(std::move(request), false); }
    void send_async(online_request request) { send(std::move(request), true); }
    void send_sync(online_request request) { send(std::move(request), false); }
    static const xml_node* child_for_name(const xml_node& node, std::string_view name) {
        return network::child_for_name(node, name);
    }
};

class online_controller_facade : public request_controller {
public:
    using request_controller::send;
    void send(online_request request, bool async) override;

    // `default`: the current controller; null stands for the facade itself.
    const std::shared_ptr<request_controller>& default_controller() const { return default_; }
    void set_default(std::shared_ptr<request_controller> controller) { default_ = std::move(controller); }

    // Makes `controller` the game's own and installs it as `default`.
    void install_game_controller(std::shared_ptr<request_controller> controller);
    // The game's own controller; null until one is installed.
    const std::shared_ptr<request_controller>& game_controller() const { return game_; }
    // Puts the game's own controller back as `default` (when one is installed and another is in
    // its place); answers whether it changed anything.
    bool restore_game_controller();

private:
    std::shared_ptr<request_controller> default_;
    std::shared_ptr<request_controller> game_;
};

online_controller_facade& online_controller();

}  // namespace network
