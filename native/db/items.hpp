#pragma once
// The equipment databases of the native client core: equipment slots (`SlotsDatabase()`),
// items (`ItemsDatabase()`) and the effects that turn an item's effect level into a value
// (`EffectsDatabase()`), with the player's stats (what `player::getDefaultStats()` answers,
// native/core/stats.hpp). They come from one data file, native/data/items.json:
//
//     { "slots":   [ { "id", "type", "unlock_level" } ],                      ids 1, 2, 3...
//       "stats":   [ { "id", "type", "key" } ],            type: a StatType constant's number
//       "effects": [ { "stat_id", "levels": [ { "level", "value" } ] } ],    value: a fraction
//       "items":   [ { "id", "slot_type", "level_required", "price", "sell_price", "name_key",
//                      "effects": [ { "stat_id", "level" } ] } ] }
//
// `native::load_databases` loads it with the others. A malformed file (a field of the wrong
// kind, slot ids that do not count 1, 2, 3..., a repeated item or stat id, an item of a slot
// type no slot has, an effect of an unknown stat) is an error naming the file and the entry;
// the databases and the stats then stay empty, so reads answer nothing and never crash.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.hpp"
#include "native/core/enums.hpp"
#include "native/core/holder.hpp"
#include "native/core/stats.hpp"

namespace velmora2 {

// An equipment slot of the equipment screen (ids from 1): the kind of item it takes and the
// player level at which it unlocks.
class Slot {
public:
    int getId() const { return id; }
    int getType() const { return type; }
    int getUnlockLevel() const { return unlock_level; }

    int id = 0;
    int type = 0;
    int unlock_level = 0;
};
using SlotPtr = holder<const Slot>;

class SlotsDatabaseImpl {
public:
    // The slot of an id (from 1), or nothing.
    SlotPtr get(int id) const;
    // The first slot (by id) that takes items of a slot type, or nothing.
    SlotPtr find_by_type(int type) const;
    // The same (the delivery notice's way into the shop).
    SlotPtr getSlotByType(int type) const { return find_by_type(type); }
    std::size_t size() const { return slots_.size(); }

    std::vector<std::shared_ptr<const Slot>> slots_;  // index = id - 1
};

// One level of an effect: `getValue(1)` is the effect as a fraction (0.05 for 5%); other
// arguments scale it.
class EffectLevel {
public:
    double getValue(double scale) const { return value * scale; }

    int level = 0;
    double value = 0;
};
using EffectLevelPtr = holder<const EffectLevel>;

class Effect {
public:
    int getStatId() const { return stat_id; }
    // The record of an effect level, or nothing.
    EffectLevelPtr getLevel(int level) const;

    int stat_id = 0;
    std::map<int, std::shared_ptr<const EffectLevel>> levels;
};
using EffectPtr = holder<const Effect>;

class EffectsDatabaseImpl {
public:
    // The effect of a stat id, or nothing.
    EffectPtr get(int stat_id) const;

    std::map<int, std::shared_ptr<const Effect>> effects_;
};

// What an item does to one stat, at an effect level.
class ItemEffect {
public:
    int getStatId() const { return stat_id; }
    int getLevel() const { return level; }

    int stat_id = 0;
    int level = 0;
};
using ItemEffectPtr = holder<const ItemEffect>;

class Item {
public:
    int getId() const { return id; }
    int getSlotType() const { return slot_type; }
    int getLevelRequired() const { return level_required; }
    std::int64_t getPrice() const { return price; }
    std::int64_t getSellPrice() const { return sell_price; }
    std::int64_t getNameKey() const { return name_key; }
    // Whether the shop offers it (the optional field "available" of the data file, true when
    // absent).
    bool isAvailable() const { return available; }
    int getEffectsCount() const { return static_cast<int>(effects.size()); }
    // The effect at an index from 0; an index past the end is a programmer error.
    ItemEffectPtr getEffect(int index) const;

    int id = 0;
    int slot_type = 0;
    int level_required = 0;
    std::int64_t price = 0;
    std::int64_t sell_price = 0;
    std::int64_t name_key = 0;
    bool available = true;
    std::vector<std::shared_ptr<const ItemEffect>> effects;
};
using ItemPtr = holder<const Item>;

class ItemsDatabaseImpl {
public:
    // The ids of every item whose required level lies in [min_level, max_level], in the data
    // file's order.
    native_list<int> select(int min_level, int max_level) const;
    // The same, of one slot type only (the shop's items on sale).
    native_list<int> select(int slot_type, int min_level, int max_level) const;
    // The item of an id, or nothing.
    ItemPtr getItem(int id) const;
    std::size_t size() const { return order_.size(); }

    std::vector<std::shared_ptr<const Item>> order_;
    std::map<int, std::shared_ptr<const Item>> by_id_;
};

// How long an item of a required level takes to arrive after its purchase, in seconds: the
// rule the simulated server charges too (ten minutes, and five more per required level).
class ItemsDeliveryTimeDatabaseImpl {
public:
    double get(int level_required) const { return 600.0 + 300.0 * (level_required < 0 ? 0 : level_required); }
};
const ItemsDeliveryTimeDatabaseImpl& ItemsDeliveryTimeDatabase();

// The player's stats with equipment (`player::getStats`): the four level stats are the sums of
// the effect levels of the equipped items on the stats of that type; the per-commodity ones
// are the sums of their effect values (fractions: 0.05 for 5%) on the stats of that type whose
// key is the commodity id.
class PlayerStats {
public:
    int getDeliveryTimeLevel() const { return delivery_time; }
    int getHeatDropLevel() const { return heat_drop; }
    int getStorageLevel() const { return storage; }
    int getHeatScaleLevel() const { return heat_scale; }
    double getLabSales(int commodity_id) const { return value_of(lab_sales, commodity_id); }
    double getSafetyBonus(int commodity_id) const { return value_of(safety_bonus, commodity_id); }
    // What a dealer the game runs charges the player for goods listed at `price`: the listed
    // price less the equipment's lab discount on the commodity (a discount is taken as 0 to
    // 100 per cent). Real players' prices are paid as listed and never come through here.
    double labSellPrice(double price, int commodity_id) const {
        double off = getLabSales(commodity_id);
        off = off < 0 ? 0 : (off > 1 ? 1 : off);
        return price * (1 - off);
    }

    int delivery_time = 0, heat_drop = 0, storage = 0, heat_scale = 0;
    std::map<int, double> lab_sales, safety_bonus;  // commodity id -> fraction

private:
    static double value_of(const std::map<int, double>& m, int key) {
        auto it = m.find(key);
        return it == m.end() ? 0.0 : it->second;
    }
};

const SlotsDatabaseImpl& SlotsDatabase();
const ItemsDatabaseImpl& ItemsDatabase();
const EffectsDatabaseImpl& EffectsDatabase();

namespace native {

// The equipment databases and the stats of an items file's value; `error` names what is
// wrong, and everything is then empty.
struct equipment_data {
    SlotsDatabaseImpl slots;
    ItemsDatabaseImpl items;
    Stats stats;
    EffectsDatabaseImpl effects;
};
equipment_data parse_equipment(const util::value& v, std::string& error);

// Loads items.json of `data_dir` into the databases and the player's default stats (empty on
// an error, which is answered, not logged: `load_databases` reports it with the others).
std::optional<std::string> load_equipment_databases(const std::filesystem::path& data_dir);

}  // namespace native
}  // namespace velmora2
