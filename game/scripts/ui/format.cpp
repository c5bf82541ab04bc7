/*
 * Turns plain doubles into the short texts the screens show. The layout helpers in the unnamed
 * namespace build the digits, while words and unit texts are looked up by key in the message
 * catalogue. A double normally passes through `whole_part` on its way to an integer text, and
 * `whole` falls back on the double's own digits when that gives nothing. The functions keep no
 * state of their own.
 */
#include "game/scripts/ui/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/l10n/style_format.hpp"

namespace ui::format {

namespace {

// The `_SHORT` keys are filled with one number, for spans whose next unit is zero. The days, hours
// and minutes keys get two, the larger unit first.
constexpr std::string_view KEY_DURATION_DAYS = "KEY_DURATION_DAYS";
constexpr std::string_view KEY_DURATION_DAYS_SHORT = "KEY_DURATION_DAYS_SHORT";
constexpr std::string_view KEY_DURATION_HOURS = "KEY_DURATION_HOURS";
constexpr std::string_view KEY_DURATION_HOURS_SHORT = "KEY_DURATION_HOURS_SHORT";
constexpr std::string_view KEY_DURATION_MINUTES = "KEY_DURATION_MINUTES";
constexpr std::string_view KEY_DURATION_MINUTES_SHORT = "KEY_DURATION_MINUTES_SHORT";
constexpr std::string_view KEY_DURATION_SECONDS = "KEY_DURATION_SECONDS";
constexpr std::string_view KEY_TIME_HINT_MOMENTS_AGO = "KEY_TIME_HINT_MOMENTS_AGO";
constexpr std::string_view KEY_TIME_HINT_MINUTES_AGO = "KEY_TIME_HINT_MINUTES_AGO";
constexpr std::string_view KEY_TIME_HINT_HOURS_AGO = "KEY_TIME_HINT_HOURS_AGO";
constexpr std::string_view KEY_TIME_HINT_YESTERDAY = "KEY_TIME_HINT_YESTERDAY";
// Looked up as a key that has no text, so the pattern itself is formatted.
constexpr std::string_view TIME_SPAN_PATTERN = "{0,time_span}";

// A number with a fixed count of decimals, rounded as printf rounds ("%.1f").
std::string fixed(double v, int decimals) {
    // Room for the longest finite double, which has 309 digits before the point, plus a sign, the
    // point and the one decimal at most that callers here ask for.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return "inf";
    return std::string(buf, r.ptr);
}

std::string whole(double v) {
    if (auto w = whole_part(v)) return std::to_string(*w);
    // Not finite ("inf", "nan"), or beyond the whole numbers of 64 bits: written digit by digit.
    return fixed(std::trunc(v), 0);
}

// Pads an inner digit group on the left, so 7 becomes "007". It expects a value of 0 or more:
// zeros would land in front of a minus sign.
std::string three_digits(long long r) {
    std::string s = std::to_string(r);
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

// One decimal unless the fraction is below 0.01, then the whole part.
std::string scaled(double v, std::string_view unit) {
    // 1020 reaches this as 1.02 and gives "1.0 k", while 1005 arrives as 1.005, has a fraction
    // below 0.01 and gives "1 k".
    double fraction = v - std::floor(v);
    std::string text = fraction < 0.01 ? whole(v) : fixed(v, 1);
    text += unit;
    return text;
}

}  // namespace

std::string modifier(double value) {
    double fraction = value - std::floor(value);
    return "x" + fixed(value, fraction > 0.05 ? 1 : 0);
}

std::string duration_string(double seconds, bool long_form) {
    auto& messages = engine::messages();
    if (long_form) return messages.lookup(TIME_SPAN_PATTERN, seconds);
    // Each total is derived from the one below it, so the remainders may be taken only after all
    // four exist. 90061 seconds give 1501 minutes, 25 hours and 1 day, then remainders of 1 hour,
    // 1 minute and 1 second, and the text uses the day and the hour.
    double s = std::floor(seconds);
    double m = std::floor(s / 60);
    double h = std::floor(m / 60);
    double d = std::floor(h / 24);
    h = std::fmod(h, 24);
    m = std::fmod(m, 60);
    s = std::fmod(s, 60);
    if (d > 0 && h > 0) return messages.lookup(KEY_DURATION_DAYS, d, h);
    if (d > 0) return messages.lookup(KEY_DURATION_DAYS_SHORT, d);
    if (h > 0 && m > 0) return messages.lookup(KEY_DURATION_HOURS, h, m);
    if (h > 0) return messages.lookup(KEY_DURATION_HOURS_SHORT, h);
    if (m > 0 && s > 0) return messages.lookup(KEY_DURATION_MINUTES, m, s);
    if (m > 0) return messages.lookup(KEY_DURATION_MINUTES_SHORT, m);
    return messages.lookup(KEY_DURATION_SECONDS, s);
}

std::string time_passed(double later, double earlier) {
    auto& messages = engine::messages();
    // Kept fractional, with strict upper bounds: exactly 60 minutes counts as 1 hour. An `earlier`
    // that lies after `later` gives a negative number and reads as moments ago. "Yesterday" means
    // 24 to 48 hours, not the calendar day.
    double minutes = (later - earlier) / 60;
    if (minutes < 1) return messages.lookup(KEY_TIME_HINT_MOMENTS_AGO);
    if (minutes < 60) return messages.lookup(KEY_TIME_HINT_MINUTES_AGO, minutes);
    if (minutes < 24 * 60) return messages.lookup(KEY_TIME_HINT_HOURS_AGO, minutes / 60);
    if (minutes < 2 * 24 * 60) return messages.lookup(KEY_TIME_HINT_YESTERDAY);
    return date_string(earlier);
}

std::string currency_string(double amount) {
    double magnitude = std::fabs(amount);
    if (magnitude < 1000) return whole(std::floor(magnitude));
    if (magnitude < 1000000) return scaled(magnitude / 1000, " k");
    return scaled(magnitude / 1000000, " mil");
}

std::string digit(double value, double base) {
    // With base 1 the division below would never shrink the value and the loop would not end.
    util::ensure(base >= 2, "digit: the base must be 2 or more");
    // Has to come before the `fmod` calls: they give NaN for an infinite value, and converting NaN
    // to an integer is undefined.
    if (!std::isfinite(value)) return fixed(value, 0);
    if (value < 0) return "-" + digit(-value, base);
    auto r = static_cast<long long>(std::floor(std::fmod(value, base)));
    value = std::floor(value / base);
    // A group is padded only while higher groups remain, so 1005 starts as "005" and ends as "1
    // 005". For 1234567 the text grows from "567" to "234 567" to "1 234 567".
    std::string text = value > 0 ? three_digits(r) : std::to_string(r);
    while (value > 0) {
        r = static_cast<long long>(std::floor(std::fmod(value, base)));
        value = std::floor(value / base);
        text = (value > 0 ? three_digits(r) : std::to_string(r)) + " " + text;
    }
    return text;
}

std::optional<std::int64_t> whole_part(double value) {
    // 2^63 is the first double past the largest 64-bit whole number; -2^63 is itself one.
    constexpr double limit = 0x1p63;
    if (!std::isfinite(value) || value >= limit || value < -limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int64_t whole_part_shown(double value) {
    if (auto w = whole_part(value)) return *w;
    if (!std::isfinite(value)) return 0;
    return value < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

std::string date_string(double time, std::string_view pattern) {
    std::string why;
    auto style = engine::parse_date_style(pattern, why);
    std::string text;
    // Two failures end in the plain seconds below: a pattern that does not parse, which is logged
    // with its reason, and a time that cannot be written, which is not logged.
    if (style && engine::append_date(text, *style, time, engine::messages().utc_offset())) return text;
    if (!style) engine::logs().error("date_string: " + why);
    return fixed(time, 0);
}

}  // namespace ui::format
