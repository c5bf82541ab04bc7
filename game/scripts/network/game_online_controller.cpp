/*
 * Wraps each request's callbacks around an optional busy overlay and passes the request to the
 * native queue.
 */
#include "game/scripts/network/game_online_controller.hpp"

#include <optional>

#include "game/scripts/ui/event_view.hpp"
#include "native/network/network.hpp"

namespace network {

std::shared_ptr<game_online_controller> game_online_controller::create() {
    return std::make_shared<game_online_controller>();
}

void game_online_controller::send(online_request request, bool async) {
    std::optional<ui::event_view::ticket> busy;
    if (!async) busy = ui::event_view::show();

    // Only the url, the body and the two callbacks are carried over, so a field added to the
    // request must be copied here as well.
    online_request queued;
    queued.url = std::move(request.url);
    queued.body = std::move(request.body);
    // The ticket is captured by value because the reply comes after this function has returned; it
    // is empty for an async request.
    queued.on_completed = [busy, done = std::move(request.on_completed)](const xml_node& reply) {
        if (busy) ui::event_view::close(*busy);
        if (done) done(reply);
    };
    queued.on_server_error = [busy, handler = std::move(request.on_server_error)](const request_error& error) {
        if (busy) ui::event_view::close(*busy);
        return handler ? handler(error) : false;
    };
    velmora2::native::network::push_back(std::move(queued));
}

}  // namespace network
