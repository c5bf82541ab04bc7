#pragma once
// The native player object: the player's state as the server last gave it, read by screens
// through its methods.
//
// The core creates the player at the first login answer that carries one
// (`velmora2::Player_IsCreated()` answers true from then on) and updates it from every server
// answer that carries the player's state. `Player_Destroy()` lets it go (the full reset); the
// next login creates a new one.
//
// Held updates: a screen that shows a change before the server confirms it calls
// `lockUpdates()` (one lock per pending request) and `unlockUpdates()` in the request's
// callback. While any lock is held a server update does not replace the player's state; the
// latest one is kept aside, and when the last lock goes it applies (and the stats-changed
// signal runs). An unlock without a lock is a programmer error of the caller: it is logged
// and changes nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/core/enums.hpp"
#include "native/core/geo.hpp"
#include "native/core/holder.hpp"
#include "native/core/quests.hpp"
#include "native/core/signal.hpp"
#include "native/core/stats.hpp"

namespace velmora2 {

// The equipment records of the items database (native/db/items.hpp).
class Item;
using ItemPtr = holder<const Item>;
class PlayerStats;
using PlayerStatsPtr = holder<const PlayerStats>;

// One hired runner as the server keeps it: idle, or on a deal until its end time.
struct courier_record {
    int id = 0;
    CourierState state = CourierStateNotOccupied;
    double end_time = 0;  // server time at which the running deal ends; 0 while idle
    int tag = 1;          // the runner's character, 1 to 8 (`velmora2.couriers`)
    // The load: goods of a commodity (a purchase) or cash (a sale); none while idle.
    int commodity_id = 0;
    std::int64_t items_amount = 0;
    double money = 0;
    // Where the runner's deal takes it (the dealer's place); none while idle.
    std::optional<geo_point> deal_location{};
    // What the deal earns beside its load, given when it is collected.
    std::int64_t respect_points = 0;
    std::int64_t fame_points = 0;
    // When the deal began (its progress runs from here to `end_time`; 0 when the server gave no
    // start) and the gold that would finish it right at that start (`courier_boost_price`).
    double start_time = 0;
    std::int64_t boost_price = 0;
    // The dealer the deal is with (its profile id) and the unit price agreed; empty and 0 while
    // idle or when the server gave none.
    std::string dealer_id{};
    double price_per_item = 0;
    friend bool operator==(const courier_record&, const courier_record&) = default;
};

// The cash of a returning runner that a vault with `room` free units takes in under a cash boost
// factor `m` (taken as 0 when not above 0), with the boost's bonus: everything when carried +
// carried x m fits (bonus floor(carried x m)); otherwise cash = floor(min(room, total) / (m +
// 1)) and bonus = floor(cash x m), never more than the room together. The client's collection
// and the server share it.
struct collected_cash {
    double cash = 0;
    double bonus = 0;
};
collected_cash collectable_cash(double carried, double room, double m);

// The gold that finishes a runner's deal at `progress` (0 to 1): the full price times the share
// of the way left, rounded up, so never 0 before the end; 0 once the deal has ended (progress 1)
// or when it has no price. The server charges the same figure.
std::int64_t courier_boost_price(std::int64_t full_price, double progress);

// One running multiplier of a boost: `value` is the factor (0.5 for a boost of half again),
// in force from `start_time` until `end_time` (server seconds, end excluded).
struct modifier_record {
    std::string name;
    double value = 0;
    double start_time = 0;
    double end_time = 0;
    friend bool operator==(const modifier_record&, const modifier_record&) = default;
};

// A bonus of the player by its type name: the boosts "CashBoostBonus" and "RespectBoostBonus"
// carry modifiers; "PoliceProtectionBonus" carries its start and end time.
struct bonus_record {
    std::string type;
    std::vector<modifier_record> modifiers;
    double start_time = 0;
    double end_time = 0;
    friend bool operator==(const bonus_record&, const bonus_record&) = default;
};

// The police heat: `points` of heat at server time `time`, cooling down by `cooldown_rate`
// points a second, out of `max_points` for a full bar. Dropping it costs `price_per_point`
// gold per point left (`police_reset_price`).
struct police_exposure_record {
    double points = 0;
    double max_points = 100;
    double cooldown_rate = 0;
    double time = 0;
    double price_per_point = 0;
    friend bool operator==(const police_exposure_record&, const police_exposure_record&) = default;
};

// A hired crew level on its way: ordered at `start_time`, arriving at `end_time` (server
// seconds). `price` is the gold that would finish it right at the start; finishing it later
// costs the share of that price the time left stands for.
struct pending_skill_record {
    std::int64_t id = 0;
    int skill_id = 0;
    int level_id = 0;
    double start_time = 0;
    double end_time = 0;
    std::int64_t price = 0;
    friend bool operator==(const pending_skill_record&, const pending_skill_record&) = default;
};

// The gold that finishes a delivery at `now`: the full price times the share of the delivery
// time left, rounded up (so never 0 while time is left); 0 from the end time on. The server
// charges the same figure.
std::int64_t pending_skill_price(const pending_skill_record& r, double now);

// An equipment item bought and on its way: it arrives at `delivery_time` (server seconds).
struct item_delivery_record {
    int item_id = 0;
    double delivery_time = 0;
    // A delivery made on the client (a tutorial's): when it began and the gold that would
    // deliver it at once at that start (0: none given, the price follows the time left).
    double start_time = 0;
    std::int64_t price = 0;
    friend bool operator==(const item_delivery_record&, const item_delivery_record&) = default;
};

// The map tile of a player: the tile grid's zoom (2^zoom tiles a side, native/core/geo.hpp), the
// tile's whole coordinates, and the names of its country and place as the server gives them.
struct tile_record {
    int zoom = 0;
    int x = 0;
    int y = 0;
    std::string country_name;
    std::string location_name;
    friend bool operator==(const tile_record&, const tile_record&) = default;
};

// The player's storage of one commodity: `usage` units stored out of room for `capacity`.
struct storage_record {
    int commodity_id = 0;
    std::int64_t usage = 0;
    std::int64_t capacity = 0;
    friend bool operator==(const storage_record&, const storage_record&) = default;
};

// The player's own shop of one commodity: the unit price at which it sells (offer) and the
// one at which it buys (order).
struct item_price_record {
    int commodity_id = 0;
    double sell_price = 0;
    double purchase_price = 0;
    friend bool operator==(const item_price_record&, const item_price_record&) = default;
};

// The loan shark's loan as the server keeps it: `debt` still owed, `total_loan` to repay in
// all, one instalment `payment`, the server time `end_payments_ts` by which it is due, and the
// amounts offered (`available_loans`, in the server's order). No loan open: debt, total, payment
// and end are 0 (a state without a loan part has no offers either).
struct loan_record {
    std::int64_t debt = 0;
    std::int64_t total_loan = 0;
    std::int64_t payment = 0;
    double end_payments_ts = 0;
    std::vector<std::int64_t> available_loans;
    friend bool operator==(const loan_record&, const loan_record&) = default;
};

// A gift certificate: it makes the premium feature `store_id` free once; `id` goes with the
// purchase it pays for, `reason` is the text the store shows on it (may be empty).
struct store_certificate {
    std::string id;
    std::string store_id;
    std::string reason;
    friend bool operator==(const store_certificate&, const store_certificate&) = default;
};

// The player's state as the server keeps it.
struct player_state {
    std::string id;
    std::string nickname;
    std::string avatar_url;
    std::string avatar_id;           // the avatar the player uploaded last, empty before one
    int level = 1;                   // counts from 1
    std::int64_t respect_points = 0; // total, across every rank
    std::int64_t money = 0;          // cash
    std::int64_t max_money = 0;      // the wallet's capacity
    std::int64_t gold = 0;
    std::string active_trigger;      // a pending tutorial trigger, empty when none
    // The map tile the server placed the player in, and the player's place as the server last
    // took it; none before the server has placed the player.
    std::optional<tile_record> tile{};
    std::optional<geo_point> location{};
    std::vector<courier_record> couriers;  // the hired runners, in slot order
    std::map<int, int> skill_levels;       // skill id -> owned level id (absent: none owned)
    std::vector<pending_skill_record> pending_skills;  // hired crew levels not yet taken in
    std::vector<bonus_record> bonuses;
    police_exposure_record police_exposure;
    std::vector<item_delivery_record> item_deliveries;  // bought items on their way, in order
    std::vector<int> owned_items;                        // item ids the player has
    std::map<int, int> equipped_items;                   // slot id -> item id equipped there
    std::vector<storage_record> storages;  // one per commodity the server gave figures for
    std::vector<item_price_record> item_prices;  // the own shop, one per commodity the server gave
    std::vector<quest_record> quests;      // the quests offered, not yet completed
    loan_record loan;                      // the loan shark's loan and its offers
    std::vector<store_certificate> certificates;  // gift certificates, in the server's order
    friend bool operator==(const player_state&, const player_state&) = default;
};

// The whole coordinates of a map tile.
struct tile_index {
    int x = 0;
    int y = 0;
    friend bool operator==(const tile_index&, const tile_index&) = default;
};

// The player's map tile (`getTileInfo`): the one tile form of the core.
class TileInfo {
public:
    explicit TileInfo(tile_record r) : record_(std::move(r)) {}
    int getZoom() const { return record_.zoom; }
    tile_index getTileIndex() const { return {record_.x, record_.y}; }
    const std::string& getCountryName() const { return record_.country_name; }
    const std::string& getLocationName() const { return record_.location_name; }
    const tile_record& record() const { return record_; }

private:
    tile_record record_;
};
using TileInfoPtr = holder<const TileInfo>;

// A player of the game as other screens see it (dealers, chat partners, the player itself).
class Profile {
public:
    virtual ~Profile() = default;
    virtual const std::string& id() const = 0;
    virtual const std::string& getNickname() const = 0;
    virtual int getLevel() const = 0;
    virtual const std::string& getAvatarUrl() const = 0;
    // A real player, as opposed to a dealer the game runs; the player itself is one.
    virtual bool isPlayer() const { return true; }
};
using ProfilePtr = holder<Profile>;

class player;

// A hired runner. Readers get it as `CourierPtr`; the player's `getCourier` gives it editable
// for the local changes a collection makes before the server confirms them (the next server
// state replaces them). An edit reaches the player's state while the player still holds this
// runner object; a runner object the player has replaced since only changes itself.
class Courier {
public:
    explicit Courier(courier_record r) : record_(std::move(r)) {}
    int getId() const { return record_.id; }
    CourierState getState() const { return record_.state; }
    double getEndTime() const { return record_.end_time; }
    int getTag() const { return record_.tag; }
    bool isBusy() const { return record_.state != CourierStateNotOccupied; }
    // The commodity of the deal (1..8), 0 while idle.
    int getCommodityId() const { return record_.commodity_id; }
    // The goods a buying runner carries.
    std::int64_t getItemsAmount() const { return record_.items_amount; }
    // The cash a selling runner carries.
    double getMoney() const { return record_.money; }
    // Where the runner's deal takes it; none while idle (or when the server gave no place).
    const std::optional<geo_point>& getDealLocation() const { return record_.deal_location; }
    std::int64_t getRespectPoints() const { return record_.respect_points; }
    std::int64_t getFamePoints() const { return record_.fame_points; }
    double getStartTime() const { return record_.start_time; }
    const std::string& getDealerId() const { return record_.dealer_id; }
    double getPricePerItem() const { return record_.price_per_item; }
    // The gold that finishes the deal right at its start (the boost coefficient).
    std::int64_t getBoostCoefficient() const { return record_.boost_price; }
    // How far the deal has come at server time `time`: 0 to 1, 1 from the end time on (a deal
    // without a start is at 0 until its end).
    double getProgressValue(double time) const;
    // The gold that finishes the deal now at that progress (`courier_boost_price`).
    std::int64_t getBoostPrice(double progress) const { return courier_boost_price(record_.boost_price, progress); }
    const courier_record& record() const { return record_; }

    // Local edits (negative amounts are taken as 0). They change the runner and the player's
    // copy of it and notify nothing: the caller shows the change (a deal made on the client
    // shows through the dealers overlay's `addTutorialCourier`).
    void setItemsAmount(std::int64_t amount);
    void setMoney(double cash);
    void setRespectPoints(std::int64_t points);
    void setFamePoints(std::int64_t points);
    // The deal's dealer; its place (the dealer's profile place, when the profile database
    // knows one) becomes the deal's place, none otherwise.
    void setDealerId(std::string dealer_id);
    void setCommodityId(int commodity_id);
    void setPricePerItem(double price);
    void setState(CourierState state);
    void setStartTime(double time);
    void setEndTime(double time);
    // The gold that finishes the deal at its start (`getBoostPrice` takes its share).
    void setBoostCoefficient(std::int64_t gold);

private:
    friend class player;
    void edited();

    courier_record record_;
    player* owner_ = nullptr;  // the player holding this object, until it replaces it
};
using CourierPtr = holder<const Courier>;

// The storage of one commodity. Usage may stand above the capacity (goods brought in on rented
// room); the free room is then 0, never negative.
class CommodityStorage {
public:
    explicit CommodityStorage(storage_record r) : record_(r) {}
    int getCommodityId() const { return record_.commodity_id; }
    std::int64_t getUsage() const { return record_.usage; }
    std::int64_t getCapacity() const { return record_.capacity; }
    // The free room in units (0 = full).
    std::int64_t getAvailable() const { return record_.capacity > record_.usage ? record_.capacity - record_.usage : 0; }

private:
    storage_record record_;
};
using CommodityStoragePtr = holder<const CommodityStorage>;

// A crew level in delivery. It stays with the player after its end time, until the member is
// taken into the crew (`equip_upgrade`).
class PendingSkill {
public:
    explicit PendingSkill(pending_skill_record r) : record_(r) {}
    std::int64_t getId() const { return record_.id; }
    int getSkillId() const { return record_.skill_id; }
    int getSkillLevelId() const { return record_.level_id; }
    double getDeliveryStartTime() const { return record_.start_time; }
    double getDeliveryEndTime() const { return record_.end_time; }
    // The gold that finishes the delivery at server time `now` (`pending_skill_price`).
    std::int64_t getDeliveryPrice(double now) const { return pending_skill_price(record_, now); }

private:
    pending_skill_record record_;
};
using PendingSkillPtr = holder<const PendingSkill>;

// A bonus of the player; callers cast it to its class by the type they asked for.
class Bonus {
public:
    explicit Bonus(bonus_record r) : record_(std::move(r)) {}
    virtual ~Bonus() = default;
    const std::string& type() const { return record_.type; }

protected:
    bonus_record record_;
};
using BonusPtr = holder<const Bonus>;

// A boost: time-limited multipliers. Several may run at once (boosts bought one after
// another); the factor in force is the largest running one.
class ModifierBonus : public Bonus {
public:
    using Bonus::Bonus;
    // The factor in force at `now` (0 while none runs).
    double getCurrentModifierValue(double now) const;
    // The nearest end time of the modifiers running at `now`, or none.
    std::optional<double> getClosestModifierEndTime(double now) const;
    // The end time of the latest modifier whose full multiplier (1 + factor) is `multiplier`,
    // or 0 when there is none.
    double getEndTime(double multiplier) const;
    const std::vector<modifier_record>& getModifiers() const { return record_.modifiers; }
    // The name of the modifiers of factor `value` (the first such modifier's), or none.
    std::optional<std::string> getModifierNameByValue(double value) const;
    // The latest end time of the modifiers named `name`, or none when there is none.
    std::optional<double> getModifierEndTime(std::string_view name) const;
};

// Bust protection between a start and an end time.
class PoliceProtectionBonus : public Bonus {
public:
    using Bonus::Bonus;
    double getStartTime() const { return record_.start_time; }
    double getEndTime() const { return record_.end_time; }
};

// The police heat, cooling down on the server clock.
class PoliceExposure {
public:
    explicit PoliceExposure(police_exposure_record r) : record_(r) {}
    // Heat points at `now`, never below 0.
    double getPoints(double now) const;
    double getMaxPoints() const { return record_.max_points; }
    // Heat as a fraction 0 .. 1 of a full bar.
    double getHeatValue(double now) const;
    // Seconds until the heat has cooled down to 0; 0 when it has (or never cools).
    double getCooldownTime(double now) const;
    // The gold that drops the heat at `now`: the points left times the price of one point,
    // rounded up; 0 when nothing is left to drop.
    std::int64_t getResetPrice(double now) const;
    // The heat level 1 (safe) to 4 (danger) of a heat fraction.
    static int getHeatLevel(double heat_value);
    const police_exposure_record& record() const { return record_; }

private:
    police_exposure_record record_;
};
using PoliceExposurePtr = holder<const PoliceExposure>;

// The reset price rule, shared by the client and the simulated server: `points` left at
// `price_per_point` gold each, rounded up (a hair of rounding noise costs nothing).
std::int64_t police_reset_price(double points, double price_per_point);

class player final : public Profile {
public:
    explicit player(player_state state) : state_(std::move(state)) {
        rebuild();
        sync_quests();
    }
    ~player() override;
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    const std::string& id() const override { return state_.id; }
    const std::string& getNickname() const override { return state_.nickname; }
    int getLevel() const override { return state_.level; }
    const std::string& getAvatarUrl() const override { return state_.avatar_url; }
    // The id the server made for the avatar the player uploaded last (empty before one). It
    // changes with the server's answer to the upload, never before; the avatar others see
    // (`getAvatarUrl`) changes when the avatar change is bought.
    const std::string& getAvatarId() const { return state_.avatar_id; }
    std::int64_t getRespectPoints() const { return state_.respect_points; }
    std::int64_t getMoney() const { return state_.money; }
    std::int64_t getMaxMoney() const { return state_.max_money; }
    std::int64_t getGold() const { return state_.gold; }
    const std::string& getActiveTrigger() const { return state_.active_trigger; }
    // The map tile the server placed the player in; empty before it has placed the player.
    TileInfoPtr getTileInfo() const { return tile_; }
    // The player's place as the server last took it; (0, 0) before it has taken one.
    geo_point getLocation() const { return state_.location.value_or(geo_point{}); }

    // Hired runners and how many of them are on a deal.
    int getCouriersCount() const { return static_cast<int>(couriers_.size()); }
    int getBusyCouriersCount() const;
    // The runner in slot `index` (from 0), or nothing past the hired ones.
    CourierPtr getCourierAt(int index) const;
    // The first runner not on a deal, or nothing while every one is busy (or none is hired).
    CourierPtr getFirstFreeCourier() const;
    // The runner of an id, editable (`Courier`'s local edits), or nothing.
    holder<Courier> getCourier(int courier_id) const;
    // The owned level id of a skill, 0 when none is owned.
    int getSkillLevel(int skill_id) const;
    // The crew levels in delivery, in the server's order (indexed from 0).
    native_list<PendingSkillPtr> getPendingSkills() const { return native_list<PendingSkillPtr>(pending_skills_); }
    // The pending skill of a skill's level, or nothing when that level is not in delivery.
    PendingSkillPtr getPendingSkill(int skill_id, int level_id) const;
    // The bonus of a type ("CashBoostBonus", "RespectBoostBonus", "PoliceProtectionBonus"),
    // or nothing while the player has none: a `ModifierBonus` for the boosts, a
    // `PoliceProtectionBonus` for the protection.
    BonusPtr getBonus(std::string_view type) const;
    // The loan shark's loan and offers.
    const loan_record& getLoan() const { return state_.loan; }
    // The gift certificates the player holds, in the server's order (empty when none).
    const std::vector<store_certificate>& getStoreCertificates() const { return state_.certificates; }
    PoliceExposurePtr getPoliceExposure() const { return PoliceExposurePtr(exposure_); }
    // The crew members in delivery (from index 0).

    // Equipment on its way (native/core/player_items.cpp): the ids of the items in delivery,
    // in the order bought; an item's arrival time (server seconds; 0 for an item not in
    // delivery); the local completion of a delivery (the item leaves the list and is owned);
    // the gold that delivers an item at once at `now` (one per started five minutes left, or for
    // a delivery made on the client with a price the share of it the time left stands for,
    // rounded up; 0 once it has arrived or for an item not in delivery).
    native_list<int> getPendingItems() const;
    double getItemDeliveryTime(int item_id) const;
    void setItemDelivered(int item_id);
    std::int64_t getItemDeliveryPrice(int item_id, double now) const;
    bool ownsItem(int item_id) const;
    // The player's stats by id (native/core/stats.hpp).
    StatsPtr getDefaultStats() const;

    // Equipment (native/db/player_equipment.cpp, which reads the items database). The
    // backpack is the owned items in the order got; an item in delivery counts as owned for
    // `findInBackback`. Local changes made before the server confirms them (the next server
    // state replaces them): `equipItem` takes an owned or arrived item into a slot (an item
    // the player does not have, or of another slot type, is logged and ignored), `unequipItem`
    // empties a slot, `removeItem` drops an item (from the backpack, the deliveries and its
    // slot). Each change of the equipped items runs the equipment-changed signal.
    ItemPtr getEquipedItem(int slot_id) const;
    bool isItemEquiped(int item_id) const;
    ItemPtr findInBackback(int item_id) const;
    int getBackpackItemsCount() const { return static_cast<int>(state_.owned_items.size()); }
    ItemPtr getBackpackItem(int index) const;
    // The whole delivery time of an item in delivery (by its required level), 0 otherwise.
    double getItemDeliveryDuration(int item_id) const;
    // A tutorial's item bought on the client: `addToBackpack` makes it the player's (once),
    // `setPendingItem` puts it in delivery from `start` to `end` (a delivery of it already there
    // is replaced), the gold that delivers it at once at its start being `price`. Neither runs
    // a signal; the screens showing them are told by their callers.
    void addToBackpack(const Item& item);
    void setPendingItem(const Item& item, double start, double end, std::int64_t price);
    void equipItem(int slot_id, int item_id);
    void unequipItem(int slot_id);
    void removeItem(int item_id);
    // The stats with the equipped items' effects.
    PlayerStatsPtr getStats() const;
    // Checks the pictures of the items the player has (a count, for tests).
    void validateItemsIconCache() { ++icon_cache_checks_; }
    int icon_cache_checks() const { return icon_cache_checks_; }
    // Runs after every change of the equipped items (no arguments).
    signal_proxy<> getEquipmentChangedSignalProxy() const { return equipment_changed_.proxy(); }
    // Local changes a screen shows before the server confirms them (a paid heat drop); the
    // next server state replaces them. Each runs the stats-changed signal. Gold never goes
    // below 0 and a negative amount is ignored; `resetHeat` leaves no heat from `now` on and
    // `restorePoliceExposure` puts back what a refused drop took.
    void removeGold(std::int64_t amount);
    void addGold(std::int64_t amount);
    // The same for the tutorials' local changes: the figures set outright (negative ones taken
    // as 0; a level below 1 as 1), cash taken (never below 0) and goods taken out of a
    // storage (never below 0). `setLevel` and `setRespectPoints` set each alone: the level does
    // not follow the points here, as it does in `addRespectPoints`.
    void setGold(std::int64_t gold);
    void setMoney(std::int64_t cash);
    void removeMoney(std::int64_t cash);
    void setLevel(int level);
    void setRespectPoints(std::int64_t points);
    void removeItemsFromStorage(int commodity_id, std::int64_t amount);
    void resetHeat(double now);
    void restorePoliceExposure(const police_exposure_record& record);

    // Clears or sets the pending tutorial trigger locally (a tutorial that has ended clears
    // it); runs the stats-changed signal. A later server state carries the server's trigger.
    void setActiveTrigger(std::string trigger);

    // Adds respect points locally (the activity report's points); the level follows the
    // levels' thresholds. Negative points are ignored.
    void addRespectPoints(std::int64_t points);

    // The storage of a commodity. A commodity the server gave no figures for has a storage
    // with no room (usage 0, capacity 0), so nothing is ever taken in on an unknown storage.
    CommodityStoragePtr getStorage(int commodity_id) const;
    // The own shop's selling (offer) and buying (order) unit price of a commodity; 0 for a
    // commodity the server gave no prices for.
    double getOfferPrice(int commodity_id) const;
    double getOrderPrice(int commodity_id) const;

    // The gold that brings a buying runner's whole load in although its storage is full
    // (`storage_rent_price` of the goods it carries); 0 for a runner without goods.
    std::int64_t getRentPrice(const Courier& courier) const;

    // Local changes of a collection, shown before the server confirms them (the next server
    // state replaces them); each runs the stats-changed signal. Goods go into a commodity's
    // storage whatever its room (a storage the server gave no figures for starts at capacity
    // 0); cash goes into the vault whatever its capacity, its whole part only (the server keeps
    // whole cash); `releaseCourier` frees a runner (no load, no deal) and also runs the
    // courier-state signal; `boostCourier` ends a runner's deal now, so its boost price is 0.
    // Negative amounts and unknown runners are ignored.
    void addItemsToStorage(int commodity_id, std::int64_t amount);
    void addMoney(double cash);
    void releaseCourier(int courier_id);
    void boostCourier(int courier_id);

    // Quests (native/core/quests.hpp), in the server's order. `removeQuest` takes one off the
    // list locally (an expired quest, a collected reward): it stays off even if a later server
    // state still lists it, until the server's list no longer has it (it was completed there).
    // The quest-added signal runs with each quest that a server state brings that the list did
    // not have, and the quest-activated signal with each listed quest that a server state turns
    // activated; both after the stats-changed signal of that state. A quest added activated gets
    // only the added signal. The quests of the state the player is created with get none.
    native_list<quests::QuestPtr> getQuests() const;
    quests::QuestPtr getQuest(const std::string& quest_id) const;
    void removeQuest(const std::string& quest_id);
    signal_proxy<quests::QuestPtr> getQuestAddedSignalProxy() const { return quest_added_.proxy(); }
    signal_proxy<quests::QuestPtr> getQuestActivatedSignalProxy() const { return quest_activated_.proxy(); }

    void lockUpdates();
    void unlockUpdates();
    int lock_count() const { return locks_; }

    // Runs after every change of the player's state (no arguments).
    signal_proxy<> getStatsChangedSignalProxy() const { return stats_changed_.proxy(); }
    // Runs after a change of the runners (hired, sent off, back), after the stats-changed
    // signal of the same change (no arguments).
    signal_proxy<> getCourierStateChangedSignalProxy() const { return courier_state_changed_.proxy(); }

    // --- the core's side ---
    const player_state& state() const { return state_; }
    // A server answer's state: applies at once, or is kept aside while updates are held.
    void apply_server_state(player_state state);
    // The latest server state kept aside while updates are held.
    const std::optional<player_state>& held_state() const { return held_; }

private:
    // Takes a new state and tells the signals.
    void take(player_state state);
    // The objects the getters hand out, made again from the state at every change.
    void rebuild();
    void rebuild_couriers();
    void rebuild_storages();
    // Brings the quest objects in step with the state; answers the quests new to the list and
    // those newly activated.
    struct quest_changes {
        std::vector<quests::QuestPtr> added, activated;
    };
    quest_changes sync_quests();
    friend class Courier;
    // A runner's local edit, written into the state.
    void courier_edited(const courier_record& r);

    player_state state_;
    std::optional<player_state> held_;
    int locks_ = 0;
    native_signal_source<> stats_changed_;
    native_signal_source<> courier_state_changed_;
    native_signal_source<> equipment_changed_;
    native_signal_source<quests::QuestPtr> quest_added_;
    native_signal_source<quests::QuestPtr> quest_activated_;
    // Every quest object the player has handed out, by id (listed or not), and the ids taken off
    // the list locally.
    std::map<std::string, std::shared_ptr<quests::Quest>> quest_objects_;
    std::vector<std::string> removed_quests_;
    int icon_cache_checks_ = 0;
    std::vector<std::shared_ptr<Courier>> couriers_;
    std::vector<std::shared_ptr<const Bonus>> bonuses_;
    std::vector<PendingSkillPtr> pending_skills_;
    std::vector<CommodityStoragePtr> storages_;
    std::shared_ptr<const PoliceExposure> exposure_;
    TileInfoPtr tile_;
};
using player_ptr = holder<player>;

// The player object, or nothing before the first login answer and after `Player_Destroy`.
player_ptr Player_GetInstance();
bool Player_IsCreated();
void Player_Destroy();

namespace native {

// The storage rent the core and the game server share: goods beyond a full storage cost one
// gold per `rent_items_per_gold` units, rounded up.
inline constexpr double rent_items_per_gold = 10;
std::int64_t storage_rent_price(std::int64_t items);

// Creates the player from a server answer, or updates the one there is.
void receive_player_state(player_state state);

// The level of a number of respect points: the highest level whose threshold it reaches.
// The levels database sets the thresholds (index 0 = level 1) when it loads.
void set_level_thresholds(std::vector<std::int64_t> thresholds);
int level_for_points(std::int64_t respect_points);

}  // namespace native
}  // namespace velmora2
