#pragma once
// `network.tutorial_online_controller`: the request controller the INITIAL tutorial puts in
// place of `default` while it runs. It sends nothing to the server: it answers the five
// requests of the main screen's deal flow itself, each with a fixed reply, on a later frame and
// without a busy overlay (whether the sender waits or not):
//
//   "/api/buy.do", "/api/sell.do"   the deal reply: a root "method" with, in this order,
//                                   "dealResult" = "SUCCESS", then "payOffPrice",
//                                   "freeEscapeAllowed", "courierWasChased", "chaseRpReward"
//                                   and "location" without text (a plain success: no chase);
//   "/api/premiumCompleteDeal.do",
//   "/api/completedeal.do",
//   "/api/boost.do"                 nothing: the sender's `on_completed` gets an empty tree
//                                   (no name, no children).
//
// `send` queues one routine on the default timed-event queue, due at once; it runs on a later
// frame tick, never inside the send nor on the frame of the send (the queues run one routine a
// frame in the whole game, so two requests sent together are answered on two frames, in the
// order sent). The routine hands the reply to the request's `on_completed` (when it has one) and
// then notifies `request_completed` with the request's path; `on_server_error` is never called.
// An answer due after the controller was swapped out still reaches its sender (the sender's
// holds and overlays must end); the full reset, which empties the timed-event queues, drops it.
//
// Any other request goes on to the game's own controller (the facade's `game_controller()`),
// as if the tutorial controller were not there; with none installed it is logged and dropped.

#include <string>
#include <string_view>
#include <vector>
#include <memory>

#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/util/signal.hpp"

namespace network {

class tutorial_online_controller : public request_controller, public std::enable_shared_from_this<tutorial_online_controller> {
public:
    static std::shared_ptr<tutorial_online_controller> create();

    using request_controller::send;
    void send(online_request request, bool async) override;

    // Notified with the path of every request answered, after its `on_completed` has returned.
    util::signal<const std::string&> request_completed;

    // Whether the controller answers a path itself.
    static bool answers(std::string_view url);
    // The fixed reply of a path it answers (a new tree each time; empty for the three that get
    // nothing).
    static xml_node canned_reply(std::string_view url);
    // The deal reply of "/api/buy.do" and "/api/sell.do".
    static xml_node deal_reply();

    // The requests answered so far, in order, and how many wait for their frame (what the
    // tutorial's tests read).
    const std::vector<online_request>& answered() const { return answered_; }
    std::size_t waiting() const { return waiting_; }

private:
    void answer(online_request request, std::uint64_t sent_frame);

    std::vector<online_request> answered_;
    std::size_t waiting_ = 0;
};

}  // namespace network
