/*
 * Turns chat time stamps into seconds, makes stamps from the device clock and reads the one a
 * delayed stanza carries. `time` scans the text itself: `digits_at` approves a field, `number_at`
 * reads it, and `days_from_civil` turns the date into a day count.
 */
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"

#include <cstdint>

#include "engine/notifications/local_notifications.hpp"

namespace social::xmpp_ext {

namespace {

// A field that would run past the end counts as no match, which lets callers probe near the end of
// the text.
bool digits_at(std::string_view s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Checks nothing itself: `digits_at` must have accepted the same range first.
int number_at(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (any month from 1 to 12).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01, y becomes 1969,
    // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

double time(std::string_view stamp) {
    // The first yyyy-mm-dd.
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i + 10 <= stamp.size(); ++i) {
        if (digits_at(stamp, i, 4) && stamp[i + 4] == '-' && digits_at(stamp, i + 5, 2) && stamp[i + 7] == '-' &&
            digits_at(stamp, i + 8, 2)) {
            at = i;
            break;
        }
    }
    if (at == std::string_view::npos) return 0;
    std::int64_t year = number_at(stamp, at, 4);
    std::int64_t month0 = number_at(stamp, at + 5, 2) - 1;  // may be -1 (month 00) or above 11
    const int day = number_at(stamp, at + 8, 2);
    // Month 13 gives month0 12, so the year gains one and the month becomes January; month 00
    // gives -1, which is December of the year before.
    year += month0 >= 0 ? month0 / 12 : -1;
    month0 = ((month0 % 12) + 12) % 12;
    const std::string_view rest = stamp.substr(at + 10);
    int hours = 0, minutes = 0, seconds = 0;
    if (!rest.empty()) {
        hours = 12;
        for (std::size_t i = 0; i + 9 <= rest.size(); ++i) {
            if (rest[i] == 'T' && digits_at(rest, i + 1, 2) && rest[i + 3] == ':' && digits_at(rest, i + 4, 2) &&
                rest[i + 6] == ':' && digits_at(rest, i + 7, 2)) {
                hours = number_at(rest, i + 1, 2);
                minutes = number_at(rest, i + 4, 2);
                seconds = number_at(rest, i + 7, 2);
                break;
            }
        }
    }
    // The day is added after the conversion, so one past the month's end carries over: 2023-02-30
    // is 1 February plus 29 days, 2 March.
    const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month0 + 1), 1) + (day - 1);
    return static_cast<double>(days * 86400 + hours * 3600 + minutes * 60 + seconds);
}

std::string delay_stamp() { return engine::xmpp_stamp(engine::device_clock().now()); }

std::optional<std::string> stamp_of(const engine::stanza& s) {
    const engine::stanza* delay = jabber_layer::get_stanza_child(s, "delay");
    if (!delay) return std::nullopt;
    const std::string* stamp = delay->attribute("stamp");
    // An empty text, unlike none, tells the caller that the stanza was delayed though its time is
    // unknown.
    return stamp ? *stamp : std::string();
}

}  // namespace social::xmpp_ext
