/*
 * Works out exposure points, reset price and level for a given time from a stored police_state.
 * Price and level both build on police_points_at, so they share its cooldown and limits. Readings
 * leave the state untouched; resetHeat rewrites it.
 */
#include "native/core/police_exposure.hpp"

#include <algorithm>
#include <cmath>

namespace velmora2 {

double police_points_at(const police_state& s, double time) {
    // A time before updated_at counts as no time passed, so points never rise above the stored
    // value.
    double elapsed = std::max(0.0, time - s.updated_at);
    return std::clamp(s.points - s.cooldown_per_second * elapsed, 0.0, std::max(0.0, s.max_points));
}

std::int64_t police_reset_price_at(const police_state& s, double time) {
    double price = police_points_at(s, time) * std::max(0.0, s.reset_price_per_point);
    // A hair of rounding noise must not cost a whole gold piece.
    return static_cast<std::int64_t>(std::ceil(price - 1e-9));
}

// With 60 of 100 points cooling by 0.5 per second, 20 seconds leave 50, a share of 0.5 and level
// 3.
int police_level_at(const police_state& s, double time) {
    if (s.max_points <= 0) return 1;
    double share = police_points_at(s, time) / s.max_points;
    if (share >= 0.75) return 4;
    if (share >= 0.5) return 3;
    if (share >= 0.25) return 2;
    return 1;
}

double PoliceExposure::getHeat(double time) const {
    return state_.max_points > 0 ? getPoints(time) / state_.max_points : 0;
}

void PoliceExposure::resetHeat(double time) {
    state_.points = 0;
    state_.updated_at = time;
}

}  // namespace velmora2
