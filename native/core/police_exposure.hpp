#pragma once
// The player's police exposure (`PoliceExposure`) and runner slots (`Courier`), as the server
// last gave them.
//
// Heat is counted in exposure points up to a maximum. The points cool down on the server
// clock at a steady rate from the moment the server last set them, so every reading takes the
// server time it is asked for. Dropping the heat costs gold: the reset price at a time is the
// points left then times the price of one point, rounded up; 0 when nothing is left to drop.
// The simulated server charges by the same rule from its own state.

#include <cstdint>
#include <string>

namespace velmora2 {

struct police_state {
    double points = 0;                // at `updated_at`
    double max_points = 100;
    double updated_at = 0;            // server time of the last change
    double cooldown_per_second = 0;   // points that cool off per second
    double reset_price_per_point = 0; // gold per point
    friend bool operator==(const police_state&, const police_state&) = default;
};

// Points left at a time, price of dropping them, and the heat level (1 to 4) by the share of
// the maximum: below a quarter safe, then suspicious, alert, and from three quarters danger.
double police_points_at(const police_state& s, double time);
std::int64_t police_reset_price_at(const police_state& s, double time);
int police_level_at(const police_state& s, double time);

class PoliceExposure {
public:
    explicit PoliceExposure(police_state s = {}) : state_(s) {}

    double getPoints(double time) const { return police_points_at(state_, time); }
    double getMaxPoints() const { return state_.max_points; }
    // Points as a share of the maximum, 0 to 1.
    double getHeat(double time) const;
    int getLevel(double time) const { return police_level_at(state_, time); }
    std::int64_t getResetPrice(double time) const { return police_reset_price_at(state_, time); }

    // The local drop of a paid reset: no points from `time` on.
    void resetHeat(double time);
    const police_state& state() const { return state_; }
    // Puts a state back (a refused reset restores what it dropped).
    void restore(const police_state& s) { state_ = s; }

private:
    police_state state_;
};

// One runner slot: its character's tag (1 to 8) and what it does.
struct courier_state {
    int tag = 1;
    int state = 0;  // Courier::STATE_*
    friend bool operator==(const courier_state&, const courier_state&) = default;
};

class Courier {
public:
    static constexpr int STATE_FREE = 0;       // waits at home for a deal
    static constexpr int STATE_DELIVERING = 1; // on its way with a deal
    static constexpr int STATE_FINISHED = 2;   // back with goods or cash to collect

    explicit Courier(courier_state s = {}) : state_(s) {}
    int getTag() const { return state_.tag; }
    int getState() const { return state_.state; }
    bool isFree() const { return state_.state == STATE_FREE; }

private:
    courier_state state_;
};

}  // namespace velmora2
