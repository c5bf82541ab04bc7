/*
 * Sends each location, reported or mock, through one step that stores it, records it and signals
 * it. A device report takes that step at once or, under a lock, waits in a single slot that a
 * newer report overwrites. Releasing the last lock empties the slot through the same step.
 */
#include "engine/location/location_provider.hpp"

#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

const char* location_error_name(location_error e) {
    switch (e) {
    case location_error::not_supported: return "not_supported";
    case location_error::denied: return "denied";
    case location_error::timeout: return "timeout";
    case location_error::other: return "other";
    }
    return "other";
}

std::string describe(const location& l) {
    if (!l.valid) return "invalid";
    char text[64];
    // Six decimals always, so 52.52 reads "52.520000"; text too long for the buffer is cut, not
    // overrun.
    std::snprintf(text, sizeof text, "%.6f,%.6f", l.latitude, l.longitude);
    return text;
}

void location_provider::record(std::string event) {
    if (recording()) events_.push_back(std::move(event));
}

void location_provider::lock_updates() {
    ++locks_;
    record("lock " + std::to_string(locks_));
}

void location_provider::unlock_updates() {
    if (locks_ == 0) {
        logs().error("location provider: updates unlocked without a lock");
        return;
    }
    --locks_;
    record("unlock " + std::to_string(locks_));
    if (locks_ == 0 && held_) {
        location l = *held_;
        // Emptied before the signal runs, so a handler that locks again and reports can leave a
        // new location here without losing it.
        held_.reset();
        apply(l);
    }
}

void location_provider::set_mock_location(const location& l) {
    mock_ = l;
    record("mock " + describe(l));
    apply(l);
}

void location_provider::report_location(const location& l) {
    if (locks_ > 0) {
        held_ = l;
        record("held " + describe(l));
        return;
    }
    apply(l);
}

void location_provider::report_failure(location_error e) {
    record(std::string("failure ") + location_error_name(e));
    failure_signal.notify(e);
}

void location_provider::apply(const location& l) {
    // Stored before the signal, so a handler asking `current()` already sees the new location.
    current_ = l;
    record("update " + describe(l));
    // A copy: a handler may report again or set a mock location.
    location passed = l;
    update_signal.notify(passed);
}

location_provider& locations() { return service<location_provider>(); }

}  // namespace engine
