/*
 * Parses number and date patterns once into small structs, then writes values from those structs
 * without looking at the pattern text again. A parser refuses by returning nothing and filling
 * `why`, so the formatting half can rely on bounded widths and precisions and on known letters.
 * Numbers go from magnitude to digits and then through one layout step that adds sign, fill and
 * surrounding text. Dates go from seconds to calendar fields, which each letter then prints.
 * Output is appended to the caller's string.
 */
#include "engine/l10n/style_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits as a bounded number; false when it runs past `limit`.
bool read_number(std::string_view text, std::size_t& i, int limit, int& out) {
    // No digits at all gives 0 and success, so "%d" gets width 0 (no field) and "%.f" gets
    // precision 0.
    out = 0;
    while (i < text.size() && is_digit(text[i])) {
        out = out * 10 + (text[i] - '0');
        // Checked after each digit, before the next multiplication, so a long run of digits cannot
        // overflow: with limit 64 the value never passes 649.
        if (out > limit) return false;
        ++i;
    }
    return true;
}

void pad(std::string& out, std::size_t count, char c) { out.append(count, c); }

// Lays out a sign and digits in the field as printf does.
void lay_out(std::string& out, const number_style& style, char sign, std::string_view digits, bool zero_pad) {
    std::size_t length = digits.size() + (sign ? 1 : 0);
    // Prefix and suffix do not count towards the width. With "%+05d" and 42 the length is 3, so
    // the fill is 2 and the result "+0042".
    std::size_t fill = style.width > 0 && static_cast<std::size_t>(style.width) > length
                           ? static_cast<std::size_t>(style.width) - length
                           : 0;
    out += style.prefix;
    // Tested before zero padding, so '-' wins over '0': zeros on the right would change the
    // number.
    if (style.left) {
        if (sign) out += sign;
        out += digits;
        pad(out, fill, ' ');
    } else if (zero_pad) {
        if (sign) out += sign;
        pad(out, fill, '0');
        out += digits;
    } else {
        pad(out, fill, ' ');
        if (sign) out += sign;
        out += digits;
    }
    out += style.suffix;
}

// Minus beats plus and plus beats blank. The answer 0 means no sign, and `lay_out` then counts no
// room for it.
char sign_for(bool negative, const number_style& style) {
    if (negative) return '-';
    if (style.plus) return '+';
    if (style.space) return ' ';
    return 0;
}

const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const weekday_names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The gate for `append_letter`, which writes nothing for a letter it has no case for. A new letter
// must be added in both places.
constexpr std::string_view date_letters = "aAbBcdDeFHIjmMnpRStTuwxXyY";

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, so that the leap day comes last; January and February belong
    // to the year before.
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first: year -1 gives -400 /
    // 400, era -1, and `yoe` stays in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March; the 153 / 5 slope yields the uneven month lengths. 1 April gives (153 +
    // 2) / 5 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 itself era is 4 and doe 135080, which sums to 0.
    return era * 146097 + doe - 719468;
}

struct civil_time {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
    int weekday;  // 0 = Sunday
    int day_of_year;  // 1..366
    int hour, minute, second;
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Plain division would round -1 / 86400 to 0. Rounding down gives day -1, leaving 86399
    // seconds, so one second before the epoch is 23:59:59 of the previous day.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

civil_time civil_from_seconds(std::int64_t t) {
    civil_time c{};
    std::int64_t days = floor_div(t, 86400);
    std::int64_t rest = t - days * 86400;
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    // 1970-01-01 was a Thursday, hence the 4. Flooring keeps earlier days in 0..6: day -5 gives -1
    // + 7 = 6, Saturday.
    c.weekday = static_cast<int>((days + 4) - floor_div(days + 4, 7) * 7);
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would be 400, outside the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 31 gives (155 + 2) / 153 = 1, which is April, and the day
    // formula then gives 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March start: January and February go back to the following calendar year.
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    // `doy` counts from March, so the day of the year is measured afresh from 1 January.
    c.day_of_year = static_cast<int>(days - days_from_civil(c.year, 1, 1) + 1);
    return c;
}

// `digits` is a minimum that leaves out the sign, and the sign goes before the fill: -5 with four
// digits becomes "-0005".
void append_padded(std::string& out, std::int64_t v, int digits, char fill = '0') {
    char buf[24];
    bool negative = v < 0;
    // Negated as unsigned, because the smallest 64-bit value has no positive signed counterpart.
    auto magnitude = negative ? -static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    auto length = static_cast<int>(r.ptr - buf);
    if (negative) out += '-';
    for (int i = length; i < digits; ++i) out += fill;
    out.append(buf, r.ptr);
}

// Combined forms call back into this function for their parts, so 'c' at the epoch in UTC reads
// "Thu Jan  1 00:00:00 1970", the day padded with a blank by 'e'.
void append_letter(std::string& out, char letter, const civil_time& c) {
    switch (letter) {
        case 'a': out.append(weekday_names[c.weekday], 3); break;
        case 'A': out += weekday_names[c.weekday]; break;
        case 'b': out.append(month_names[c.month - 1], 3); break;
        case 'B': out += month_names[c.month - 1]; break;
        case 'c':
            append_letter(out, 'a', c);
            out += ' ';
            append_letter(out, 'b', c);
            out += ' ';
            append_letter(out, 'e', c);
            out += ' ';
            append_letter(out, 'T', c);
            out += ' ';
            append_letter(out, 'Y', c);
            break;
        case 'd': append_padded(out, c.day, 2); break;
        case 'e': append_padded(out, c.day, 2, ' '); break;
        case 'D':
        case 'x':
            append_letter(out, 'm', c);
            out += '/';
            append_letter(out, 'd', c);
            out += '/';
            append_letter(out, 'y', c);
            break;
        case 'F':
            append_letter(out, 'Y', c);
            out += '-';
            append_letter(out, 'm', c);
            out += '-';
            append_letter(out, 'd', c);
            break;
        case 'H': append_padded(out, c.hour, 2); break;
        // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 01.
        case 'I': append_padded(out, c.hour % 12 == 0 ? 12 : c.hour % 12, 2); break;
        case 'j': append_padded(out, c.day_of_year, 3); break;
        case 'm': append_padded(out, c.month, 2); break;
        case 'M': append_padded(out, c.minute, 2); break;
        case 'n': out += '\n'; break;
        case 'p': out += c.hour < 12 ? "AM" : "PM"; break;
        case 'R':
            append_letter(out, 'H', c);
            out += ':';
            append_letter(out, 'M', c);
            break;
        case 'S': append_padded(out, c.second, 2); break;
        case 't': out += '\t'; break;
        case 'T':
        case 'X':
            append_letter(out, 'H', c);
            out += ':';
            append_letter(out, 'M', c);
            out += ':';
            append_letter(out, 'S', c);
            break;
        // Here Monday is 1 and Sunday 7, while 'w' keeps Sunday as 0.
        case 'u': append_padded(out, c.weekday == 0 ? 7 : c.weekday, 1); break;
        case 'w': append_padded(out, c.weekday, 1); break;
        // Floored so that a negative year still gives 0..99: year -1 gives -1 + 100 = 99.
        case 'y': append_padded(out, c.year - floor_div(c.year, 100) * 100, 2); break;
        case 'Y': append_padded(out, c.year, 1); break;
        default: break;
    }
}

}  // namespace

std::optional<number_style> parse_number_style(std::string_view pattern, bool real, std::string& why) {
    number_style style;
    bool seen = false;
    // Points at the text being collected: the prefix until the conversion has been read, the
    // suffix afterwards.
    std::string* literal = &style.prefix;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c != '%') {
            *literal += c;
            ++i;
            continue;
        }
        // Handled before the `seen` check, so "%%" may occur any number of times beside the one
        // conversion.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            *literal += '%';
            i += 2;
            continue;
        }
        if (seen) {
            why = "more than one conversion in \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
        seen = true;
        ++i;
        // Flags come in any order and may repeat. A leading 0 is taken here, so "%05d" means zero
        // padding with width 5.
        for (; i < pattern.size(); ++i) {
            char f = pattern[i];
            if (f == '-') style.left = true;
            else if (f == '+') style.plus = true;
            else if (f == ' ') style.space = true;
            else if (f == '0') style.zero = true;
            else if (f == '#') style.alternate = true;
            else break;
        }
        if (!read_number(pattern, i, max_style_width, style.width)) {
            why = "field width above " + std::to_string(max_style_width) + " in \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            if (!read_number(pattern, i, max_style_precision, style.precision)) {
                why = "precision above " + std::to_string(max_style_precision) + " in \"" + std::string(pattern) + "\"";
                return std::nullopt;
            }
        }
        // Must come before the next character is read: "%5" ends here.
        if (i >= pattern.size()) {
            why = "unfinished conversion in \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
        char conversion = pattern[i++];
        // A length modifier lands here as the conversion letter, so "%ld" is refused for its 'l'.
        bool fits = real ? (conversion == 'f' || conversion == 'F') : (conversion == 'd' || conversion == 'i');
        if (!fits) {
            why = std::string("conversion '%") + conversion + "' does not fit a " + (real ? "real" : "whole") +
                  " number in \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
        if (!real && style.alternate) {
            why = "flag '#' does not fit a whole number in \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
        style.conversion = conversion == 'i' ? 'd' : conversion;
        literal = &style.suffix;
    }
    if (!seen) {
        why = "no conversion in \"" + std::string(pattern) + "\"";
        return std::nullopt;
    }
    return style;
}

void append_integer(std::string& out, const number_style& style, std::int64_t value) {
    char buf[24];
    bool negative = value < 0;
    auto magnitude = negative ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string_view digits;
    std::string padded;
    // As in printf, zero with precision 0 has no digits; sign, padding and literal text still
    // appear.
    if (style.precision == 0 && magnitude == 0) {
        digits = {};
    } else {
        auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
        digits = std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
        // Precision is a minimum count of digits: "%.3d" with 7 gives "007". `digits` then views
        // `padded`, which must live until the layout is done.
        if (style.precision > 0 && digits.size() < static_cast<std::size_t>(style.precision)) {
            padded.assign(static_cast<std::size_t>(style.precision) - digits.size(), '0');
            padded += digits;
            digits = padded;
        }
    }
    // As in printf, a precision switches zero padding off for whole numbers.
    lay_out(out, style, sign_for(negative, style), digits, style.zero && !style.left && style.precision < 0);
}

void append_real(std::string& out, const number_style& style, double value) {
    // Reads the sign bit, not value < 0, so negative zero keeps its minus as in printf.
    bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    bool upper = style.conversion == 'F';
    // Zero padding is off for these words, since "000inf" would make no sense.
    if (!std::isfinite(value)) {
        std::string_view word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        lay_out(out, style, sign_for(negative, style), word, false);
        return;
    }
    char buf[400];  // the largest double with 32 decimals fits well within this
    int precision = style.precision < 0 ? 6 : style.precision;
    // One byte is held back for the point that the '#' flag may add below.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::fixed, precision);
    if (r.ec != std::errc{}) {
        lay_out(out, style, sign_for(negative, style), "inf", false);
        return;
    }
    if (style.alternate && precision == 0) *r.ptr++ = '.';
    lay_out(out, style, sign_for(negative, style), std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)),
            style.zero && !style.left);
}

std::optional<date_style> parse_date_style(std::string_view pattern, std::string& why) {
    date_style style;
    // Extends the last piece if it is literal, otherwise opens a new one, so "%d-%b" becomes three
    // pieces: d, "-", b.
    auto literal = [&style]() -> std::string& {
        if (style.pieces.empty() || style.pieces.back().letter != 0) style.pieces.push_back({});
        return style.pieces.back().literal;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            literal() += c;
            continue;
        }
        if (i + 1 >= pattern.size()) {
            why = "unfinished conversion at the end of \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
        char letter = pattern[++i];
        if (letter == '%') {
            literal() += '%';
        } else if (date_letters.find(letter) != std::string_view::npos) {
            style.pieces.push_back({letter, {}});
        } else {
            why = std::string("unknown date conversion '%") + letter + "' in \"" + std::string(pattern) + "\"";
            return std::nullopt;
        }
    }
    return style;
}

bool append_date(std::string& out, const date_style& style, double seconds, std::int64_t utc_offset) {
    // Beyond some hundred thousand years the calendar arithmetic would overflow; no message
    // has any use for such times.
    constexpr double limit = 1e13;
    // Checked before anything is appended; it also keeps the conversion to a whole number within
    // range.
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit) return false;
    // Rounds down, so -0.5 belongs to the second before the epoch. The offset is added before the
    // split, so day and weekday follow local time too.
    civil_time c = civil_from_seconds(static_cast<std::int64_t>(std::floor(seconds)) + utc_offset);
    for (const auto& piece : style.pieces) {
        if (piece.letter == 0) out += piece.literal;
        else append_letter(out, piece.letter, c);
    }
    return true;
}

}  // namespace engine
