#include "game/scripts/network/tutorial_online_controller.hpp"

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/server/protocol.hpp"

namespace network {

namespace proto = velmora2::native::protocol;

std::shared_ptr<tutorial_online_controller> tutorial_online_controller::create(std::shared_ptr<request_controller> next) {
    auto c = std::make_shared<tutorial_online_controller>();
    c->next_ = std::move(next);
    return c;
}

xml_node tutorial_online_controller::deal_reply() {
    return xml_node::element(std::string(proto::response_root),
                             {xml_node::leaf(std::string(proto::deal_result), std::string(proto::deal_result_success)),
                              xml_node::leaf(std::string(proto::deal_courier_was_chased), {}),
                              xml_node::leaf(std::string(proto::deal_location), {}),
                              xml_node::leaf(std::string(proto::deal_pay_off_price), {}),
                              xml_node::leaf(std::string(proto::deal_free_escape_allowed), {}),
                              xml_node::leaf(std::string(proto::deal_chase_rp_reward), {})});
}

void tutorial_online_controller::send(online_request request, bool async) {
    if (request.url != proto::buy_path && request.url != proto::sell_path) {
        if (next_) return next_->send(std::move(request), async);
        engine::logs().error("tutorial request controller: no controller to send " + engine::log_safe(request.url) + " through");
        return;
    }
    due_.push_back({std::move(request), engine::frames().frame_count()});
    if (!frame_conn_.active()) {
        frame_conn_ = engine::frames().connect_scoped(
            util::bind_weak(shared_from_this(), [](tutorial_online_controller& self, double) { self.on_frame(); }));
    }
}

void tutorial_online_controller::on_frame() {
    const auto now = engine::frames().frame_count();
    std::vector<due> ready, later;
    for (auto& d : due_) (d.frame < now ? ready : later).push_back(std::move(d));
    due_ = std::move(later);
    if (due_.empty()) frame_conn_.disconnect();
    const auto reply = deal_reply();
    for (auto& d : ready) {
        answered_.push_back(d.request);
        if (d.request.on_completed) d.request.on_completed(reply);
    }
}

}  // namespace network
