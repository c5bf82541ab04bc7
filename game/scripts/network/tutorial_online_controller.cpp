/*
 * Plays the server's part for the tutorial's deal requests. `send` sorts by path: one found in
 * `answered_paths` goes to `answer`, which queues a routine that later calls the sender back with
 * its `canned_reply`, and other requests are forwarded. `waiting_` and `answered_` follow a
 * request from send to reply. The queued routine owns both the request and a shared pointer to the
 * controller.
 */
#include "game/scripts/network/tutorial_online_controller.hpp"

#include <algorithm>
#include <array>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/server/protocol.hpp"

namespace network {

namespace proto = velmora2::native::protocol;

namespace {

// The root of the deal reply the controller makes.
constexpr std::string_view deal_reply_root = "method";

// A path added here without a branch in `canned_reply` is answered with an empty tree.
constexpr std::array<std::string_view, 5> answered_paths{proto::buy_path, proto::sell_path, proto::premium_complete_deal_path,
                                                         proto::complete_deal_path, proto::boost_path};

}  // namespace

// `answer` calls `shared_from_this`, which throws unless a shared pointer already owns the object.
std::shared_ptr<tutorial_online_controller> tutorial_online_controller::create() {
    return std::make_shared<tutorial_online_controller>();
}

bool tutorial_online_controller::answers(std::string_view url) {
    return std::find(answered_paths.begin(), answered_paths.end(), url) != answered_paths.end();
}

xml_node tutorial_online_controller::deal_reply() {
    return xml_node::element(std::string(deal_reply_root),
                             {xml_node::leaf(std::string(proto::deal_result), std::string(proto::deal_result_success)),
                              xml_node::leaf(std::string(proto::deal_pay_off_price), {}),
                              xml_node::leaf(std::string(proto::deal_free_escape_allowed), {}),
                              xml_node::leaf(std::string(proto::deal_courier_was_chased), {}),
                              xml_node::leaf(std::string(proto::deal_chase_rp_reward), {}),
                              xml_node::leaf(std::string(proto::deal_location), {})});
}

xml_node tutorial_online_controller::canned_reply(std::string_view url) {
    if (url == proto::buy_path || url == proto::sell_path) return deal_reply();
    return xml_node{};
}

void tutorial_online_controller::send(online_request request, bool async) {
    if (!answers(request.url)) {
        // Not a deal request: the game's own controller carries it, as in normal play.
        auto game = online_controller().game_controller();
        // Were this controller itself the game's controller, forwarding would call `send` again
        // without end.
        if (game && game.get() != this) return game->send(std::move(request), async);
        engine::logs().error("tutorial request controller: no game controller to send " + engine::log_safe(request.url) +
                             " through; dropped");
        return;
    }
    // Counted here and not in `answer`, which may queue the same request again.
    ++waiting_;
    answer(std::move(request), engine::frames().frame_count());
}

void tutorial_online_controller::answer(online_request request, std::uint64_t sent_frame) {
    // The controller lives until its last answer has gone out, swapped out or not.
    auto self = shared_from_this();
    velmora2::timed_events().queue(0, [self, request = std::move(request), sent_frame]() mutable {
        // A routine that comes due on the frame of its send waits for the next one.
        if (engine::frames().frame_count() == sent_frame) return self->answer(std::move(request), sent_frame);
        --self->waiting_;
        const xml_node reply = canned_reply(request.url);
        // Copied, not moved: the callback and the path are still needed below. Both records are
        // updated first, so a callback that sends again finds them current.
        self->answered_.push_back(request);
        if (request.on_completed) request.on_completed(reply);
        self->request_completed.notify(request.url);
    });
}

}  // namespace network
