/*
 * Turns durations and ages in seconds into message texts. Each method picks a message key by the
 * largest unit that applies and passes the numbers to look_up, which asks the platform's registry
 * or, without one, falls back to stand_by_lookup.
 */
#include "game/scripts/l10n/config.hpp"

#include <cmath>

#include "game/scripts/lib/bootstrap.hpp"

namespace l10n {

namespace {

constexpr std::string_view TIME_SPAN_WEEKS = "TIME_SPAN_WEEKS";
constexpr std::string_view TIME_SPAN_DAYS = "TIME_SPAN_DAYS";
constexpr std::string_view TIME_SPAN_HOURS = "TIME_SPAN_HOURS";
constexpr std::string_view TIME_SPAN_MINUTES = "TIME_SPAN_MINUTES";
constexpr std::string_view TIME_SPAN_SECONDS = "TIME_SPAN_SECONDS";
constexpr std::string_view TIME_MORE_THAN_WEEK_AGO = "TIME_MORE_THAN_WEEK_AGO";
constexpr std::string_view TIME_A_WEEK_AGO = "TIME_A_WEEK_AGO";
constexpr std::string_view TIME_DAYS_AGO = "TIME_DAYS_AGO";
constexpr std::string_view TIME_HOURS_AGO = "TIME_HOURS_AGO";
constexpr std::string_view TIME_MINUTES_AGO = "TIME_MINUTES_AGO";
constexpr std::string_view TIME_SECONDS_AGO = "TIME_SECONDS_AGO";

// The modulo whose result has the sign of the divisor.
double floored_mod(double a, double b) {
    double r = std::fmod(a, b);
    // fmod takes the sign of the dividend: for -5 and 60 it gives -5, and adding 60 makes it 55.
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

}  // namespace

// Keeps the pointer and not a copy, so the registry must outlive this object; null selects the
// fallback lookup.
config::config(const engine::message_registry* platform) : platform_(platform) {}

std::string config::look_up(std::string_view key, std::initializer_list<engine::message_arg> args) const {
    std::span<const engine::message_arg> list(args.begin(), args.size());
    if (!platform_) return stand_by_lookup(key, list);
    return platform_->lookup(key, list);
}

std::string config::time_span(double seconds) const {
    double t = seconds;
    // Peels off one unit at a time. For 3725, s is 5 and 62 minutes remain, then m is 2 and h is
    // 1, so the hours message gets 1 and 2 and the seconds are dropped.
    double s = floored_mod(t, 60);
    t = (t - s) / 60;
    double m = floored_mod(t, 60);
    t = (t - m) / 60;
    double h = floored_mod(t, 24);
    t = (t - h) / 24;
    double d = floored_mod(t, 7);
    double w = (t - d) / 7;
    if (w > 0) return look_up(TIME_SPAN_WEEKS, {w, d});
    if (d > 0) return look_up(TIME_SPAN_DAYS, {d, h});
    if (h > 0) return look_up(TIME_SPAN_HOURS, {h, m});
    if (m > 0) return look_up(TIME_SPAN_MINUTES, {m, s});
    return look_up(TIME_SPAN_SECONDS, {s});
}

std::string config::time_passed(double t) const {
    // The limits are 8 days and 7 days, so "a week ago" covers just the eighth day.
    if (t >= 691200) return look_up(TIME_MORE_THAN_WEEK_AGO, {});
    if (t >= 604800) return look_up(TIME_A_WEEK_AGO, {});
    // Rounds down to whole units: 90000 seconds give 1 day.
    if (t >= 86400) return look_up(TIME_DAYS_AGO, {std::floor(t / 86400)});
    if (t >= 3600) return look_up(TIME_HOURS_AGO, {std::floor(t / 3600)});
    if (t >= 60) return look_up(TIME_MINUTES_AGO, {std::floor(t / 60)});
    // Below a minute the value is passed as it is, fractions included.
    return look_up(TIME_SECONDS_AGO, {t});
}

// Only exactly 1 is "one"; 0 and 1.5 are "other".
std::string config::plural_class(double number) const { return number == 1 ? "one" : "other"; }

// Prints the key with its arguments, such as "TIME_SPAN_HOURS (1, 2)", but returns the key alone.
std::string stand_by_lookup(std::string_view key, std::span<const engine::message_arg> args) {
    std::string line(key);
    line += " (";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ", ";
        engine::append_plain(line, args[i]);
    }
    line += ')';
    util::print(line);
    return std::string(key);
}

}  // namespace l10n
