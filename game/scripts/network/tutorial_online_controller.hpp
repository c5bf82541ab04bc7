#pragma once
// `network.tutorial_online_controller`: the request controller the INITIAL tutorial puts in
// place of `default` while it runs. It answers the deal requests ("/api/buy.do" and
// "/api/sell.do") itself, on the next frame and without a busy overlay, with the deal result
// "SUCCESS" and the other five reply elements ("courierWasChased", "location", "payOffPrice",
// "freeEscapeAllowed", "chaseRpReward") present and empty, so the deal flow takes its plain
// success path and nothing reaches the server. Every other request goes on to the controller
// it was made with (the one in place before it); with none it is dropped and logged.
//
// The scripted tutorial itself is not built yet; this is its controller, behind the interface
// the rest of the game uses. A reply that is due when the controller is gone is not delivered.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/connections.hpp"
#include "game/scripts/network/online_controller.hpp"

namespace network {

class tutorial_online_controller : public request_controller, public std::enable_shared_from_this<tutorial_online_controller> {
public:
    static std::shared_ptr<tutorial_online_controller> create(std::shared_ptr<request_controller> next);

    using request_controller::send;
    void send(online_request request, bool async) override;

    // The deal requests answered locally so far, in order (what a test or the tutorial checks).
    const std::vector<online_request>& answered() const { return answered_; }
    std::size_t waiting() const { return due_.size(); }

    // The local reply of a deal request.
    static xml_node deal_reply();

private:
    struct due {
        online_request request;
        std::uint64_t frame = 0;  // the frame it came in; answered on a later one
    };
    void on_frame();

    std::shared_ptr<request_controller> next_;
    std::vector<due> due_;
    std::vector<online_request> answered_;
    engine::scoped_connection frame_conn_;
};

}  // namespace network
