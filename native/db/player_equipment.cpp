// The player's equipment, read through the items database.

#include <algorithm>

#include "engine/core/log.hpp"
#include "native/core/player.hpp"
#include "native/db/items.hpp"

namespace velmora2 {

// Two lookups: slot to item id in the player's state, then id to record. An empty slot gives an
// empty pointer, and so does an equipped id the items database does not know.
ItemPtr player::getEquipedItem(int slot_id) const {
    auto it = state_.equipped_items.find(slot_id);
    return it == state_.equipped_items.end() ? ItemPtr() : ItemsDatabase().getItem(it->second);
}

bool player::isItemEquiped(int item_id) const {
    return std::any_of(state_.equipped_items.begin(), state_.equipped_items.end(),
                       [&](const auto& e) { return e.second == item_id; });
}

// An item still on its way counts here just like an owned one. equipItem uses this as its
// ownership test, so both kinds pass it.
ItemPtr player::findInBackback(int item_id) const {
    bool delivering = std::any_of(state_.item_deliveries.begin(), state_.item_deliveries.end(),
                                  [&](const auto& d) { return d.item_id == item_id; });
    return ownsItem(item_id) || delivering ? ItemsDatabase().getItem(item_id) : ItemPtr();
}

ItemPtr player::getBackpackItem(int index) const {
    if (index < 0 || index >= getBackpackItemsCount()) return ItemPtr();
    return ItemsDatabase().getItem(state_.owned_items[static_cast<std::size_t>(index)]);
}

// The full length of the delivery, not the time left, worked out from the required level: level 4
// gives 600 + 300 * 4 = 1800 seconds. 0 for an unknown item or when getItemDeliveryTime has
// nothing above 0.
double player::getItemDeliveryDuration(int item_id) const {
    auto item = ItemsDatabase().getItem(item_id);
    if (!item || getItemDeliveryTime(item_id) <= 0) return 0;
    return ItemsDeliveryTimeDatabase().get(item->getLevelRequired());
}

void player::addToBackpack(const Item& item) {
    if (!ownsItem(item.getId())) state_.owned_items.push_back(item.getId());
}

// A new delivery replaces an earlier one of the same item, so the list keeps one entry per item.
void player::setPendingItem(const Item& item, double start, double end, std::int64_t price) {
    auto& list = state_.item_deliveries;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& d) { return d.item_id == item.getId(); }), list.end());
    // The entry takes the end before the start, the reverse of this method's parameters. Both are
    // doubles, so a swap would compile unnoticed. A negative price is stored as 0.
    list.push_back({item.getId(), end, start, std::max<std::int64_t>(0, price)});
}

void player::equipItem(int slot_id, int item_id) {
    auto slot = SlotsDatabase().get(slot_id);
    auto item = ItemsDatabase().getItem(item_id);
    // The empty checks come first because the type comparison reads through both pointers. A
    // refused call leaves the equipment as it was and notifies nobody.
    if (!slot || !item || item->getSlotType() != slot->getType() || !findInBackback(item_id)) {
        engine::logs().error("equipItem: item " + std::to_string(item_id) + " does not go into slot " +
                             std::to_string(slot_id));
        return;
    }
    auto& eq = state_.equipped_items;
    // Takes the item out of whatever slot holds it before the write below, so one item never fills
    // two slots: item 7 in slot 1, equipped into slot 2, leaves only slot 2. An item displaced
    // from the target slot stays owned.
    for (auto it = eq.begin(); it != eq.end();) it = it->second == item_id ? eq.erase(it) : std::next(it);
    eq[slot_id] = item_id;
    equipment_changed_.notify();
}

void player::unequipItem(int slot_id) {
    if (state_.equipped_items.erase(slot_id) == 0) return;
    equipment_changed_.notify();
}

void player::removeItem(int item_id) {
    auto& owned = state_.owned_items;
    owned.erase(std::remove(owned.begin(), owned.end(), item_id), owned.end());
    auto& list = state_.item_deliveries;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& d) { return d.item_id == item_id; }), list.end());
    // Must be read before the loop below erases the entries; afterwards the answer would be false
    // every time and the change would go unannounced.
    bool was_equipped = isItemEquiped(item_id);
    auto& eq = state_.equipped_items;
    for (auto it = eq.begin(); it != eq.end();) it = it->second == item_id ? eq.erase(it) : std::next(it);
    if (was_equipped) equipment_changed_.notify();
}

// Adds everything up afresh on each call, so the result is a snapshot that later equipment changes
// do not touch. Unknown items and stats are skipped, and with no default stats all sums stay 0.
PlayerStatsPtr player::getStats() const {
    auto out = std::make_shared<PlayerStats>();
    auto stats = getDefaultStats();
    for (const auto& [slot_id, item_id] : state_.equipped_items) {
        auto item = ItemsDatabase().getItem(item_id);
        if (!item || !stats) continue;
        for (int i = 0; i < item->getEffectsCount(); ++i) {
            auto e = item->getEffect(i);
            auto stat = stats->getStat(e->getStatId());
            if (!stat) continue;
            auto effect = EffectsDatabase().get(e->getStatId());
            auto level = effect ? effect->getLevel(e->getLevel()) : EffectLevelPtr();
            // A missing effect or level record only zeroes the fraction; the four level stats
            // below still add the item's own effect level.
            double value = level ? level->getValue(1) : 0;
            switch (stat->getType()) {
                case StatTypeDeliveryTime: out->delivery_time += e->getLevel(); break;
                case StatTypeHeatDrop: out->heat_drop += e->getLevel(); break;
                case StatTypeStorage: out->storage += e->getLevel(); break;
                case StatTypeHeatScale: out->heat_scale += e->getLevel(); break;
                // A commodity's first entry starts at 0, so items giving 0.05 and 0.10 on the same
                // key add up to 0.15.
                case StatTypeLabSales: out->lab_sales[stat->getKey()] += value; break;
                case StatTypeSafetyBonus: out->safety_bonus[stat->getKey()] += value; break;
            }
        }
    }
    return PlayerStatsPtr(std::shared_ptr<const PlayerStats>(std::move(out)));
}

}  // namespace velmora2
