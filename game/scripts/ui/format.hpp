#pragma once
// The game's number and time formats for display: multipliers, durations, how long ago
// something happened, short money amounts and digit groups. Words go through message keys;
// the number layouts ("x", " k", " mil", the blank between digit groups) are the same in every
// language.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::format {

// "x" and the factor: one decimal when its fraction is above 0.05 (so 1.96 gives "x2.0"),
// none otherwise ("x2" for 2.04).
std::string modifier(double value);

// At most two units, the largest non-zero one and the next when it is non-zero: "1d 1h",
// "1d" (a minute beside a day is dropped), "59s". The long form is the time-span text
// ("1 d 1 h").
std::string duration_string(double seconds, bool long_form = false);

// How long before `later` the time `earlier` was: moments ago, minutes, hours, yesterday, and
// from two days on the earlier time's date. Both on one clock, in seconds.
std::string time_passed(double later, double earlier);

// The amount without its sign: whole below 1000, else thousands (" k") or millions (" mil")
// with one decimal unless the fraction is below 0.01 ("1 k", "1.5 k", "1000.0 k").
std::string currency_string(double amount);

// The whole part of the value in groups of three digits separated by blanks ("1 234 567");
// a negative value gets a leading minus sign.
std::string digit(double value, double base = 1000);

// The whole part of the value (toward 0) as a 64-bit whole number; nothing when the value is not
// finite or its whole part lies beyond those numbers, where a plain conversion would be undefined.
std::optional<std::int64_t> whole_part(double value);
// The whole part a screen shows of a value that may have none (it is checked before it gets
// there, so one without is a fault on the way): 0 when the value is not finite, as the game's
// other number texts show it, the nearest 64-bit whole number when it lies beyond them.
std::int64_t whole_part_shown(double value);

// The time (seconds since 1970) as a local date by a strftime-style pattern, "%x" by default.
// A pattern with letters the date formatter does not know is logged and gives the plain time.
std::string date_string(double time, std::string_view pattern = "%x");

}  // namespace ui::format
