/*
 * Keeps the player's state as plain records and answers from objects built out of them. A server
 * state enters through `receive_player_state`, which creates the player or passes the state on;
 * while updates are locked it waits for the last unlock. `take` then replaces the records,
 * rebuilds the objects and only after that notifies. The player's own edits change the records,
 * bring the affected objects up to date and notify; the next server state overwrites them. The
 * level thresholds have to be set before added respect points can raise the level.
 */
#include "native/core/player.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "native/core/server_time.hpp"
#include "native/core/world.hpp"

namespace velmora2 {

namespace {

// The thresholds sit beside the player, so `Player_Destroy` leaves them in place for the next one.
struct player_slot {
    std::shared_ptr<player> instance;
    std::vector<std::int64_t> thresholds;  // index 0 = level 1
};

player_slot& slot() { return engine::service<player_slot>(); }

}  // namespace

// Running modifiers do not add up; the highest counts, so 0.2 and 0.5 together give 0.5. A
// modifier runs from its start up to, but not including, its end. The answer is 0 when none runs.
double ModifierBonus::getCurrentModifierValue(double now) const {
    double factor = 0;
    for (const auto& m : record_.modifiers)
        if (m.start_time <= now && now < m.end_time) factor = std::max(factor, m.value);
    return factor;
}

// Only modifiers running at `now` are compared, so one that has yet to start does not count;
// nothing is returned when none runs.
std::optional<double> ModifierBonus::getClosestModifierEndTime(double now) const {
    std::optional<double> closest;
    for (const auto& m : record_.modifiers)
        if (m.start_time <= now && now < m.end_time && (!closest || m.end_time < *closest)) closest = m.end_time;
    return closest;
}

// The argument is the full multiplier, while records store the part above 1: 1.5 finds the
// modifiers of value 0.5. It takes the latest end among them, running or not, and 0 when none
// matches. The tolerance absorbs the rounding of the addition.
double ModifierBonus::getEndTime(double multiplier) const {
    double end = 0;
    for (const auto& m : record_.modifiers)
        if (std::abs(1 + m.value - multiplier) < 1e-9) end = std::max(end, m.end_time);
    return end;
}

// The record holds the points as of `time`, and they fall at a steady rate from there: 100 points
// at a rate of 2 are 40 after 30 units of time. A `now` before the record's time cools nothing.
double PoliceExposure::getPoints(double now) const {
    double cooled = record_.cooldown_rate > 0 ? record_.cooldown_rate * std::max(0.0, now - record_.time) : 0;
    return std::max(0.0, record_.points - cooled);
}

double PoliceExposure::getHeatValue(double now) const {
    if (!(record_.max_points > 0)) return 0;
    return std::clamp(getPoints(now) / record_.max_points, 0.0, 1.0);
}

// A rate that is not above 0 answers 0, so 0 does not by itself mean that the points are gone.
double PoliceExposure::getCooldownTime(double now) const {
    if (!(record_.cooldown_rate > 0)) return 0;
    return getPoints(now) / record_.cooldown_rate;
}

// Rounds up to a whole price. The small amount is taken off first so that noise in the product,
// such as 12.0000000001, costs 12 and not 13.
std::int64_t police_reset_price(double points, double price_per_point) {
    double price = std::max(0.0, points) * std::max(0.0, price_per_point);
    if (!std::isfinite(price)) return 0;
    return static_cast<std::int64_t>(std::ceil(price - 1e-9));
}

std::int64_t PoliceExposure::getResetPrice(double now) const {
    return police_reset_price(getPoints(now), record_.price_per_point);
}

// A boundary belongs to the level above it: 0.25 is already level 2.
int PoliceExposure::getHeatLevel(double heat_value) {
    if (heat_value < 0.25) return 1;
    if (heat_value < 0.5) return 2;
    if (heat_value < 0.75) return 3;
    return 4;
}


collected_cash collectable_cash(double carried, double room, double m) {
    constexpr double tolerance = 1e-9;  // rounding noise of real arithmetic must not cost a unit
    auto whole = [](double v) { return std::floor(v + tolerance); };
    if (!(carried > 0)) return {};
    // A bonus share that is not a finite number above 0 counts as no bonus.
    if (!(m > 0) || !std::isfinite(m)) m = 0;
    room = std::max(0.0, room);
    const double total = carried + carried * m;
    // When everything fits, the carried cash keeps its fraction and only the bonus is rounded
    // down.
    if (room + tolerance >= total) return {carried, whole(carried * m)};
    // Cash and its bonus have to fit in the room together. With 100 carried, room for 90 and a
    // share of 0.5, 90 / 1.5 gives 60 cash and a bonus of 30. The loop takes off single units
    // while rounding still leaves the sum above the room.
    double cash = std::min(whole(room / (m + 1)), whole(carried));
    while (cash > 0 && cash + whole(cash * m) > room + tolerance) cash -= 1;
    return {cash, whole(cash * m)};
}

// The price shrinks with the part of the trip left and is rounded up: 10 at progress 0.75 is 2.5,
// so 3. An unfinished trip with a price costs at least 1, a finished one 0.
std::int64_t courier_boost_price(std::int64_t full_price, double progress) {
    if (full_price <= 0 || !(progress < 1)) return 0;
    double left = 1 - std::max(0.0, progress);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(static_cast<double>(full_price) * left - 1e-9)));
}

// The end is tested first, so a trip past its end reads 1 even without a usable start time. Before
// the end, such a trip reads 0.
double Courier::getProgressValue(double time) const {
    if (time >= record_.end_time) return 1;
    double span = record_.end_time - record_.start_time;
    if (record_.start_time <= 0 || !(span > 0)) return 0;
    return std::clamp((time - record_.start_time) / span, 0.0, 1.0);
}

void Courier::setItemsAmount(std::int64_t amount) {
    record_.items_amount = std::max<std::int64_t>(0, amount);
    edited();
}

void Courier::setMoney(double cash) {
    record_.money = cash > 0 ? cash : 0;
    edited();
}

void Courier::setRespectPoints(std::int64_t points) {
    record_.respect_points = std::max<std::int64_t>(0, points);
    edited();
}

void Courier::setFamePoints(std::int64_t points) {
    record_.fame_points = std::max<std::int64_t>(0, points);
    edited();
}

void Courier::setDealerId(std::string dealer_id) {
    // The location is looked up before the next line moves the id away.
    record_.deal_location = ProfileDatabase().location_of(dealer_id);
    record_.dealer_id = std::move(dealer_id);
    edited();
}

void Courier::setCommodityId(int commodity_id) {
    record_.commodity_id = std::max(0, commodity_id);
    edited();
}

void Courier::setPricePerItem(double price) {
    record_.price_per_item = price > 0 ? price : 0;
    edited();
}

void Courier::setState(CourierState state) {
    record_.state = state;
    edited();
}

void Courier::setStartTime(double time) {
    record_.start_time = std::isfinite(time) && time > 0 ? time : 0;
    edited();
}

void Courier::setEndTime(double time) {
    record_.end_time = std::isfinite(time) && time > 0 ? time : 0;
    edited();
}

void Courier::setBoostCoefficient(std::int64_t gold) {
    record_.boost_price = std::max<std::int64_t>(0, gold);
    edited();
}

// Copies the edited record into the owner's state, because the next rebuild makes the couriers
// from there and would otherwise lose the edit. No signal is sent. A courier without an owner
// changes only itself.
void Courier::edited() {
    if (owner_) owner_->courier_edited(record_);
}

// Holders can keep couriers alive longer than the player, so their plain pointers back to it are
// cleared.
player::~player() {
    for (auto& c : couriers_) c->owner_ = nullptr;
}

void player::courier_edited(const courier_record& r) {
    for (auto& c : state_.couriers)
        if (c.id == r.id) c = r;
}

holder<Courier> player::getCourier(int courier_id) const {
    for (const auto& c : couriers_)
        if (c->getId() == courier_id) return holder<Courier>(c);
    return nullptr;
}

// Makes new courier objects. Those handed out earlier are cut off first: they keep their last
// record, and edits to them no longer reach the player. Callers that want to go on editing must
// fetch the courier again.
void player::rebuild_couriers() {
    for (auto& c : couriers_) c->owner_ = nullptr;
    couriers_.clear();
    for (const auto& c : state_.couriers) {
        auto courier = std::make_shared<Courier>(c);
        courier->owner_ = this;
        couriers_.push_back(std::move(courier));
    }
}

void player::addItemsToStorage(int commodity_id, std::int64_t amount) {
    if (amount <= 0) return;
    auto it = std::find_if(state_.storages.begin(), state_.storages.end(),
                           [&](const storage_record& r) { return r.commodity_id == commodity_id; });
    // A commodity without a record gets an empty one, and `it` then points at it for the addition
    // below.
    if (it == state_.storages.end()) it = state_.storages.insert(state_.storages.end(), storage_record{commodity_id, 0, 0});
    it->usage += amount;
    rebuild_storages();
    stats_changed_.notify();
}

void player::addMoney(double cash) {
    if (!(cash > 0) || !std::isfinite(cash)) return;
    // Only whole units are added: 12.9 adds 12.
    state_.money += static_cast<std::int64_t>(std::floor(cash));
    stats_changed_.notify();
}

void player::releaseCourier(int courier_id) {
    for (auto& c : state_.couriers) {
        if (c.id != courier_id) continue;
        // Only the id and the tag survive; every other field returns to the record's defaults.
        courier_record freed;
        freed.id = c.id;
        freed.tag = c.tag;
        c = freed;
        rebuild_couriers();
        stats_changed_.notify();
        courier_state_changed_.notify();
        return;
    }
}

void player::boostCourier(int courier_id) {
    for (auto& c : state_.couriers) {
        if (c.id != courier_id || c.state == CourierStateNotOccupied) continue;
        // Ending the trip now makes its progress read 1. The minimum keeps an end that has already
        // passed from moving later.
        c.end_time = std::min(c.end_time, server_time());
        // The courier object has its own copy of the record. It is changed in place, without a
        // rebuild, so holders already given out see the new end too.
        for (auto& obj : couriers_)
            if (obj->getId() == courier_id) obj->record_.end_time = c.end_time;
        stats_changed_.notify();
        return;
    }
}

int player::getBusyCouriersCount() const {
    return static_cast<int>(std::count_if(couriers_.begin(), couriers_.end(), [](const auto& c) { return c->isBusy(); }));
}

CourierPtr player::getCourierAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= couriers_.size()) return nullptr;
    return CourierPtr(couriers_[static_cast<std::size_t>(index)]);
}

CourierPtr player::getFirstFreeCourier() const {
    for (const auto& c : couriers_)
        if (!c->isBusy()) return CourierPtr(c);
    return nullptr;
}

int player::getSkillLevel(int skill_id) const {
    auto it = state_.skill_levels.find(skill_id);
    return it == state_.skill_levels.end() ? 0 : it->second;
}

// The price falls with the time left: 100 over a span of 200 costs 25 with 50 left. It is rounded
// up and stays at least 1 until the end. A skill that has not started yet, or has no span, costs
// the full price.
std::int64_t pending_skill_price(const pending_skill_record& r, double now) {
    double left = r.end_time - now;
    if (left <= 0 || r.price <= 0) return 0;
    double span = r.end_time - r.start_time;
    if (span <= 0 || left >= span) return r.price;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(static_cast<double>(r.price) * left / span)));
}

PendingSkillPtr player::getPendingSkill(int skill_id, int level_id) const {
    for (const auto& p : pending_skills_)
        if (p->getSkillId() == skill_id && p->getSkillLevelId() == level_id) return p;
    return nullptr;
}

BonusPtr player::getBonus(std::string_view type) const {
    for (const auto& b : bonuses_)
        if (b->type() == type) return BonusPtr(b);
    return nullptr;
}

// Replaces the objects instead of changing them, so one fetched earlier goes on reading the old
// state.
void player::rebuild() {
    rebuild_couriers();
    pending_skills_.clear();
    for (const auto& p : state_.pending_skills)
        pending_skills_.push_back(PendingSkillPtr(std::make_shared<const PendingSkill>(p)));
    bonuses_.clear();
    for (const auto& b : state_.bonuses) {
        // Any other type is built as a plain modifier bonus.
        if (b.type == "PoliceProtectionBonus")
            bonuses_.push_back(std::make_shared<const PoliceProtectionBonus>(b));
        else
            bonuses_.push_back(std::make_shared<const ModifierBonus>(b));
    }
    exposure_ = std::make_shared<const PoliceExposure>(state_.police_exposure);
    tile_ = state_.tile ? TileInfoPtr(std::make_shared<const TileInfo>(*state_.tile)) : TileInfoPtr();
    rebuild_storages();
}

void player::rebuild_storages() {
    storages_.clear();
    for (const auto& r : state_.storages) storages_.push_back(CommodityStoragePtr(std::make_shared<const CommodityStorage>(r)));
}

CommodityStoragePtr player::getStorage(int commodity_id) const {
    for (const auto& s : storages_)
        if (s->getCommodityId() == commodity_id) return s;
    // A commodity without a record answers an empty storage, not null, and nothing is added to the
    // state.
    return CommodityStoragePtr(std::make_shared<const CommodityStorage>(storage_record{commodity_id, 0, 0}));
}

double player::getOfferPrice(int commodity_id) const {
    for (const auto& p : state_.item_prices)
        if (p.commodity_id == commodity_id) return p.sell_price;
    return 0;
}

double player::getOrderPrice(int commodity_id) const {
    for (const auto& p : state_.item_prices)
        if (p.commodity_id == commodity_id) return p.purchase_price;
    return 0;
}

void player::take(player_state state) {
    // Both comparisons need the old state, so they come before the move.
    bool couriers_changed = state.couriers != state_.couriers;
    bool equipment_changed = state.equipped_items != state_.equipped_items;
    state_ = std::move(state);
    rebuild();
    auto quests = sync_quests();
    // Signals go out only once the records, objects and quests are all up to date, so a listener
    // reads the new state throughout.
    stats_changed_.notify();
    if (couriers_changed) courier_state_changed_.notify();
    if (equipment_changed) equipment_changed_.notify();
    for (const auto& q : quests.added) quest_added_.notify(q);
    for (const auto& q : quests.activated) quest_activated_.notify(q);
}

void player::addRespectPoints(std::int64_t points) {
    if (points <= 0) return;
    state_.respect_points += points;
    int level = native::level_for_points(state_.respect_points);
    // Points can raise the level but never lower it, so a level set higher than the thresholds
    // give stays.
    if (level > state_.level) state_.level = level;
    stats_changed_.notify();
}

void player::setActiveTrigger(std::string trigger) {
    state_.active_trigger = std::move(trigger);
    stats_changed_.notify();
}

void player::removeGold(std::int64_t amount) {
    if (amount <= 0) return;
    state_.gold = std::max<std::int64_t>(0, state_.gold - amount);
    stats_changed_.notify();
}

void player::addGold(std::int64_t amount) {
    if (amount <= 0) return;
    state_.gold += amount;
    stats_changed_.notify();
}

void player::setGold(std::int64_t gold) {
    state_.gold = std::max<std::int64_t>(0, gold);
    stats_changed_.notify();
}

void player::setMoney(std::int64_t cash) {
    state_.money = std::max<std::int64_t>(0, cash);
    stats_changed_.notify();
}

void player::removeMoney(std::int64_t cash) {
    if (cash <= 0) return;
    state_.money = std::max<std::int64_t>(0, state_.money - cash);
    stats_changed_.notify();
}

// Leaves the respect points alone, just as `setRespectPoints` leaves the level alone; only
// `addRespectPoints` ties the two.
void player::setLevel(int level) {
    state_.level = std::max(1, level);
    stats_changed_.notify();
}

void player::setRespectPoints(std::int64_t points) {
    state_.respect_points = std::max<std::int64_t>(0, points);
    stats_changed_.notify();
}

void player::removeItemsFromStorage(int commodity_id, std::int64_t amount) {
    if (amount <= 0) return;
    auto it = std::find_if(state_.storages.begin(), state_.storages.end(),
                           [&](const storage_record& r) { return r.commodity_id == commodity_id; });
    if (it == state_.storages.end()) return;
    it->usage = std::max<std::int64_t>(0, it->usage - amount);
    rebuild_storages();
    stats_changed_.notify();
}

void player::resetHeat(double now) {
    state_.police_exposure.points = 0;
    // Points count as of the record's time, so the two are set together.
    state_.police_exposure.time = now;
    exposure_ = std::make_shared<const PoliceExposure>(state_.police_exposure);
    stats_changed_.notify();
}

// Puts back the whole record with its own time, so cooling is counted from then and not from the
// moment of restoring.
void player::restorePoliceExposure(const police_exposure_record& record) {
    state_.police_exposure = record;
    exposure_ = std::make_shared<const PoliceExposure>(state_.police_exposure);
    stats_changed_.notify();
}


std::int64_t player::getRentPrice(const Courier& courier) const { return native::storage_rent_price(courier.getItemsAmount()); }

// Locks are counted: each needs its own unlock, and the last one lets the held state in.
void player::lockUpdates() { ++locks_; }

void player::unlockUpdates() {
    if (locks_ == 0) {
        engine::logs().error("player: unlockUpdates without a held lock; ignored");
        return;
    }
    if (--locks_ > 0 || !held_) return;
    // The held state is moved out and cleared before `take`, whose listeners may lock and unlock
    // again and would otherwise find it still waiting.
    player_state next = std::move(*held_);
    held_.reset();
    take(std::move(next));
}

void player::apply_server_state(player_state state) {
    if (locks_ > 0) {
        // Only the newest state is kept. Each one replaces the whole state, so an earlier one has
        // nothing to add.
        held_ = std::move(state);
        return;
    }
    take(std::move(state));
}

player_ptr Player_GetInstance() { return player_ptr(slot().instance); }
bool Player_IsCreated() { return static_cast<bool>(slot().instance); }
// Gives up the slot's share only; the next server state creates a new player, whose signals have
// to be connected afresh.
void Player_Destroy() { slot().instance.reset(); }

namespace native {

void receive_player_state(player_state state) {
    auto& s = slot();
    if (!s.instance) {
        s.instance = std::make_shared<player>(std::move(state));
        return;
    }
    s.instance->apply_server_state(std::move(state));
}

// A started batch costs a whole gold: one item more than `rent_items_per_gold` costs 2.
std::int64_t storage_rent_price(std::int64_t items) {
    if (items <= 0) return 0;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(items) / rent_items_per_gold));
}

void set_level_thresholds(std::vector<std::int64_t> thresholds) { slot().thresholds = std::move(thresholds); }

// The last threshold reached decides, so the list is expected in rising order. With 0, 100 and
// 300, 150 points give level 2. An empty list gives level 1.
int level_for_points(std::int64_t respect_points) {
    const auto& t = slot().thresholds;
    int level = 1;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (respect_points >= t[i]) level = static_cast<int>(i) + 1;
    return level;
}

}  // namespace native
}  // namespace velmora2
