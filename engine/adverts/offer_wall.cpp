/*
 * Keeps the wall's open flag, its showings and the points total, and runs the registered callback
 * when points are earned.
 */
#include "engine/adverts/offer_wall.hpp"

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace engine {

void offer_wall_service::show(const std::string& currency_id) {
    // A refused showing is neither recorded nor opens the wall.
    if (!available_) {
        logs().error("offer wall: shown while it is not available");
        return;
    }
    shown_.push_back(currency_id);
    open_ = true;
}

void offer_wall_service::set_earned_points_callback(std::string path, earned_points_callback callback) {
    path_ = std::move(path);
    callback_ = std::move(callback);
}

bool offer_wall_service::earn_points(std::int64_t points) {
    if (points <= 0 || !callback_) return false;
    // Added before the callback runs, so the callback already sees the new total in
    // points_earned().
    points_ += points;
    logs().info("offer wall: " + std::to_string(points) + " points earned; calling " + log_safe(path_));
    auto callback = callback_;  // the callback may register another
    callback();
    return true;
}

offer_wall_service& offer_wall() { return service<offer_wall_service>(); }

}  // namespace engine
