/*
 * Keeps a queue of store receipts in memory and mirrors it to a file. Loading checks the whole
 * stored table before taking any of it, and each change that goes through the methods saves the
 * full queue. Everything rests on one rule: a product in the state has at least one receipt, so
 * taking or removing the first one needs no further check. Load must come before the first save.
 */
#include "game/scripts/ios/inapp/cache.hpp"

#include "engine/core/log.hpp"
#include "engine/core/stored_file.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lib/stored_state.hpp"

namespace ios::inapp {

namespace {

constexpr engine::stored_file file{cache::path, cache::max_bytes, "store cache"};
constexpr std::string_view starting_empty = "starting with an empty store cache";

// The queue a stored table holds; none, with the reason, for one it may not hold.
std::optional<std::map<std::string, std::vector<std::string>>> read_state(const util::value& v, std::string& why) {
    if (!v.is_table()) {
        why = "not a table";
        return std::nullopt;
    }
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [k, list] : v.as_table()) {
        // One bad entry rejects the whole table, so the queue is never filled from part of a file.
        if (!k.is_text() || !list.is_table() || !list.as_table().is_sequence()) {
            why = "an entry that is not a product's list of receipts";
            return std::nullopt;
        }
        std::vector<std::string> receipts;
        const auto& entries = list.as_table();
        // Positions in the stored sequence run from 1 to its size, not from 0.
        for (std::int64_t i = 1; i <= static_cast<std::int64_t>(entries.size()); ++i) {
            const auto& r = entries.get(i);
            if (!r.is_text()) {
                why = "a receipt that is not a text";
                return std::nullopt;
            }
            receipts.push_back(r.as_text());
        }
        // A product stored with an empty list is dropped, which keeps the rule that get_next_tx
        // and tx_checked rely on.
        if (!receipts.empty()) out[k.text()] = std::move(receipts);
    }
    return out;
}

std::size_t receipt_count(const std::map<std::string, std::vector<std::string>>& state) {
    std::size_t n = 0;
    for (const auto& [id, receipts] : state) n += receipts.size();
    return n;
}

void load_step() { queue().load(); }

}  // namespace

const util::module_definition module{"ios/inapp/cache", &load_step};

cache& queue() { return velmora2::process_record<cache>(); }

void cache::load() {
    loaded_ = true;
    // Cleared first, so a load that takes nothing leaves an empty queue.
    state.clear();
    const auto loaded = velmora2::load_stored_state(file, starting_empty, [this](const util::value& v, std::string& why) {
        auto read = read_state(v, why);
        if (read) state = std::move(*read);
        return read.has_value();
    });
    // Recorded before the early return, because a file that was not taken may also be one that
    // must not be overwritten.
    writable_ = loaded.writable;
    if (loaded.outcome != velmora2::stored_state_outcome::taken) {
        engine::logs().info("Loading empty store cache");
        return;
    }
    engine::logs().info("Store cache is loaded. " + std::to_string(receipt_count(state)) + " items");
}

bool cache::save() {
    // Saving before the load would replace receipts on disk that have not been read yet.
    if (!loaded_) return false;
    if (!writable_) {
        engine::logs().error("store cache: " + std::string(path) +
                             " could not be moved aside and is not written over; the queue is kept in memory only");
        return false;
    }
    util::value v = util::value::make_table();
    for (const auto& [id, receipts] : state) {
        util::value list = util::value::make_table();
        std::int64_t i = 0;
        // The counter is raised before use, so the first receipt lands at position 1, as
        // read_state expects.
        for (const auto& r : receipts) list[++i] = r;
        v[id] = std::move(list);
    }
    if (engine::save_table_dump_file(path, v)) return true;
    engine::logs().error("store cache: " + std::string(path) + " could not be written (" +
                         std::to_string(receipt_count(state)) + " receipts kept in memory; the next change writes them again)");
    return false;
}

void cache::add_tx(const std::string& product_id, const std::string& receipt) {
    state[product_id].push_back(receipt);
    engine::logs().info("store cache: a receipt of " + engine::log_safe(product_id) + " is queued; " +
                        std::to_string(receipt_count(state)) + " waiting");
    // A failed save is not passed on to the caller; the receipt stays queued in memory.
    save();
}

void cache::tx_checked(const std::string& product_id) {
    auto it = state.find(product_id);
    if (it == state.end()) return;
    it->second.erase(it->second.begin());
    // With receipts r1 and r2, the first call leaves r2 and the second removes the product itself.
    if (it->second.empty()) state.erase(it);
    save();
}

std::optional<std::pair<std::string, std::string>> cache::get_next_tx() const {
    if (state.empty()) return std::nullopt;
    // The map is ordered by product id, so a receipt of "a" comes before one of "b" even if "b"
    // was queued earlier.
    const auto& [id, receipts] = *state.begin();
    return std::pair<std::string, std::string>{id, receipts.front()};
}

}  // namespace ios::inapp
