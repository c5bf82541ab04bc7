#pragma once
// Local notifications: messages the phone shows at a time of its own clock while the app is
// not in front. The app schedules them with an identifier, a title, a text and a device time
// in seconds, and cancels all of its own at once.
//
// Contract:
// - `schedule` replaces a pending notification with the same identifier (a phone keeps one per
//   identifier), so scheduling the same set twice leaves one set pending;
// - `cancel_all` drops every pending notification of the app;
// - `pending()` is what the phone would still show, in the order scheduled (a replaced one
//   takes its new place at the end); it is state, kept whatever the record switch says;
// - while the engine's record switch is on, every call is also written to `calls()` in order
//   ("schedule <identifier> at <time>", "cancel all"), so a test sees what was cancelled too.
//
// An identifier that is empty, or a time that is not a finite number, is refused: logged as an
// error, nothing scheduled, and the answer is false. Headless: nothing is ever shown.
//
// The device clock (`device_clock()`) is the phone's own time in seconds, on which the
// notifications fire: the system clock, until a test sets it (then it stays where it is set,
// moved only by `set` and `advance`).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct local_notification {
    std::string identifier;
    std::string title;
    std::string text;
    double time = 0;  // device clock, seconds
    friend bool operator==(const local_notification&, const local_notification&) = default;
};

class local_notifications_service {
public:
    bool schedule(std::string identifier, std::string title, std::string text, double time);
    void cancel_all();

    const std::vector<local_notification>& pending() const { return pending_; }
    // The pending notification with that identifier, or null.
    const local_notification* find(std::string_view identifier) const;
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<local_notification> pending_;
    std::vector<std::string> calls_;
};

local_notifications_service& local_notifications();

class device_clock_service {
public:
    // Seconds since the epoch of the system clock, or the time set.
    double now() const;
    void set(double seconds) { set_ = seconds; }
    void advance(double seconds) { set_ = now() + seconds; }
    bool fixed() const { return set_.has_value(); }

private:
    std::optional<double> set_;
};

device_clock_service& device_clock();

}  // namespace engine
