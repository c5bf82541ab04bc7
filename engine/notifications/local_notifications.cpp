/*
 * Holds pending notifications in a plain list and supplies the clock their times refer to.
 * Scheduling checks the input, drops an entry with the same identifier and appends the new one, so
 * an identifier occurs at most once. Nothing here compares the list with the clock: entries leave
 * only by replacement or cancelling.
 */
#include "engine/notifications/local_notifications.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

namespace {
std::string time_text(double t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", t);
    return buffer;
}
}  // namespace

bool local_notifications_service::schedule(std::string identifier, std::string title, std::string text,
                                           double time) {
    if (identifier.empty() || !std::isfinite(time)) {
        logs().error("local notification refused: " +
                     (identifier.empty() ? std::string("no identifier") : "time of '" + identifier + "' is not a number"));
        return false;
    }
    std::erase_if(pending_, [&](const local_notification& n) { return n.identifier == identifier; });
    // Recorded before the push, which moves the identifier away. A time of 12.5 is written as
    // "12.500".
    if (recording()) calls_.push_back("schedule " + identifier + " at " + time_text(time));
    pending_.push_back({std::move(identifier), std::move(title), std::move(text), time});
    return true;
}

void local_notifications_service::cancel_all() {
    pending_.clear();
    if (recording()) calls_.push_back("cancel all");
}

const local_notification* local_notifications_service::find(std::string_view identifier) const {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const local_notification& n) { return n.identifier == identifier; });
    // Points into the list, so the pointer must not be kept across a later `schedule` or
    // `cancel_all`.
    return it == pending_.end() ? nullptr : &*it;
}

local_notifications_service& local_notifications() { return service<local_notifications_service>(); }

double device_clock_service::now() const {
    if (set_) return *set_;
    using namespace std::chrono;
    // Counting in double keeps the fraction of a second.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

device_clock_service& device_clock() { return service<device_clock_service>(); }

}  // namespace engine
