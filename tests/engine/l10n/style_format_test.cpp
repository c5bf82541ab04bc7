/*
 * Compares the engine's own number and date formatters with the C library over tables of patterns
 * and values. A pattern is first parsed into a style, or refused with a reason, and the style is
 * then used to append values to a string. The accepted patterns must agree with snprintf or
 * strftime character for character, and separate tests list the patterns and times that have to be
 * refused.
 */
#include "engine/l10n/style_format.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

// The C library serves only as the reference the hand-written formatters are checked against,
// with fixed patterns of this test.
std::string c_integer(const std::string& pattern, long long v) {
    std::string c = pattern;
    // The search starts after the percent sign, so literal text in front of it is not mistaken for
    // the conversion. Its letter is widened to match the long long argument: "%+05d" becomes
    // "%+05lld".
    auto at = c.find_first_of("di", c.find('%') + 1);
    c.replace(at, 1, "lld");
    char buf[256];
    std::snprintf(buf, sizeof buf, c.c_str(), v);
    return buf;
}

std::string c_real(const std::string& pattern, double v) {
    // The longest case fits: 1e300 with "%.32f" needs 301 digits, a point and 32 decimals, 334
    // characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern.c_str(), v);
    return buf;
}

TEST(style_format, whole_numbers_match_printf) {
    // Includes flags that cancel each other: "-" and a precision both switch off zero padding, "+"
    // wins over a blank, and "%.0d" prints nothing for 0. The closing bar makes padding on the
    // right visible.
    const char* patterns[] = {"%d",   "%+d",  "% d",    "%5d",  "%-5d|", "%05d", "%+05d", "%.3d",  "%8.3d",
                              "%-+6d", "%.0d", "%i",    "%+d%%", "x%dy", "%- 4d|", "%0-4d|", "%+ d", "%08.3d"};
    // The smallest value has no positive counterpart in 64 bits, so simply negating it would
    // overflow.
    const long long values[] = {0, 1, -1, 42, -42, 123456, std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
    for (const char* pattern : patterns) {
        std::string why;
        auto style = engine::parse_number_style(pattern, false, why);
        ASSERT_TRUE(style) << pattern << ": " << why;
        for (long long v : values) {
            std::string out;
            engine::append_integer(out, *style, v);
            EXPECT_EQ(out, c_integer(pattern, v)) << pattern << " " << v;
        }
    }
}

TEST(style_format, reals_match_printf) {
    const char* patterns[] = {"%f",     "%.2f",   "%3.2f", "%+.1f", "% .3f", "%08.2f", "%-8.2f|", "%#.0f",
                              "%.0f",   "%F",     "%10.4f", "%.32f", "%+08.1f", "%.1f%%"};
    // 2.5 and 3.5 are exact ties, which "%.0f" rounds to the even neighbour, 2 and 4. Negative
    // zero keeps its sign, and infinity is padded with blanks even under a zero flag.
    const double values[] = {0.0,  -0.0, 1.25,  2.675, -3.14159, 1e10, 0.001, -0.001, 2.5, 3.5, 1e-7,
                             123456789.987654321, 1.96, 0.05, 1e300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const char* pattern : patterns) {
        std::string why;
        auto style = engine::parse_number_style(pattern, true, why);
        ASSERT_TRUE(style) << pattern << ": " << why;
        for (double v : values) {
            std::string out;
            engine::append_real(out, *style, v);
            EXPECT_EQ(out, c_real(pattern, v)) << pattern << " " << v;
        }
    }
}

TEST(style_format, refused_number_patterns) {
    // The flag says whether a real number is wanted: "%f" is refused for integers and "%d" for
    // reals. "%.33f" is just past the 32 decimals accepted above.
    const std::pair<const char*, bool> cases[] = {
        {"", false},     {"plain", false}, {"%", false},     {"%s", false},    {"%n", false},   {"%x", false},
        {"%ld", false},  {"%lld", false},  {"%*d", false},   {"%.*d", false},  {"%d%d", false}, {"%65d", false},
        {"%#d", false},  {"%f", false},    {"%d", true},     {"%e", true},     {"%g", true},    {"%.33f", true},
        {"%1$d", false}, {"%-", false},    {"%5", false},    {"%Lf", true},    {"%p", false},   {"%c", false}};
    for (auto [pattern, real] : cases) {
        std::string why;
        EXPECT_FALSE(engine::parse_number_style(pattern, real, why)) << pattern;
        // A refusal must also give its reason, because the caller has nothing else to report.
        EXPECT_FALSE(why.empty()) << pattern;
    }
}

std::string c_date(const char* pattern, std::time_t t) {
    std::tm tm{};
    // Splits the time in UTC, which matches the offset of 0 passed to append_date.
    gmtime_r(&t, &tm);
    char buf[256];
    std::strftime(buf, sizeof buf, pattern, &tm);
    return buf;
}

TEST(style_format, dates_match_strftime_in_the_c_locale) {
    // strftime takes its names from the process locale, so the reference is only stable once this
    // is set.
    std::setlocale(LC_TIME, "C");
    const char* patterns[] = {"%d-%b-%Y", "%x", "%X", "%c", "%a %A %b %B", "%D %F %T %R", "%e|%j|%u|%w|%y",
                              "%I:%M %p", "100%% %H%n%t"};
    // Times before 1970 need rounding down, not towards zero: -1 is 23:59:59 on 31 December 1969.
    // The large negative value falls in 1899, before the year from which std::tm counts. 0 and the
    // last value are midnight and noon, the two cases where "%I" shows 12.
    const std::time_t times[] = {0, 1700000000, 951782400 /* 29 Feb 2000 */, 1709164800 /* 29 Feb 2024 */,
                                 -1, -86400 * 365 * 71LL, 4102444799 /* 31 Dec 2099 */, 1704067200 + 43200};
    for (const char* pattern : patterns) {
        std::string why;
        auto style = engine::parse_date_style(pattern, why);
        ASSERT_TRUE(style) << pattern << ": " << why;
        for (std::time_t t : times) {
            std::string out;
            ASSERT_TRUE(engine::append_date(out, *style, static_cast<double>(t), 0));
            EXPECT_EQ(out, c_date(pattern, t)) << pattern << " " << t;
        }
    }
}

TEST(style_format, dates_refuse_unknown_letters_and_odd_times) {
    // Real strftime letters such as %G, %s and %z are refused as well, so a pattern the C library
    // accepts is not necessarily accepted here.
    const char* refused[] = {"%Q", "%", "%d %", "%Ey", "%Oy", "%s", "%G", "%z", "%Z"};
    for (const char* pattern : refused) {
        std::string why;
        EXPECT_FALSE(engine::parse_date_style(pattern, why)) << pattern;
    }
    std::string why;
    auto style = engine::parse_date_style("%Y", why);
    ASSERT_TRUE(style);
    std::string out;
    // Neither NaN nor 1e300 can be turned into a calendar date. The call returns false and must
    // leave the output untouched, which the check for an empty string confirms after both.
    EXPECT_FALSE(engine::append_date(out, *style, std::nan(""), 0));
    EXPECT_FALSE(engine::append_date(out, *style, 1e300, 0));
    EXPECT_TRUE(out.empty());
    // A time with a fraction is accepted.
    EXPECT_TRUE(engine::append_date(out, *style, 1700000000.9, 0));
    EXPECT_EQ(out, "2023");
}

}  // namespace
