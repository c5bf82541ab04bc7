#include "engine/store/purchase_service.hpp"

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace engine {

const char* purchase_state_name(purchase_state s) {
    switch (s) {
    case purchase_state::purchased: return "purchased";
    case purchase_state::declined: return "declined";
    case purchase_state::failed: return "failed";
    }
    return "failed";
}

void purchase_service::set_up(purchase_listener listener) {
    listener_ = std::move(listener);
    set_up_ = true;
    ++set_ups_;
}

void purchase_service::report_purchase_state(const std::string& item_id, purchase_state state,
                                             const std::optional<std::string>& order_id, const std::string& error_text) {
    if (state == purchase_state::failed) last_error_ = error_text;
    if (!set_up_ || !listener_.purchase_state_updated) {
        logs().error("store: a purchase state report before the set-up is dropped (" + log_safe(item_id) + ")");
        return;
    }
    auto handler = listener_.purchase_state_updated;  // the handler may set the service up again
    handler(item_id, state, order_id);
}

void purchase_service::report_purchases(const std::vector<purchase_record>& list) {
    if (!set_up_ || !listener_.purchases_data_updated) return;
    auto handler = listener_.purchases_data_updated;
    handler(list);
}

purchase_service& store() { return service<purchase_service>(); }

}  // namespace engine
