/*
 * Parses the equipment data file into slots, stats, effects and items, and answers lookups on
 * them. The parser builds a separate equipment_data and checks references as it goes, so slots and
 * stats are read before the effects and items that refer to them. The loader empties the shared
 * object first and moves the parsed one in only when there was no error, so a failed load leaves
 * it empty. The database accessors hand out const references to parts of that one shared object.
 */
#include "native/db/items.hpp"

#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

namespace {

native::equipment_data& equipment() { return engine::service<native::equipment_data>(); }

// The bound of 9.0e15 lies just under 2^53 (about 9.007e15), below which a double holds every
// whole number exactly, so the cast in whole_of loses nothing. 12.0 passes, 12.5 does not.
bool whole(const util::value& v) {
    return v.is_integer() || (v.is_real() && std::isfinite(v.as_real()) && std::floor(v.as_real()) == v.as_real() &&
                              std::fabs(v.as_real()) < 9.0e15);
}

// Call it only on a value that whole() has accepted; a fraction would be cut off and a huge real
// would overflow the cast.
std::int64_t whole_of(const util::value& v) {
    return v.is_integer() ? v.as_integer() : static_cast<std::int64_t>(v.as_real());
}

// One billion either way fits a 32-bit int, so the parser may cast fields that passed this check
// to int without a range test of its own.
bool small_whole(const util::value& v) {
    return whole(v) && whole_of(v) >= -1'000'000'000 && whole_of(v) <= 1'000'000'000;
}

bool is_list(const util::value& v) { return v.is_table() && v.as_table().is_sequence(); }

// List entries are keyed from 1, hence the parser's loops run from 1 up to and including the size.
const util::value& at(const util::value& list, std::size_t i) { return list.get(static_cast<std::int64_t>(i)); }

// The whole fields of an entry, or an error naming the first that is not one.
bool whole_fields(const util::value& e, std::initializer_list<const char*> fields, const std::string& where,
                  std::string& error) {
    if (!e.is_table()) {
        error = where + " is not an object";
        return false;
    }
    // Stops at the first bad field and sets `error` itself, so callers return an empty result
    // directly instead of going through their own fail helper.
    for (const char* f : fields) {
        if (!small_whole(e.get(f))) {
            error = where + ": \"" + f + "\" is not a whole number";
            return false;
        }
    }
    return true;
}

}  // namespace

SlotPtr SlotsDatabaseImpl::get(int id) const {
    // The id is tested against 1 before the cast, since a negative one would turn into a huge
    // unsigned number. Id 3 reads slots_[2], which relies on the parser accepting only ids that
    // count up from 1.
    if (id < 1 || static_cast<std::size_t>(id) > slots_.size()) return nullptr;
    return SlotPtr(slots_[static_cast<std::size_t>(id) - 1]);
}

// When several slots share a type, the one with the lowest id is returned, as slots_ is in id
// order.
SlotPtr SlotsDatabaseImpl::find_by_type(int type) const {
    for (const auto& s : slots_)
        if (s->type == type) return SlotPtr(s);
    return nullptr;
}

EffectLevelPtr Effect::getLevel(int level) const {
    auto it = levels.find(level);
    return it == levels.end() ? EffectLevelPtr() : EffectLevelPtr(it->second);
}

EffectPtr EffectsDatabaseImpl::get(int stat_id) const {
    auto it = effects_.find(stat_id);
    return it == effects_.end() ? EffectPtr() : EffectPtr(it->second);
}

// Unlike the lookups by id, which answer an empty pointer, a bad index throws here. Indexes count
// from 0: with two effects, 0 and 1 are valid and 2 throws.
ItemEffectPtr Item::getEffect(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= effects.size())
        throw std::logic_error("Item::getEffect: index " + std::to_string(index) + " past the " +
                               std::to_string(effects.size()) + " effects");
    return ItemEffectPtr(effects[static_cast<std::size_t>(index)]);
}

// Both bounds are inclusive, and the ids come in the order of the data file because order_ is
// walked rather than by_id_. A minimum above the maximum gives an empty list.
native_list<int> ItemsDatabaseImpl::select(int min_level, int max_level) const {
    std::vector<int> ids;
    for (const auto& i : order_)
        if (i->level_required >= min_level && i->level_required <= max_level) ids.push_back(i->id);
    return native_list<int>(std::move(ids));
}

native_list<int> ItemsDatabaseImpl::select(int slot_type, int min_level, int max_level) const {
    std::vector<int> ids;
    for (const auto& i : order_)
        if (i->slot_type == slot_type && i->level_required >= min_level && i->level_required <= max_level)
            ids.push_back(i->id);
    return native_list<int>(std::move(ids));
}

const ItemsDeliveryTimeDatabaseImpl& ItemsDeliveryTimeDatabase() {
    static const ItemsDeliveryTimeDatabaseImpl rule;  // a constant rule, no state
    return rule;
}

ItemPtr ItemsDatabaseImpl::getItem(int id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? ItemPtr() : ItemPtr(it->second);
}

const SlotsDatabaseImpl& SlotsDatabase() { return equipment().slots; }
const ItemsDatabaseImpl& ItemsDatabase() { return equipment().items; }
const EffectsDatabaseImpl& EffectsDatabase() { return equipment().effects; }

namespace native {

// On failure `error` is set and the result is empty, whatever had been read by then. Success
// leaves `error` as it was, so pass in an empty string to be able to tell the two apart.
equipment_data parse_equipment(const util::value& v, std::string& error) {
    equipment_data out;
    auto fail = [&](std::string what) {
        error = std::move(what);
        return equipment_data{};
    };
    for (const char* list : {"slots", "stats", "effects", "items"})
        if (!is_list(v.get(list))) return fail(std::string("\"") + list + "\" is not a list");

    const auto& slots = v.get("slots");
    for (std::size_t i = 1; i <= slots.as_table().size(); ++i) {
        const auto& e = at(slots, i);
        std::string where = "slot entry " + std::to_string(i);
        if (!whole_fields(e, {"id", "type", "unlock_level"}, where, error)) return {};
        auto s = std::make_shared<Slot>();
        s->id = static_cast<int>(whole_of(e.get("id")));
        s->type = static_cast<int>(whole_of(e.get("type")));
        s->unlock_level = static_cast<int>(whole_of(e.get("unlock_level")));
        // The position in the list must equal the id: the third entry has to carry id 3.
        // SlotsDatabaseImpl::get depends on this to index the vector directly.
        if (s->id != static_cast<int>(i)) return fail(where + " has the id " + std::to_string(s->id) + "; slot ids count from 1");
        out.slots.slots_.push_back(std::move(s));
    }

    const auto& stats = v.get("stats");
    for (std::size_t i = 1; i <= stats.as_table().size(); ++i) {
        const auto& e = at(stats, i);
        std::string where = "stat entry " + std::to_string(i);
        if (!whole_fields(e, {"id", "type", "key"}, where, error)) return {};
        auto s = std::make_shared<Stat>();
        s->id = static_cast<int>(whole_of(e.get("id")));
        auto type = whole_of(e.get("type"));
        // The range is checked on the wide integer before the cast, so that only numbers between
        // the first and last enumerators named here become a StatType.
        if (type < StatTypeStorage || type > StatTypeSafetyBonus) return fail(where + " has an unknown stat type");
        s->type = static_cast<StatType>(type);
        s->key = static_cast<int>(whole_of(e.get("key")));
        if (out.stats.stats_.count(s->id)) return fail(where + " repeats the stat id " + std::to_string(s->id));
        out.stats.stats_[s->id] = std::move(s);
    }

    const auto& effects = v.get("effects");
    for (std::size_t i = 1; i <= effects.as_table().size(); ++i) {
        const auto& e = at(effects, i);
        std::string where = "effect entry " + std::to_string(i);
        if (!whole_fields(e, {"stat_id"}, where, error)) return {};
        if (!is_list(e.get("levels"))) return fail(where + ": \"levels\" is not a list");
        auto effect = std::make_shared<Effect>();
        effect->stat_id = static_cast<int>(whole_of(e.get("stat_id")));
        if (!out.stats.stats_.count(effect->stat_id)) return fail(where + " is of the unknown stat " + std::to_string(effect->stat_id));
        const auto& levels = e.get("levels");
        for (std::size_t li = 1; li <= levels.as_table().size(); ++li) {
            const auto& l = at(levels, li);
            std::string lwhere = where + " level " + std::to_string(li);
            if (!whole_fields(l, {"level"}, lwhere, error)) return {};
            if (!l.get("value").is_number() || !std::isfinite(l.get("value").as_number()))
                return fail(lwhere + ": \"value\" is not a number");
            auto level = std::make_shared<EffectLevel>();
            level->level = static_cast<int>(whole_of(l.get("level")));
            level->value = l.get("value").as_number();
            // Levels are keyed by their own number, not by position, so they may come in any order
            // or with gaps. A repeated level replaces the earlier one. The key is read before the
            // assignment empties `level`, as std::move by itself is only a cast.
            effect->levels[level->level] = std::move(level);
        }
        // A second effect entry for the same stat replaces the first one whole; their levels are
        // not merged.
        out.effects.effects_[effect->stat_id] = std::move(effect);
    }

    const auto& items = v.get("items");
    for (std::size_t i = 1; i <= items.as_table().size(); ++i) {
        const auto& e = at(items, i);
        std::string where = "item entry " + std::to_string(i);
        if (!whole_fields(e, {"id", "slot_type", "level_required", "price", "sell_price", "name_key"}, where, error))
            return {};
        if (!is_list(e.get("effects"))) return fail(where + ": \"effects\" is not a list");
        auto item = std::make_shared<Item>();
        item->id = static_cast<int>(whole_of(e.get("id")));
        item->slot_type = static_cast<int>(whole_of(e.get("slot_type")));
        item->level_required = static_cast<int>(whole_of(e.get("level_required")));
        item->price = whole_of(e.get("price"));
        item->sell_price = whole_of(e.get("sell_price"));
        item->name_key = whole_of(e.get("name_key"));
        // An absent flag keeps the default that Item gives it; only a present value of another
        // kind is an error.
        if (const auto& a = e.get("available"); !a.is_nil()) {
            if (!a.is_bool()) return fail(where + ": \"available\" is not a boolean");
            item->available = a.as_bool();
        }
        if (out.items.by_id_.count(item->id)) return fail(where + " repeats the item id " + std::to_string(item->id));
        // Needs the finished slot list, so the slots loop must stay ahead of this one.
        if (!out.slots.find_by_type(item->slot_type))
            return fail(where + " is of the slot type " + std::to_string(item->slot_type) + ", which no slot takes");
        const auto& item_effects = e.get("effects");
        for (std::size_t ei = 1; ei <= item_effects.as_table().size(); ++ei) {
            const auto& x = at(item_effects, ei);
            std::string ewhere = where + " effect " + std::to_string(ei);
            if (!whole_fields(x, {"stat_id", "level"}, ewhere, error)) return {};
            auto effect = std::make_shared<ItemEffect>();
            effect->stat_id = static_cast<int>(whole_of(x.get("stat_id")));
            effect->level = static_cast<int>(whole_of(x.get("level")));
            if (!out.stats.stats_.count(effect->stat_id))
                return fail(ewhere + " is of the unknown stat " + std::to_string(effect->stat_id));
            item->effects.push_back(std::move(effect));
        }
        // The pointer is copied here and moved on the next line, so both containers share one
        // Item. Swapping the two lines would leave `item` empty when its id is read.
        out.items.by_id_[item->id] = item;
        out.items.order_.push_back(std::move(item));
    }
    return out;
}

std::optional<std::string> load_equipment_databases(const std::filesystem::path& data_dir) {
    auto& db = equipment();
    // Emptied before the file is read, so that either early return below leaves no equipment from
    // a previous load.
    db = equipment_data{};
    set_default_stats({});
    auto file = data_dir / "items.json";
    auto d = read_data_file(file);
    if (!d.ok()) return d.error;
    std::string error;
    auto parsed = parse_equipment(d.value, error);
    if (!error.empty()) return "native data file " + file.string() + ": " + error;
    // Must come before the move on the next line, which takes the contents out of `parsed`.
    set_default_stats(parsed.stats);
    db = std::move(parsed);
    return std::nullopt;
}

}  // namespace native
}  // namespace velmora2
