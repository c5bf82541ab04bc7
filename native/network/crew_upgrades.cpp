/*
 * Builds and queues the crew requests: buying a level, boosting and equipping. One shared builder
 * wraps the given fields in the request element and turns reply or refusal into an error code and
 * a success flag. The public builders add only their path and fields, and the boost also narrows
 * the result to the flag. The queueing functions pass the finished record straight to the core.
 */
#include "native/network/crew_upgrades.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "native/network/network.hpp"

namespace velmora2::native::network {

namespace {

namespace proto = native::protocol;

online_request make(std::string_view path, std::vector<xml_node> fields,
                    std::function<void(std::int64_t err, bool success)> callback) {
    online_request r;
    r.url = std::string(path);
    r.body = xml_node::element(std::string(proto::request_root), std::move(fields));
    // Both handlers need the one callback, hence the shared pointer. It isn't emptied after a run,
    // so one call per answer rests on the core using just one of the two handlers for it.
    auto shared = std::make_shared<std::function<void(std::int64_t, bool)>>(std::move(callback));
    r.on_completed = [shared](const xml_node&) {
        if (*shared) (*shared)(0, true);
    };
    r.on_server_error = [shared, what = std::string(path)](const request_error& e) {
        engine::logs().error(what + " refused by the server (code " + std::to_string(e.code) + "): " + e.description);
        // Code 0 means success to the callback, so a refusal that carries 0 is passed on as
        // error_bad_request. A refusal with code 7 arrives as (7, false).
        if (*shared) (*shared)(e.code == 0 ? proto::error_bad_request : e.code, false);
        return true;
    };
    return r;
}

// Takes every figure as 64 bits, so the int ids and levels and the wider costs share one helper.
xml_node leaf(std::string_view name, std::int64_t v) { return xml_node::leaf(std::string(name), v); }

}  // namespace

online_request buy_upgrade_request(const buy_upgrade_params& params, upgrade_callback callback) {
    return make(buy_upgrade_path,
                {leaf(proto::upgrade_skill_id, params.skill_id), leaf(proto::upgrade_level, params.level),
                 leaf(proto::upgrade_cost, params.cost)},
                std::move(callback));
}

online_request boost_request(const boost_params& params, boost_callback callback) {
    return make(boost_path,
                {leaf(proto::boost_type, params.type), leaf(proto::boost_id, params.id),
                 leaf(proto::boost_gold, params.gold)},
                [callback = std::move(callback)](std::int64_t, bool success) {
                    // The refusal code is dropped here, though it has been logged by then. The
                    // empty test must be repeated because the check in make sees only this
                    // wrapping lambda, which is never empty.
                    if (callback) callback(success);
                });
}

online_request equip_upgrade_request(const equip_upgrade_params& params, upgrade_callback callback) {
    return make(equip_upgrade_path,
                {leaf(proto::upgrade_skill_id, params.skill_id), leaf(proto::upgrade_level, params.level)},
                std::move(callback));
}

void buy_upgrade(const buy_upgrade_params& params, upgrade_callback callback) {
    push_back(buy_upgrade_request(params, std::move(callback)));
}
void boost(const boost_params& params, boost_callback callback) { push_back(boost_request(params, std::move(callback))); }
void equip_upgrade(const equip_upgrade_params& params, upgrade_callback callback) {
    push_back(equip_upgrade_request(params, std::move(callback)));
}

}  // namespace velmora2::native::network
