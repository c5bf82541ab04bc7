#pragma once
// `ios.inapp.cache`: the App Store purchases the platform store has reported and the game server
// has not yet confirmed, kept in "/home/billing/cache" so that none is lost when the app stops
// in between. The store's receipt driver (game/scripts/velmora2/billing.hpp) queues a receipt
// when the store reports a purchase, has the server verify the oldest and removes it once the
// server has answered; nothing else uses the queue.
//
// `state`: by product id (in the order of their ids), the receipts in arrival order, oldest
// first; a product with none left has no entry. The file holds `state` as a table dump
// { [product id] = { receipt, ... }, ... } and nothing else; it is data, read and never run.
//
// - `load()` (once, when the module loads): a file that reads back as such a table gives
//   `state` and the log line "Store cache is loaded. <n> items" (n receipts). No file, or one
//   that is empty or holds only blanks, gives an empty queue ("Loading empty store cache"). A
//   file that cannot be taken (not a table of lists of texts, garbled, torn, too large, or not
//   a file at all) is set aside by the file store, renamed, never rewritten or removed, with
//   one error line, and the queue starts empty; when it cannot even be moved aside, the queue
//   is kept in memory only and never written over it (game/scripts/lib/stored_state.hpp).
// - Every change writes the whole queue atomically (temporary file and rename). A failed write
//   is logged and changes nothing in memory; the next change writes it again.
// - Receipts never reach the log: its lines name product ids and counts only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/scripts/lib/bootstrap.hpp"

namespace ios::inapp {

class cache {
public:
    static constexpr std::string_view path = "/home/billing/cache";
    static constexpr std::uint64_t max_bytes = std::uint64_t(16) << 20;

    void load();
    // Writes `state` whole (see above); false when it could not be written.
    bool save();
    void add_tx(const std::string& product_id, const std::string& receipt);
    // Drops the oldest receipt of the product; a product without one changes and writes nothing.
    void tx_checked(const std::string& product_id);
    bool has_pending_tx() const { return !state.empty(); }
    // A product id and its oldest receipt, or none when the queue is empty.
    std::optional<std::pair<std::string, std::string>> get_next_tx() const;
    // Whether the file may be written (false while an unreadable file stays in its place).
    bool writable() const { return writable_; }

    std::map<std::string, std::vector<std::string>> state;

private:
    bool loaded_ = false;
    bool writable_ = true;
};

// The queue of the run, loaded by the module's step.
cache& queue();
extern const util::module_definition module;

}  // namespace ios::inapp
