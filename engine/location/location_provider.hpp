#pragma once
// The location provider: the device's current location and whether it is valid, an update
// signal and a failure signal, counted update locks and a mock location. Headless: the device
// side (`report_location`, `report_failure`) is driven by the app and by tests.
//
// Locks: while any lock is held a reported location is kept aside and no update signal runs;
// when the last lock goes, the latest location kept aside becomes current and the update
// signal runs once with it. Locks nest (each `lock_updates` needs its `unlock_updates`); an
// unlock without a lock is logged and changes nothing. The provider starts with one lock
// held, so nothing reaches the game before it has said it is ready by its first unlock.
//
// Failures (not supported, denied, timeout, any other error) run the failure signal at once,
// locked or not: a failure is news the player is told about, not a location to hold back.
//
// The mock location becomes current at once and runs the update signal, whether updates are
// locked or not (the game sets it from its own failure handling, while it holds a lock); a
// location the device reports later replaces it.
//
// The provider is obtained once at start (`wake`), which is when a phone asks the player for
// the location permission; `woken()` tells tests it happened.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"

namespace engine {

struct location {
    double latitude = 0;
    double longitude = 0;
    bool valid = false;
    // The radius, in metres, within which the device is sure of the position (0: exact).
    double horizontal_accuracy = 0;
    friend bool operator==(const location&, const location&) = default;
};

enum class location_error { not_supported, denied, timeout, other };
const char* location_error_name(location_error e);

class location_provider {
public:
    const location& current() const { return current_; }
    bool valid() const { return current_.valid; }

    native_signal<const location&> update_signal;
    native_signal<location_error> failure_signal;

    void lock_updates();
    void unlock_updates();
    int lock_count() const { return locks_; }
    bool locked() const { return locks_ > 0; }

    void set_mock_location(const location& l);
    // The last mock location set, if any.
    const std::optional<location>& mock_location() const { return mock_; }

    void wake() { woken_ = true; }
    bool woken() const { return woken_; }

    // --- the device's side ---
    void report_location(const location& l);
    void report_failure(location_error e);
    // A location reported while locked, waiting for the last unlock.
    const std::optional<location>& held() const { return held_; }

    // Every event in order ("update 52.52,13.40", "failure denied", "lock 2", "unlock 1",
    // "mock invalid") while the engine's record switch is on.
    const std::vector<std::string>& events() const { return events_; }

private:
    void apply(const location& l);
    void record(std::string event);

    location current_;
    std::optional<location> held_;
    std::optional<location> mock_;
    int locks_ = 1;
    bool woken_ = false;
    std::vector<std::string> events_;
};

location_provider& locations();

// "52.520000,13.405000", or "invalid".
std::string describe(const location& l);

}  // namespace engine
