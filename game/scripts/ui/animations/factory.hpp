#pragma once
// ui::animations::factory: a screen's runner of keyed animation records. The screen binds
// records under names ("blink", "progress", "discount_row_3") and calls `update` every frame.
//
// Per key the runner keeps an idle counter: 0 while the key's record is active, 1 from the
// update in which the record made its last step, then one more at every update. An ended record
// stays bound for two more updates; its `stop` runs in the second, and a record bound from that
// `stop` steps for the first time in that same update, which is how chains are built.
//
// One update, with elapsed seconds dt:
//   1. Idle pass over the keys that had a counter when it began: a counter above 1 cancels the
//      key (runs the record's `stop`); a counter above 0 then counts on, unless that `stop`
//      bound a new record under the same key, which is then active.
//   2. Active pass over the records bound with counter 0 when it began: a record still waiting
//      for its delay counts the delay down by dt (unless the update is forced) and does nothing
//      else; any other is stepped at its progress clamped to 0..1 and then either starts its
//      next pass (value 0, from and to swapped when oscillating), ends (counter 1), or adds
//      dt / duration to its progress. Time overshooting a delay or a pass is not carried over.
// Records bound during the active pass, from a `step` routine, first step at the next update.
// A pass whose duration is not a positive number jumps to its end at its first step, so that
// no progress is ever computed from 0 / 0.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/scripts/ui/animations/record.hpp"

namespace ui::animations {

class factory {
public:
    factory() = default;

    // Binds the record under the key and makes it active; a record bound there before is
    // replaced without its `stop`.
    void bind(std::string_view key, record_ptr r);
    // Unbinds the key's record, sets its counter to 0 and runs the record's `stop`. A key with
    // no record is left alone.
    void cancel(std::string_view key);
    // Unbinds every record without running any `stop`; the counters stay as they are.
    void reset();
    void update(double dt, bool force = false);

    // The record bound under the key, or null.
    record_ptr animation(std::string_view key) const;
    // The key's idle counter; none for a key that was never bound.
    std::optional<int> idle(std::string_view key) const;
    // Number of records bound.
    std::size_t size() const;

private:
    struct slot {
        std::string key;
        int idle = 0;
        record_ptr bound;
    };

    std::size_t slot_for(std::string_view key);
    void cancel_slot(std::size_t index);
    void step(std::size_t index, const record_ptr& r, double dt, bool force);

    // In the order keys were first bound; a key keeps its slot (and counter) for good.
    std::vector<slot> slots_;
    std::map<std::string, std::size_t, std::less<>> index_;
    // The active pass's records, kept to reuse its storage from frame to frame.
    std::vector<std::pair<std::size_t, record_ptr>> pass_;
};

}  // namespace ui::animations
