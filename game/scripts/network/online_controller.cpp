/*
 * Forwards every send to the current controller and remembers the game's own one, so that it can
 * be put back after a swap.
 */
#include "game/scripts/network/online_controller.hpp"

#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"

namespace network {

void online_controller_facade::send(online_request request, bool async) {
    auto current = default_;  // a send may swap the controller
    // Forwarding to itself would recurse without end, so the facade as its own default counts as
    // no controller.
    if (!current || current.get() == this) {
        util::error("Default online controller implementation was not set up.");
        return;
    }
    current->send(std::move(request), async);
}

void online_controller_facade::install_game_controller(std::shared_ptr<request_controller> controller) {
    game_ = std::move(controller);
    default_ = game_;
}

bool online_controller_facade::restore_game_controller() {
    // Without a game controller the default is left alone instead of being overwritten with null.
    if (!game_ || default_ == game_) return false;
    default_ = game_;
    return true;
}

online_controller_facade& online_controller() { return velmora2::process_record<online_controller_facade>(); }

}  // namespace network
