#pragma once
// The in-app purchase service of the platform store: purchases by store item id, the
// purchase-state reports to every listener, the signed receipts of the purchases, the store's
// provider name and the text of its last error. Headless: a purchase is recorded and waits for
// the test (or the app's simulation) to answer it, as the store answers later.
//
// Listeners: the set-up's listener (`set_up`, the shell's, replaced by a later set-up) and any
// number added for the run (`add_listener`, the store window's). Every report reaches each of
// them, the added ones first in the order they were added, then the set-up's; a listener may
// add or remove listeners while it is told, which takes effect at the next report. A report
// with no listener at all is kept by nobody: the real store would report it again at the next
// set-up; here it is dropped and logged (the item id only).
//
// Answers: `answer_purchase` ends the oldest waiting purchase. Purchased, the store makes the
// order id (the run's prefix and a count, so that no two runs make the same one) and the
// receipt: the purchase data, a JSON text {"orderId", "productId", "purchaseState": 0}, signed
// with HMAC-SHA256 under the store's receipt key (a secret it shares with the game server; it
// is never logged), and reports first the receipt (`purchases_data_updated`, one record) and
// then the state. Declined and failed report the state only; failed also sets the last error
// text. Reports run the listeners at once, on the caller's turn. Receipt data and signatures
// never reach the log.
//
// The App Store hands a purchase over as one receipt text, the Google Play store as the data
// and its signature: `app_store_receipt` writes the one from the other, `read_app_store_receipt`
// takes it apart again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class purchase_state { purchased, declined, failed };
const char* purchase_state_name(purchase_state s);

// The provider names of the two platform stores.
inline constexpr std::string_view google_play_provider = "google_play";
inline constexpr std::string_view app_store_provider = "app_store";
// The store's code of a purchased order in the purchase data ("purchaseState").
inline constexpr int order_state_purchased = 0;

// A purchase the store reports with its receipt.
struct purchase_record {
    std::string item_id;
    std::string order_id;
    int state = order_state_purchased;  // the order's state, as the purchase data says
    std::string data;                    // the purchase data the store signed
    std::string signature;               // HMAC-SHA256 of `data`, 64 hexadecimal digits
    friend bool operator==(const purchase_record&, const purchase_record&) = default;
};

// The App Store's one receipt text of a purchase: base64 of the data, a point, the signature.
std::string app_store_receipt(const purchase_record& r);
// The data and the signature of an App Store receipt text; none for a text that is not one.
std::optional<std::pair<std::string, std::string>> read_app_store_receipt(std::string_view receipt);
// The purchase data the store writes for an order.
std::string purchase_data(const std::string& item_id, const std::string& order_id, int state);

struct purchase_listener {
    // (store item id, state, order id: none when the store gave none)
    std::function<void(const std::string&, purchase_state, const std::optional<std::string>&)> purchase_state_updated;
    // The receipts of purchases the store reports (a new one before its state).
    std::function<void(const std::vector<purchase_record>&)> purchases_data_updated;
};

class purchase_service {
public:
    using listener_id = std::uint64_t;

    // --- what the game calls ---
    // A later set-up replaces the set-up's listener; the added ones stay.
    void set_up(purchase_listener listener);
    bool is_set_up() const { return set_up_; }
    listener_id add_listener(purchase_listener listener);
    void remove_listener(listener_id id);
    void purchase(const std::string& item_id);
    const std::string& provider_name() const { return provider_; }
    const std::string& last_error() const { return last_error_; }

    // --- what tests and the app drive ---
    void set_provider_name(std::string name) { provider_ = std::move(name); }
    void set_receipt_key(std::string key) { receipt_key_ = std::move(key); }
    void set_order_prefix(std::string prefix) { order_prefix_ = std::move(prefix); }
    // Ends the oldest waiting purchase (see above); false when none waits.
    bool answer_purchase(purchase_state outcome, const std::string& error_text = {});
    // The purchases that wait for an answer, oldest first, with the frame each was asked on.
    struct waiting_purchase {
        std::string item_id;
        std::uint64_t frame = 0;
    };
    const std::vector<waiting_purchase>& waiting() const { return waiting_; }
    // Reports as the store would, without a purchase of the game's (a failed report sets the
    // last error text; others leave it as it was).
    void report_purchase_state(const std::string& item_id, purchase_state state,
                               const std::optional<std::string>& order_id = std::nullopt,
                               const std::string& error_text = {});
    void report_purchases(const std::vector<purchase_record>& list);
    // A receipt signed as the store signs it, for an order of the caller's.
    purchase_record signed_record(const std::string& item_id, const std::string& order_id,
                                  int state = order_state_purchased) const;
    // The purchases the game started, in order.
    const std::vector<std::string>& purchases() const { return purchases_; }
    std::size_t set_up_count() const { return set_ups_; }
    std::size_t listener_count() const { return added_.size() + (set_up_ ? 1 : 0); }

    purchase_service();

private:
    std::vector<purchase_listener> listeners() const;

    purchase_listener listener_;
    std::vector<std::pair<listener_id, purchase_listener>> added_;
    listener_id next_id_ = 1;
    bool set_up_ = false;
    std::size_t set_ups_ = 0;
    std::string provider_{google_play_provider};
    std::string last_error_;
    std::string receipt_key_;
    std::string order_prefix_;
    std::uint64_t orders_made_ = 0;
    std::vector<std::string> purchases_;
    std::vector<waiting_purchase> waiting_;
};

purchase_service& store();

}  // namespace engine
