#pragma once
// `velmora2.equipment_view_state`: two small pieces of state of the equipment screens.
//
// - `delivering`: per equipment slot (ids 1 to 8), the item in delivery that the slot's widget
//   shows with its delivery bar, so that the slot keeps showing the same delivery between the
//   equipment screen and the shop and forgets it once the item has arrived. The item id -1
//   (any negative id, on the widgets' side) stands for none.
// - `session`: the slots (`slots`) and the values of ITEM crew levels (`skills`, commodity
//   ids) unlocked since the equipment screen was last built, in the order added, so that the
//   screen plays their unlock highlights once and then clears them.
//
// Lifetime: loaded at its first use in the process and then held in memory; the full reset
// keeps it. Every operation loads it first when none is held.
//
// The file "/public/ui/equipment_view_state.lua" is a table dump of the whole state, read as
// data and never run:
//
//     return { ["delivering"] = { [3] = 12 }, ["slots"] = {}, ["stats"] = {},
//              ["session"] = { ["slots"] = { 4 }, ["skills"] = {} } }
//
// It is written whole and atomically by `flush_state`: after `reset_delivered` and
// `update_slots` (always), `set_item_id` (always), and `set_best_item_id` and
// `mark_item_boosted` (only when they change an entry). Changes of the session lists reach
// the file with the next write. At load it is checked: a table; `delivering` slot ids 1 to 8
// holding whole item ids; `slots` and `stats` tables; `session` lists of slot ids 1 to 8 and
// of whole values (absent parts read as empty). No file, or an empty one, is a fresh state; a
// file that fails the check (or does not parse, or is larger than `max_file_bytes`, or is a
// folder, a link or a FIFO) is moved aside by the file store (renamed to
// "/public/ui/equipment_view_state.lua.bad", a later one to ".bad.1", …), logged as an error,
// and the state starts fresh.
// A slot id outside 1 to 8 given to an operation that records is logged and changes nothing,
// so that the file always reads back.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace velmora2 {
class player;
}

namespace velmora2::equipment_view_state {

inline constexpr std::string_view file_path = "/public/ui/equipment_view_state.lua";
inline constexpr std::string_view bad_file_path = "/public/ui/equipment_view_state.lua.bad";  // the first one
inline constexpr std::uint64_t max_file_bytes = std::uint64_t(4) << 20;
inline constexpr int no_item = -1;
inline constexpr int first_slot = 1;
inline constexpr int last_slot = 8;

// What the view state needs of an equipment slot widget: the item in delivery it shows
// (negative for none) and the order to show another (-1 for none).
class delivering_slot_widget {
public:
    virtual ~delivering_slot_widget() = default;
    virtual int getDeliveringItemID() const = 0;
    virtual void setDeliveringItem(int item_id) = 0;
};

// Slot id -> the slot's widget; `reset_delivered` also takes null (no widget to tell).
using slot_widgets = std::map<int, delivering_slot_widget*>;

struct session_lists {
    std::vector<int> slots;
    std::vector<int> skills;
    friend bool operator==(const session_lists&, const session_lists&) = default;
};

struct state {
    std::map<int, int> delivering;  // slot id -> item id
    util::value slots = util::value::make_table();
    util::value stats = util::value::make_table();
    session_lists session;
    friend bool operator==(const state&, const state&) = default;
};

// The state, read from the file (or fresh) when none is held. The player is not used.
state& load_state(const player* p = nullptr);
// Writes the held state whole; nothing when none is held.
void flush_state();
// Whether a state is held (for tests: a restart drops it).
bool loaded();

namespace session {
// Position (from 1) of a slot id in the `slots` list, or 0.
int slot(int slot_id);
// Position (from 1) of a value in the `skills` list, or 0.
int skill(int value);
// Empties the list "slots" or "skills" (not written); another name is logged.
void clear(std::string_view list);
// Appends, in slot id order, every slot whose unlock level equals `level_id` (not written).
void unlock_slots_for_level(int level_id);
// Appends the value of a delivered ITEM crew level (not written).
void unlock_skill_level(int value);
}  // namespace session

// The slot's item in delivery, or -1.
int get_item_id(const player& p, int slot_id);
// Records the item for the slot and writes the file.
void set_item_id(const player& p, int slot_id, int item_id);
// Records the item unless the slot has an item that arrives no later (writes only a change).
void set_best_item_id(const player& p, int slot_id, int item_id);
// Forgets the listed slots' items that have arrived (server time at or past their delivery
// time), marks them delivered in the player and tells the widgets; writes the file.
void reset_delivered(player& p, const slot_widgets& widgets);
// Gives each widget that shows no delivery the soonest item in delivery of its slot's type
// that no other widget shows; writes the file.
void update_slots(const player& p, const slot_widgets& widgets);
// Forgets the slot entry that shows the item (writes only when one did).
void mark_item_boosted(const player& p, int item_id);

}  // namespace velmora2::equipment_view_state
