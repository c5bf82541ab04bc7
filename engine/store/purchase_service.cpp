/*
 * Queues each purchase until answer_purchase settles the oldest one, then passes the outcome to
 * the listeners. A purchased answer yields an order id and a signed record, reported before the
 * state; other answers yield the state alone. Both kinds of report walk a fresh copy of the
 * listener list. Records carry the exact text that was signed, and the receipt helpers pack and
 * unpack that text with its signature.
 */
#include "engine/store/purchase_service.hpp"

#include <random>

#include "engine/core/digest.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace engine {

namespace {

// A run's order ids begin with 8 hexadecimal digits of its own.
std::string drawn_prefix() {
    std::random_device source;
    std::uniform_int_distribution<std::uint32_t> draw;
    static const char hex[] = "0123456789abcdef";
    std::string out = "GPA.";
    auto v = draw(source);
    // Takes the digits from the highest four bits down, keeping leading zeros: 0x0A2B3C4D gives
    // "0a2b3c4d", with shifts running from 28 to 0.
    for (int i = 0; i < 8; ++i) out += hex[(v >> (28 - 4 * i)) & 0xF];
    return out;
}

}  // namespace

const char* purchase_state_name(purchase_state s) {
    switch (s) {
    case purchase_state::purchased: return "purchased";
    case purchase_state::declined: return "declined";
    case purchase_state::failed: return "failed";
    }
    return "failed";
}

std::string app_store_receipt(const purchase_record& r) { return base64_encode(r.data) + "." + r.signature; }

std::optional<std::pair<std::string, std::string>> read_app_store_receipt(std::string_view receipt) {
    // Neither base64 nor a hexadecimal signature contains a point, so the last one is the
    // separator: "QUJD.ab12" splits into the data "ABC" and the signature "ab12".
    auto point = receipt.rfind('.');
    if (point == std::string_view::npos) return std::nullopt;
    auto data = base64_decode(receipt.substr(0, point));
    if (!data) return std::nullopt;
    return std::pair<std::string, std::string>{std::move(*data), std::string(receipt.substr(point + 1))};
}

std::string purchase_data(const std::string& item_id, const std::string& order_id, int state) {
    util::value v = util::value::make_table();
    v["orderId"] = order_id;
    v["productId"] = item_id;
    v["purchaseState"] = static_cast<std::int64_t>(state);
    return write_json(v, false).text;
}

purchase_service::purchase_service() : order_prefix_(drawn_prefix()) {}

void purchase_service::set_up(purchase_listener listener) {
    listener_ = std::move(listener);
    set_up_ = true;
    ++set_ups_;
}

purchase_service::listener_id purchase_service::add_listener(purchase_listener listener) {
    // Ids only count up, so the id of a removed listener is not handed to a later one.
    const auto id = next_id_++;
    added_.emplace_back(id, std::move(listener));
    return id;
}

void purchase_service::remove_listener(listener_id id) {
    std::erase_if(added_, [id](const auto& e) { return e.first == id; });
}

void purchase_service::purchase(const std::string& item_id) {
    purchases_.push_back(item_id);
    waiting_.push_back({item_id, frames().frame_count()});
}

std::vector<purchase_listener> purchase_service::listeners() const {
    // A copy: a listener may set the service up again, or add and remove listeners.
    std::vector<purchase_listener> out;
    for (const auto& [id, l] : added_) out.push_back(l);
    if (set_up_) out.push_back(listener_);
    return out;
}

purchase_record purchase_service::signed_record(const std::string& item_id, const std::string& order_id, int state) const {
    purchase_record r;
    r.item_id = item_id;
    r.order_id = order_id;
    r.state = state;
    r.data = purchase_data(item_id, order_id, state);
    // Signs the stored string itself; writing the JSON a second time for the signature would risk
    // a text that differs from r.data.
    r.signature = hmac_sha256_hex(receipt_key_, r.data);
    return r;
}

bool purchase_service::answer_purchase(purchase_state outcome, const std::string& error_text) {
    if (waiting_.empty()) return false;
    // The item is copied and its entry erased before any listener runs, so a listener that calls
    // purchase or answer_purchase finds this one already gone from the queue.
    const std::string item = waiting_.front().item_id;
    waiting_.erase(waiting_.begin());
    if (outcome != purchase_state::purchased) {
        report_purchase_state(item, outcome, std::nullopt, error_text);
        return true;
    }
    // The count rises only for purchased answers, so declined and failed ones leave no gap: the
    // first two orders end in "-1" and "-2".
    const std::string order = order_prefix_ + "-" + std::to_string(++orders_made_);
    report_purchases({signed_record(item, order)});
    report_purchase_state(item, outcome, order);
    return true;
}

void purchase_service::report_purchase_state(const std::string& item_id, purchase_state state,
                                             const std::optional<std::string>& order_id, const std::string& error_text) {
    // Stored before the listeners run, so they can already read it through last_error().
    if (state == purchase_state::failed) last_error_ = error_text;
    auto all = listeners();
    bool told = false;
    for (const auto& l : all) {
        if (!l.purchase_state_updated) continue;
        l.purchase_state_updated(item_id, state, order_id);
        // Only a listener with a state callback counts; one that takes receipts alone still leaves
        // the report logged as dropped.
        told = true;
    }
    if (!told) logs().error("store: a purchase state report without a listener is dropped (" + log_safe(item_id) + ")");
}

void purchase_service::report_purchases(const std::vector<purchase_record>& list) {
    for (const auto& l : listeners())
        if (l.purchases_data_updated) l.purchases_data_updated(list);
}

purchase_service& store() { return service<purchase_service>(); }

}  // namespace engine
