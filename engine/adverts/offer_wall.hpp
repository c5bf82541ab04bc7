#pragma once
// The offer wall: a page of the advertiser's offers that pay the player gold for completing
// them. The game asks whether the wall is available, shows it for its gold currency's id at the
// wall's service, and registers the callback the wall runs when the player has earned points.
//
// The earned-points callback: the wall's service names it by a dotted path that the game
// registers once ("ui.store_view.ad_finished"). Here the path is only the callback's name, kept
// beside a typed callback that the game hands over with it: the wall runs that one callback,
// never a function looked up by a name it was given, so no text of the wall's side ever
// chooses what runs. Registering again replaces it.
//
// Headless: availability is a setting (none at first); showing the wall is recorded (the
// currency id of each showing) and an open wall stays open until it is closed; the test (or
// the app's simulation) makes the player earn points, which runs the callback on the caller's
// turn. The points themselves are the advertiser's to pay, on the game server.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class offer_wall_service {
public:
    using earned_points_callback = std::function<void()>;

    // --- what the game calls ---
    bool is_available() const { return available_; }
    // Shows the wall for the currency (recorded); nothing when the wall is not available.
    void show(const std::string& currency_id);
    void set_earned_points_callback(std::string path, earned_points_callback callback);
    const std::string& earned_points_callback_path() const { return path_; }

    // --- what tests and the app drive ---
    void set_available(bool available) { available_ = available; }
    bool open() const { return open_; }
    void close() { open_ = false; }
    // The player earned `points` (above 0) on the wall: the callback runs. False when no
    // callback is registered (the points wait on the advertiser's side) or the points are none.
    bool earn_points(std::int64_t points);
    const std::vector<std::string>& shown() const { return shown_; }
    std::int64_t points_earned() const { return points_; }

private:
    bool available_ = false;
    bool open_ = false;
    std::string path_;
    earned_points_callback callback_;
    std::vector<std::string> shown_;
    std::int64_t points_ = 0;
};

offer_wall_service& offer_wall();

}  // namespace engine
