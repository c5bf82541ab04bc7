/*
 * Keeps, across runs, which item each equipment slot shows as in delivery, along with two opaque
 * tables and the session's unlock lists. All functions work on one state in the process record,
 * which load_state reads from the file on first use and flush_state writes back whole. For the
 * widgets, reset_delivered clears items that have arrived and update_slots hands waiting items to
 * free slots. The session functions change memory only; their changes reach the file with the next
 * flush_state.
 */
#include "game/scripts/velmora2/equipment_view_state.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/stored_file.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lib/stored_state.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/items.hpp"

namespace velmora2::equipment_view_state {

namespace {

// An empty optional means the file has not been read yet, which differs from a state that was read
// and holds nothing.
struct state_record {
    std::optional<state> held;
};

state_record& record() { return process_record<state_record>(); }

bool valid_slot(std::int64_t id) { return id >= first_slot && id <= last_slot; }

// Accepts reals that are whole, so 3.0 reads as 3, while 3.5, NaN and anything outside the range
// of int give nothing.
std::optional<int> whole_int(const util::value& v) {
    double d;
    if (v.is_integer()) {
        if (v.as_integer() < INT_MIN || v.as_integer() > INT_MAX) return std::nullopt;
        return static_cast<int>(v.as_integer());
    }
    if (!v.is_real()) return std::nullopt;
    d = v.as_real();
    // The range is tested before the cast, because converting a double that does not fit into int
    // is undefined.
    if (!std::isfinite(d) || std::floor(d) != d || d < INT_MIN || d > INT_MAX) return std::nullopt;
    return static_cast<int>(d);
}

// A list of whole numbers, each passing `ok`; an absent list reads as empty.
bool read_list(const util::value& v, std::vector<int>& out, bool (*ok)(std::int64_t)) {
    if (v.is_nil()) return true;
    if (!v.is_table() || !v.as_table().is_sequence()) return false;
    // Table sequences count from 1, not 0.
    for (std::size_t i = 1; i <= v.as_table().size(); ++i) {
        auto n = whole_int(v.get(static_cast<std::int64_t>(i)));
        if (!n || !ok(*n)) return false;
        out.push_back(*n);
    }
    return true;
}

// All or nothing: an absent part keeps its default, but one wrong entry rejects the whole state,
// with the reason left in `error`.
std::optional<state> read_state(const util::value& v, std::string& error) {
    if (!v.is_table()) {
        error = "it does not hold a table";
        return std::nullopt;
    }
    state s;
    const auto& delivering = v.get("delivering");
    if (!delivering.is_nil()) {
        if (!delivering.is_table()) {
            error = "\"delivering\" is not a table";
            return std::nullopt;
        }
        for (const auto& [k, item] : delivering.as_table()) {
            auto id = whole_int(item);
            // The key's type is tested first, so k.integer() is read only from an integer key. The
            // item id may be any whole number, negative ones included.
            if (!k.is_integer() || !valid_slot(k.integer()) || !id) {
                error = "\"delivering\" holds an entry that is not a slot id 1 to 8 with a whole item id";
                return std::nullopt;
            }
            s.delivering[static_cast<int>(k.integer())] = *id;
        }
    }
    // Only checked for being tables; their contents are kept and written back unread.
    for (const char* name : {"slots", "stats"}) {
        const auto& t = v.get(name);
        if (t.is_nil()) continue;
        if (!t.is_table()) {
            error = std::string("\"") + name + "\" is not a table";
            return std::nullopt;
        }
        (std::string_view(name) == "slots" ? s.slots : s.stats) = t;
    }
    const auto& session = v.get("session");
    if (!session.is_nil()) {
        if (!session.is_table()) {
            error = "\"session\" is not a table";
            return std::nullopt;
        }
        if (!read_list(session.get("slots"), s.session.slots, valid_slot)) {
            error = "the session's \"slots\" is not a list of slot ids 1 to 8";
            return std::nullopt;
        }
        if (!read_list(session.get("skills"), s.session.skills, [](std::int64_t) { return true; })) {
            error = "the session's \"skills\" is not a list of whole numbers";
            return std::nullopt;
        }
    }
    return s;
}

state read_file() {
    constexpr engine::stored_file file{file_path, max_file_bytes, "equipment view state"};
    constexpr std::string_view then = "starting fresh";
    state out{};
    // `out` is assigned only after a complete read, so a rejected file leaves the default state.
    load_stored_state(file, then, [&out](const util::value& v, std::string& why) {
        auto read = read_state(v, why);
        if (read) out = std::move(*read);
        return read.has_value();
    });
    return out;
}

util::value list_value(const std::vector<int>& list) {
    util::value v = util::value::make_table();
    for (int n : list) v.as_table().push_back(n);
    return v;
}

// Writes the layout read_state expects, so the two must change together. Parts that were never set
// are written as empty tables.
util::value state_value(const state& s) {
    util::value v = util::value::make_table();
    util::value delivering = util::value::make_table();
    for (const auto& [slot, item] : s.delivering) delivering.as_table().set(slot, item);
    v.as_table().set("delivering", std::move(delivering));
    v.as_table().set("slots", s.slots.is_table() ? s.slots : util::value::make_table());
    v.as_table().set("stats", s.stats.is_table() ? s.stats : util::value::make_table());
    util::value session = util::value::make_table();
    session.as_table().set("slots", list_value(s.session.slots));
    session.as_table().set("skills", list_value(s.session.skills));
    v.as_table().set("session", std::move(session));
    return v;
}

// Guards the file as well as the record: a stored slot 9 would make read_state reject everything
// at the next start.
bool recordable(int slot_id, std::string_view operation) {
    if (valid_slot(slot_id)) return true;
    engine::logs().error("equipment view state: " + std::string(operation) + " for the slot " + std::to_string(slot_id) +
                         ", which is not a slot id 1 to 8; nothing recorded");
    return false;
}

// Goes negative once the delivery time has passed.
double time_left(const player& p, int item_id) { return p.getItemDeliveryTime(item_id) - server_time(); }

}  // namespace

// The player is not looked at: there is one state per process. The returned reference is to the
// shared state itself, so callers change it in place.
state& load_state(const player*) {
    auto& r = record();
    if (!r.held) r.held = read_file();
    return *r.held;
}

void flush_state() {
    auto& r = record();
    // Without a loaded state there is nothing to save, and the existing file is left untouched.
    if (!r.held) return;
    if (!engine::save_table_dump_file(file_path, state_value(*r.held)))
        engine::logs().error("equipment view state: " + std::string(file_path) + " could not be written; the old file stays");
}

bool loaded() { return record().held.has_value(); }

namespace session {

namespace {
// Counts from 1, with 0 for absent: in the list 4, 7 the value 7 gives 2 and 9 gives 0. Of
// duplicates the first counts.
int position(const std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1;
}
}  // namespace

int slot(int slot_id) { return position(load_state().session.slots, slot_id); }
int skill(int value) { return position(load_state().session.skills, value); }

void clear(std::string_view list) {
    auto& s = load_state().session;
    if (list == "slots")
        s.slots.clear();
    else if (list == "skills")
        s.skills.clear();
    else
        engine::logs().error("equipment view state: no session list \"" + std::string(list) + "\" to clear");
}

// Adds only slots whose unlock level equals this one, not those of lower levels. A repeated call
// appends the ids again.
void unlock_slots_for_level(int level_id) {
    auto& s = load_state().session;
    for (int id = first_slot; id <= last_slot; ++id) {
        auto slot = SlotsDatabase().get(id);
        if (slot && slot->getUnlockLevel() == level_id) s.slots.push_back(id);
    }
}

void unlock_skill_level(int value) { load_state().session.skills.push_back(value); }

}  // namespace session

int get_item_id(const player& p, int slot_id) {
    const auto& d = load_state(&p).delivering;
    auto it = d.find(slot_id);
    return it == d.end() ? no_item : it->second;
}

void set_item_id(const player& p, int slot_id, int item_id) {
    auto& s = load_state(&p);
    if (!recordable(slot_id, "set_item_id")) return;
    s.delivering[slot_id] = item_id;
    flush_state();
}

void set_best_item_id(const player& p, int slot_id, int item_id) {
    auto& s = load_state(&p);
    if (!recordable(slot_id, "set_best_item_id")) return;
    auto it = s.delivering.find(slot_id);
    // The new item wins when the slot has no entry, holds a negative id, or would receive the new
    // item sooner: 120 left replaces 300 left, while equal times keep the old item.
    if (it == s.delivering.end() || it->second < 0 || time_left(p, item_id) < time_left(p, it->second)) {
        s.delivering[slot_id] = item_id;
        flush_state();
    }
}

// An arrived item leaves the record and is reported to the player as delivered. A slot with a null
// widget is still processed; only the display step is skipped.
void reset_delivered(player& p, const slot_widgets& widgets) {
    auto& s = load_state(&p);
    for (const auto& [slot_id, widget] : widgets) {
        int item = get_item_id(p, slot_id);
        if (item >= 0 && server_time() >= p.getItemDeliveryTime(item)) {
            s.delivering.erase(slot_id);
            p.setItemDelivered(item);
            item = no_item;
        }
        // Also reached when nothing arrived, so each widget ends up matching the record, with
        // no_item for an empty slot.
        if (widget) widget->setDeliveringItem(item);
    }
    flush_state();
}

// Works in passes: note what the widgets already show, collect the waiting items, give them to
// free slots, then update the widgets. Items already on show keep their slots.
void update_slots(const player& p, const slot_widgets& widgets) {
    auto& s = load_state(&p);
    // Consulted in both the collecting and the assigning pass, so that one item is not given to a
    // second slot.
    std::map<int, int> assigned;  // item id -> the slot that shows it
    for (const auto& [slot_id, widget] : widgets) {
        if (!widget) continue;
        int shown = widget->getDeliveringItemID();
        if (shown >= 0) assigned[shown] = slot_id;
    }

    struct candidate {
        int item_id;
        int slot_type;
        double left;
    };
    std::vector<candidate> candidates;
    double now = server_time();
    auto pending = p.getPendingItems();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        int id = pending.at(i);
        if (assigned.count(id)) continue;
        double when = p.getItemDeliveryTime(id);
        if (now > when) continue;
        auto item = ItemsDatabase().getItem(id);
        if (!item) {
            engine::logs().error("equipment view state: the item " + std::to_string(id) +
                                 " in delivery is not in the items database; no slot shows it");
            continue;
        }
        candidates.push_back({id, item->getSlotType(), when - now});
    }
    // Soonest delivery first; the stable sort keeps the pending order among equal times.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const candidate& a, const candidate& b) { return a.left < b.left; });

    for (const auto& [slot_id, widget] : widgets) {
        if (!widget || widget->getDeliveringItemID() >= 0) continue;
        auto slot = SlotsDatabase().get(slot_id);
        if (!slot || !recordable(slot_id, "update_slots")) continue;
        for (const auto& c : candidates) {
            // The first match is the soonest of the slot's type. With items 12 (40 left) and 15
            // (90 left) of one type and two free slots of that type, the slot visited first gets
            // 12 and the next gets 15.
            if (c.slot_type != slot->getType() || assigned.count(c.item_id)) continue;
            s.delivering[slot_id] = c.item_id;
            assigned[c.item_id] = slot_id;
            break;
        }
    }

    for (const auto& [slot_id, widget] : widgets) {
        if (!widget) continue;
        int item = get_item_id(p, slot_id);
        auto it = assigned.find(item);
        // A recorded item is shown only if this call found or placed it in this very slot, so an
        // older entry left in the record does not reach the widget.
        if (it != assigned.end() && it->second == slot_id) widget->setDeliveringItem(item);
    }
    flush_state();
}

void mark_item_boosted(const player& p, int item_id) {
    auto& s = load_state(&p);
    for (auto it = s.delivering.begin(); it != s.delivering.end(); ++it) {
        if (it->second != item_id) continue;
        // Erasing invalidates the iterator, so the loop must end here. The file is written only
        // when an entry was removed.
        s.delivering.erase(it);
        flush_state();
        return;
    }
}

}  // namespace velmora2::equipment_view_state
