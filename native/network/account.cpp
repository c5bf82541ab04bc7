/*
 * Builds the requests of the player's account and queues two of them with the core. Starting over
 * and collecting passive deals differ only in path and log text, so both go through one builder
 * that sends an empty request element and leads reply and refusal to the same callback. The
 * nickname request is a bare record without handlers.
 */
#include "native/network/account.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

namespace {

// A request whose callback runs once on a reply and once on a refusal, never twice.
online_request once_request(std::string_view path, std::string_view what, std::function<void()> callback) {
    online_request r;
    r.url = std::string(path);
    r.body = xml_node::element(std::string(native::protocol::request_root), {});
    // Each handler holds its own copy of run, so the callback sits behind a shared pointer: the
    // handler that runs first empties it for the other too.
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    auto run = [shared] {
        // The callback is taken out and the slot cleared before the call, so a callback that leads
        // back here finds nothing to run. The explicit null matters because a moved-from
        // std::function need not be empty.
        auto cb = std::move(*shared);
        *shared = nullptr;
        if (cb) cb();
    };
    r.on_completed = [run](const xml_node&) { run(); };
    r.on_server_error = [run, what = std::string(what)](const request_error& e) {
        engine::logs().error(what + " refused by the server (code " + std::to_string(e.code) + ")");
        run();
        // True reports the refusal as handled.
        return true;
    };
    return r;
}

}  // namespace

online_request change_profile_request(std::string nickname) {
    namespace proto = native::protocol;
    online_request r;
    r.url = std::string(proto::change_profile_path);
    r.body = xml_node::element(std::string(proto::request_root), {xml_node::leaf(std::string(proto::nickname), std::move(nickname))});
    return r;
}

online_request new_game_request(std::function<void()> callback) {
    return once_request(native::protocol::new_game_path, "new game", std::move(callback));
}

online_request collect_passive_deals_request(std::function<void()> callback) {
    return once_request(native::protocol::collect_passive_deals_path, "collecting the passive deals",
                        std::move(callback));
}

void new_game(std::function<void()> callback) { push_back(new_game_request(std::move(callback))); }

void collect_passive_deals(std::function<void()> callback) {
    push_back(collect_passive_deals_request(std::move(callback)));
}

}  // namespace velmora2::native::network
