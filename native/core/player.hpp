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
#include <optional>
#include <string>
#include <vector>

#include "native/core/holder.hpp"
#include "native/core/police_exposure.hpp"
#include "native/core/signal.hpp"

namespace velmora2 {

// The player's state as the server keeps it.
struct player_state {
    std::string id;
    std::string nickname;
    std::string avatar_url;
    int level = 1;                   // counts from 1
    std::int64_t respect_points = 0; // total, across every rank
    std::int64_t money = 0;          // cash
    std::int64_t max_money = 0;      // the wallet's capacity
    std::int64_t gold = 0;
    std::string active_trigger;      // a pending tutorial trigger, empty when none
    std::vector<courier_state> couriers;  // the runner slots, in slot order
    police_state police;
    int tile_index = 0;              // the map tile the player last stood on
    friend bool operator==(const player_state&, const player_state&) = default;
};

// A player of the game as other screens see it (dealers, chat partners, the player itself).
class Profile {
public:
    virtual ~Profile() = default;
    virtual const std::string& id() const = 0;
    virtual const std::string& getNickname() const = 0;
    virtual int getLevel() const = 0;
    virtual const std::string& getAvatarUrl() const = 0;
};
using ProfilePtr = holder<Profile>;

class player final : public Profile {
public:
    explicit player(player_state state) : state_(std::move(state)) { take_parts(); }

    const std::string& id() const override { return state_.id; }
    const std::string& getNickname() const override { return state_.nickname; }
    int getLevel() const override { return state_.level; }
    const std::string& getAvatarUrl() const override { return state_.avatar_url; }
    std::int64_t getRespectPoints() const { return state_.respect_points; }
    std::int64_t getMoney() const { return state_.money; }
    std::int64_t getMaxMoney() const { return state_.max_money; }
    std::int64_t getGold() const { return state_.gold; }
    const std::string& getActiveTrigger() const { return state_.active_trigger; }
    int getTileIndex() const { return state_.tile_index; }

    // The runner slots, indexed from 0; rebuilt from every server state.
    const native_list<holder<Courier>>& getCouriers() const { return couriers_; }
    // The police exposure; the same object for the player's life, its state refreshed from
    // every server state.
    holder<PoliceExposure> getPoliceExposure() const { return holder<PoliceExposure>(exposure_); }

    // Local changes a screen shows before the server confirms them (a paid heat drop); the
    // next server state replaces them. Gold never goes below 0; a negative amount is ignored.
    void removeGold(std::int64_t amount);
    void addGold(std::int64_t amount);

    // Adds respect points locally (the activity report's points); the level follows the
    // levels' thresholds. Negative points are ignored.
    void addRespectPoints(std::int64_t points);

    void lockUpdates();
    void unlockUpdates();
    int lock_count() const { return locks_; }

    // Runs after every change of the player's state (no arguments).
    signal_proxy<> getStatsChangedSignalProxy() const { return stats_changed_.proxy(); }

    // --- the core's side ---
    const player_state& state() const { return state_; }
    // A server answer's state: applies at once, or is kept aside while updates are held.
    void apply_server_state(player_state state);
    // The latest server state kept aside while updates are held.
    const std::optional<player_state>& held_state() const { return held_; }

private:
    void take_parts();  // the couriers and the exposure from `state_`

    player_state state_;
    native_list<holder<Courier>> couriers_;
    std::shared_ptr<PoliceExposure> exposure_ = std::make_shared<PoliceExposure>();
    std::optional<player_state> held_;
    int locks_ = 0;
    native_signal_source<> stats_changed_;
};
using player_ptr = holder<player>;

// The player object, or nothing before the first login answer and after `Player_Destroy`.
player_ptr Player_GetInstance();
bool Player_IsCreated();
void Player_Destroy();

namespace native {

// Creates the player from a server answer, or updates the one there is.
void receive_player_state(player_state state);

// The level of a number of respect points: the highest level whose threshold it reaches.
// The levels database sets the thresholds (index 0 = level 1) when it loads.
void set_level_thresholds(std::vector<std::int64_t> thresholds);
int level_for_points(std::int64_t respect_points);

}  // namespace native
}  // namespace velmora2
