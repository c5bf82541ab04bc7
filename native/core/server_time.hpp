#pragma once
// The server's clock, in seconds, on which every game timer runs (deliveries, boosts, heat
// cool-down, quests, offers). The native core keeps it; the app advances it with the frame
// loop, the login sets it from the server's answer, and tests set it by hand.

#include "engine/core/connections.hpp"

namespace velmora2 {

// Seconds on the server's clock.
double server_time();

namespace native {

class server_clock {
public:
    double now() const { return now_; }
    void set(double seconds) { now_ = seconds; }
    // Moves the clock on by `dt` seconds; a negative, NaN or infinite step is ignored (the
    // server's clock never runs backwards on its own).
    void advance(double dt);

private:
    double now_ = 0;
};

// The native core's clock (a platform-side service: `engine::reset_services()` rebuilds it).
server_clock& clock();

// Advances the core's clock with the engine's frame loop while it lives: each frame moves the
// clock on by the frame's seconds. The app holds one for its run; tests set the clock instead.
class clock_driver {
public:
    clock_driver();
    ~clock_driver();
    clock_driver(const clock_driver&) = delete;
    clock_driver& operator=(const clock_driver&) = delete;

private:
    engine::connection_id id_ = 0;
};

}  // namespace native
}  // namespace velmora2
