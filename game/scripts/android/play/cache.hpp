#pragma once
// `android.play.cache`: the Google Play purchases the platform store has reported and the game
// server has not yet confirmed, kept in "/home/billing/play_cache.cache" so that none is lost
// when the app stops in between, and the order ids already handled. The store's receipt driver
// (game/scripts/velmora2/billing.hpp) queues a purchase when the store reports it, has the
// server verify the oldest, removes it once the server has answered and records its order ids;
// nothing else uses the queue.
//
// `state`: the transactions in arrival order (oldest first) and, apart from them, the set of
// handled order ids (none until the first is recorded). A transaction keeps the purchase data
// and its signature as the store gave them (the queue never reads them), its orders, typed
// (product id, order id, state) in the order given, their count when it was added, and an
// `order_id` text that a transaction loaded without one gets as an empty text (written back
// with the next change). The file holds the same as a table dump: entries 1 to n the
// transactions { data, signature, orders = { { id, order_id, state }, ... }, orders_count,
// order_id }, and `orders` = { [order id] = true, ... } once one is recorded. It is data, read
// and never run.
//
// - `load()` (once, when the module loads): as `ios.inapp.cache` (ios/inapp/cache.hpp): "Store
//   cache is loaded. <n> items" (n transactions) or "Loading empty store cache"; a file that
//   cannot be taken (not of the form above: an order whose state is not a whole number, a count
//   that is not its orders' number...) is set aside, never rewritten or removed, and the queue
//   starts empty; one that cannot be moved aside is never written over.
// - `tx_checked(pairs)`: the oldest transaction whose orders are exactly the pairs given, as a
//   multiset of typed (product id, state) pairs (the order of the pairs does not count, each
//   order is matched once, and a pair never matches another whose texts only join the same:
//   ("A1", 0) is not ("A", 10)), is removed. Pairs that name fewer or more orders than a
//   transaction has never match it, so no unconfirmed purchase is dropped with a confirmed one.
// - Every change writes the whole file atomically; a failed write is logged and changes nothing
//   in memory; the next change writes it again.
// - Purchase data and signatures never reach the log: its lines name product ids, order ids,
//   states and counts only.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/lib/bootstrap.hpp"

namespace android::play {

struct order {
    std::string id;        // the product id
    std::string order_id;  // the store's order id
    std::int64_t state = 0;
    friend bool operator==(const order&, const order&) = default;
};

// What a confirmation names of an order.
struct order_pair {
    std::string id;
    std::int64_t state = 0;
    friend auto operator<=>(const order_pair&, const order_pair&) = default;
};

struct transaction {
    std::string data;
    std::string signature;
    std::vector<order> orders;
    std::int64_t orders_count = 0;
    std::string order_id;
    friend bool operator==(const transaction&, const transaction&) = default;
};

class cache {
public:
    static constexpr std::string_view path = "/home/billing/play_cache.cache";
    static constexpr std::uint64_t max_bytes = std::uint64_t(16) << 20;

    void load();
    bool save();
    bool has_unchecked_tx() const { return !state.transactions.empty(); }
    void add_tx(const std::string& data, const std::string& signature, std::vector<order> orders);
    // Answers whether a transaction was removed.
    bool tx_checked(const std::vector<order_pair>& pairs);
    void add_order(const std::string& order_id);
    bool has_order(const std::string& order_id) const;
    const transaction* get_unchecked_tx() const;
    bool writable() const { return writable_; }

    struct state_record {
        std::vector<transaction> transactions;
        std::optional<std::set<std::string>> orders;
    } state;

private:
    bool loaded_ = false;
    bool writable_ = true;
};

// The pairs of a transaction's orders, as a confirmation names them.
std::vector<order_pair> pairs_of(const transaction& tx);

cache& queue();
extern const util::module_definition module;

}  // namespace android::play
