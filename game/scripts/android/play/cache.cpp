/*
 * Holds a queue of store transactions and a set of handled order ids in memory, and mirrors both
 * to one file. load() has read_state build a complete state from the stored table, or refuse the
 * table as a whole, before anything is taken over. The changing methods alter memory first and
 * then call save(), which rewrites the full file. save() does nothing until load() has run, and it
 * refuses when the old file could not be moved aside.
 */
#include "game/scripts/android/play/cache.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/stored_file.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lib/stored_state.hpp"

namespace android::play {

namespace {

constexpr engine::stored_file file{cache::path, cache::max_bytes, "store cache"};
constexpr std::string_view starting_empty = "starting with an empty store cache";

// The entries 1 to n of a list, or none when the table is not one.
std::optional<std::vector<const util::value*>> list_of(const util::value& v) {
    // The answer points into v's own entries, so v must stay alive and unchanged while it is used.
    // No answer at all means "not a list", which a caller can tell from an empty list.
    if (!v.is_table() || !v.as_table().is_sequence()) return std::nullopt;
    std::vector<const util::value*> out;
    const auto& t = v.as_table();
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(t.size()); ++i) out.push_back(&t.get(i));
    return out;
}

std::optional<transaction> read_transaction(const util::value& v, std::string& why) {
    // Set up front as the reason for the general refusals below; the more specific checks
    // overwrite it. After a success the text is left over and means nothing.
    why = "a transaction that is not of the queue's form";
    if (!v.is_table()) return std::nullopt;
    const auto& t = v.as_table();
    for (const auto& [k, field] : t)
        if (!k.is_text()) return std::nullopt;
    transaction tx;
    const auto& data = t.get("data");
    const auto& signature = t.get("signature");
    const auto& count = t.get("orders_count");
    const auto& order_id = t.get("order_id");
    // Kinds are matched strictly, so a count stored as the text "1" is refused. Only order_id may
    // be absent, and it then becomes an empty text.
    if (!data.is_text() || !signature.is_text() || !count.is_integer() || !(order_id.is_nil() || order_id.is_text()))
        return std::nullopt;
    tx.data = data.as_text();
    tx.signature = signature.as_text();
    tx.orders_count = count.as_integer();
    tx.order_id = order_id.is_text() ? order_id.as_text() : std::string();
    auto orders = list_of(t.get("orders"));
    if (!orders) return std::nullopt;
    for (const auto* o : *orders) {
        const auto& id = o->get("id");
        const auto& oid = o->get("order_id");
        const auto& state = o->get("state");
        if (!o->is_table() || !id.is_text() || !oid.is_text() || !state.is_integer()) {
            why = "an order that is not a product id, an order id and a whole-number state";
            return std::nullopt;
        }
        tx.orders.push_back({id.as_text(), oid.as_text(), state.as_integer()});
    }
    // An orders_count of 2 beside a single order is refused, since the purchase would otherwise be
    // queued with an order missing.
    if (tx.orders_count != static_cast<std::int64_t>(tx.orders.size())) {
        why = "a transaction whose order count is not the number of its orders";
        return std::nullopt;
    }
    return tx;
}

// One bad entry refuses the whole table, with the cause in `why`; a partly read state is not
// returned.
std::optional<cache::state_record> read_state(const util::value& v, std::string& why) {
    if (!v.is_table()) {
        why = "not a table";
        return std::nullopt;
    }
    cache::state_record out;
    const auto& t = v.as_table();
    std::int64_t positions = 0;
    for (const auto& [k, entry] : t) {
        if (k.is_text() && k.text() == "orders") {
            if (!entry.is_table()) {
                why = "the handled orders are not a set";
                return std::nullopt;
            }
            std::set<std::string> handled;
            for (const auto& [ok, ov] : entry.as_table()) {
                // Each id must map to true; an id mapped to false is refused rather than read as
                // "not handled".
                if (!ok.is_text() || !(ov.is_bool() && ov.as_bool())) {
                    why = "the handled orders are not a set of order ids";
                    return std::nullopt;
                }
                handled.insert(ok.text());
            }
            out.orders = std::move(handled);
        } else if (k.is_integer()) {
            // Only counted here, as the table may be walked in any order; the loop below then
            // fetches the transactions by number.
            ++positions;
        } else {
            why = "an entry that is neither a transaction nor the handled orders";
            return std::nullopt;
        }
    }
    // With n integer keys, finding each of 1 to n proves there are no others. Keys 1, 2 and 4
    // count 3, and the search for 3 fails; keys 0 and 1 count 2, and the search for 2 fails.
    for (std::int64_t i = 1; i <= positions; ++i) {
        const util::value* entry = t.find(i);
        if (!entry) {
            why = "the transactions are not numbered from 1 without gaps";
            return std::nullopt;
        }
        auto tx = read_transaction(*entry, why);
        if (!tx) return std::nullopt;
        out.transactions.push_back(std::move(*tx));
    }
    return out;
}

// The key names must stay those that read_transaction looks for, or the next load refuses the
// file.
util::value stored_transaction(const transaction& tx) {
    util::value orders = util::value::make_table();
    std::int64_t i = 0;
    for (const auto& o : tx.orders) orders[++i] = util::table{{"id", o.id}, {"order_id", o.order_id}, {"state", o.state}};
    return util::table{{"data", tx.data},
                       {"signature", tx.signature},
                       {"orders", std::move(orders)},
                       {"orders_count", tx.orders_count},
                       {"order_id", tx.order_id}};
}

// What the log may say of a transaction: its orders' ids and states.
std::string described(const transaction& tx) {
    std::string out = "{";
    for (std::size_t i = 0; i < tx.orders.size(); ++i) {
        const auto& o = tx.orders[i];
        out += (i ? ", " : "") + std::string("(") + engine::log_safe(o.id) + ", " + engine::log_safe(o.order_id) + ", " +
               std::to_string(o.state) + ")";
    }
    return out + "}";
}

std::string described(const std::vector<order_pair>& pairs) {
    std::string out = "{";
    for (std::size_t i = 0; i < pairs.size(); ++i)
        out += (i ? ", " : "") + std::string("(") + engine::log_safe(pairs[i].id) + ", " + std::to_string(pairs[i].state) + ")";
    return out + "}";
}

// Takes a copy, so the caller's order stays as it was. Pairs sort by product id, then by state.
std::vector<order_pair> sorted(std::vector<order_pair> pairs) {
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void load_step() { queue().load(); }

}  // namespace

const util::module_definition module{"android/play/cache", &load_step};

cache& queue() { return velmora2::process_record<cache>(); }

std::vector<order_pair> pairs_of(const transaction& tx) {
    std::vector<order_pair> out;
    for (const auto& o : tx.orders) out.push_back({o.id, o.state});
    return out;
}

void cache::load() {
    loaded_ = true;
    // Cleared before reading, so a file that is absent or refused leaves an empty queue, not an
    // earlier one.
    state = {};
    const auto loaded = velmora2::load_stored_state(file, starting_empty, [this](const util::value& v, std::string& why) {
        auto read = read_state(v, why);
        if (read) state = std::move(*read);
        return read.has_value();
    });
    writable_ = loaded.writable;
    if (loaded.outcome != velmora2::stored_state_outcome::taken) {
        engine::logs().info("Loading empty store cache");
        return;
    }
    engine::logs().info("Store cache is loaded. " + std::to_string(state.transactions.size()) + " items");
}

bool cache::save() {
    // Until load() has run, a change stays in memory only; writing here would replace stored
    // purchases that were not read yet.
    if (!loaded_) return false;
    if (!writable_) {
        engine::logs().error("store cache: " + std::string(path) +
                             " could not be moved aside and is not written over; the queue is kept in memory only");
        return false;
    }
    util::value v = util::value::make_table();
    std::int64_t i = 0;
    for (const auto& tx : state.transactions) v[++i] = stored_transaction(tx);
    // Left out until the first id is recorded, so "none recorded" survives a round trip.
    if (state.orders) {
        util::value handled = util::value::make_table();
        for (const auto& o : *state.orders) handled[o] = true;
        v["orders"] = std::move(handled);
    }
    if (engine::save_table_dump_file(path, v)) return true;
    engine::logs().error("store cache: " + std::string(path) + " could not be written (" +
                         std::to_string(state.transactions.size()) +
                         " transactions kept in memory; the next change writes them again)");
    return false;
}

void cache::add_tx(const std::string& data, const std::string& signature, std::vector<order> orders) {
    transaction tx;
    tx.data = data;
    tx.signature = signature;
    // The count is taken before the orders are moved away on the next line.
    tx.orders_count = static_cast<std::int64_t>(orders.size());
    tx.orders = std::move(orders);
    engine::logs().info("Adding transaction " + described(tx));
    state.transactions.push_back(std::move(tx));
    engine::logs().info("Cache size " + std::to_string(state.transactions.size()));
    save();
}

bool cache::tx_checked(const std::vector<order_pair>& pairs) {
    engine::logs().info("Searching for transaction: " + described(pairs));
    // Sorting both sides makes the comparison ignore order but not repeats: (B, 1), (A, 0) matches
    // (A, 0), (B, 1), while (A, 0) twice does not match a single (A, 0).
    const auto wanted = sorted(pairs);
    for (std::size_t i = 0; i < state.transactions.size(); ++i) {
        const auto& tx = state.transactions[i];
        if (sorted(pairs_of(tx)) != wanted) continue;
        // Described before the erase, because `tx` refers to the element about to go.
        const std::string removed = described(tx);
        state.transactions.erase(state.transactions.begin() + static_cast<std::ptrdiff_t>(i));
        engine::logs().info("Transaction removed: " + std::to_string(i + 1) + " " + removed);
        engine::logs().info("Unchecked transactions left " + std::to_string(state.transactions.size()));
        save();
        // Stops at the first match, so a second transaction with the same pairs stays queued for
        // its own confirmation.
        return true;
    }
    return false;
}

void cache::add_order(const std::string& order_id) {
    if (!state.orders) state.orders.emplace();
    state.orders->insert(order_id);
    // Also runs when the id was already in the set, which gives an earlier failed write another
    // try.
    save();
}

bool cache::has_order(const std::string& order_id) const { return state.orders && state.orders->contains(order_id); }

const transaction* cache::get_unchecked_tx() const {
    // Points into the queue itself: adding or removing a transaction, or loading again, can leave
    // the pointer dangling, so copy what is needed first.
    return state.transactions.empty() ? nullptr : &state.transactions.front();
}

}  // namespace android::play
