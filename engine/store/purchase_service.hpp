#pragma once
// The in-app purchase service of the platform store: set up once with a listener (a purchase-
// state callback and a purchases-data callback), purchases by store item id, the store's
// provider name and the text of its last error. Headless: a purchase is recorded and waits for
// the test (or the app's simulation) to report its state, as the store reports it later.
//
// Reports run the listener at once, on the caller's turn. A report before the set-up is kept
// by nobody: the real store would report it again at the next set-up; here it is dropped and
// logged. A failed report sets the last error text; others leave it as it was.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class purchase_state { purchased, declined, failed };
const char* purchase_state_name(purchase_state s);

struct purchase_record {
    std::string item_id;
    std::string order_id;
};

struct purchase_listener {
    // (store item id, state, order id: none when the store gave none)
    std::function<void(const std::string&, purchase_state, const std::optional<std::string>&)> purchase_state_updated;
    std::function<void(const std::vector<purchase_record>&)> purchases_data_updated;
};

class purchase_service {
public:
    // --- what the game calls ---
    // A later set-up replaces the listener.
    void set_up(purchase_listener listener);
    bool is_set_up() const { return set_up_; }
    void purchase(const std::string& item_id) { purchases_.push_back(item_id); }
    const std::string& provider_name() const { return provider_; }
    const std::string& last_error() const { return last_error_; }

    // --- what tests and the app drive ---
    void set_provider_name(std::string name) { provider_ = std::move(name); }
    void report_purchase_state(const std::string& item_id, purchase_state state,
                               const std::optional<std::string>& order_id = std::nullopt,
                               const std::string& error_text = {});
    void report_purchases(const std::vector<purchase_record>& list);
    // The purchases the game started, in order.
    const std::vector<std::string>& purchases() const { return purchases_; }
    std::size_t set_up_count() const { return set_ups_; }

private:
    purchase_listener listener_;
    bool set_up_ = false;
    std::size_t set_ups_ = 0;
    std::string provider_ = "google_play";
    std::string last_error_;
    std::vector<std::string> purchases_;
};

purchase_service& store();

}  // namespace engine
