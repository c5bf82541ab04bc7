/*
 * Builds the request for a share's reward, with the crew fields only where the caller set them,
 * and queues it in `share_reward`. Reply and refusal both end in the one callback, as true or
 * false.
 */
#include "native/network/share_reward.hpp"

#include <memory>

#include "engine/core/log.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"

namespace velmora2::native::network {

online_request share_reward_request(const share_reward_params& params, std::function<void(bool granted)> callback) {
    namespace proto = native::protocol;
    std::vector<xml_node> fields{xml_node::leaf(std::string(proto::share_type), params.type)};
    // Presence decides, not the value: a level of 0 is still sent, while an unset field leaves no
    // element at all, so a level-up share carries just its type.
    if (params.upgrade_id) fields.push_back(xml_node::leaf(std::string(proto::share_upgrade_id), *params.upgrade_id));
    if (params.level) fields.push_back(xml_node::leaf(std::string(proto::share_level), *params.level));

    online_request r;
    r.url = std::string(share_reward_path);
    r.body = xml_node::element(std::string(native::protocol::request_root), std::move(fields));
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(callback));
    r.on_completed = [shared](const xml_node&) {
        if (*shared) (*shared)(true);
    };
    r.on_server_error = [shared](const request_error& e) {
        engine::logs().error("share reward refused by the server (code " + std::to_string(e.code) + ")");
        if (*shared) (*shared)(false);
        // True marks the refusal as handled, so the queue doesn't raise it as a critical error.
        return true;
    };
    return r;
}

void share_reward(const share_reward_params& params, std::function<void(bool granted)> callback) {
    push_back(share_reward_request(params, std::move(callback)));
}

}  // namespace velmora2::native::network
