/*
 * Checks the functions that turn numbers, durations and times into the short texts of the UI. The
 * fixture installs the message rules and a small English catalogue before each test, because the
 * duration and time texts are looked up by key. Most tests walk a table of inputs chosen at the
 * borders where a unit, a rounding or a fallback changes. Some also read the error log, to tell a
 * clean result from one that came with a complaint.
 */
#include "game/scripts/ui/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/l10n/config.hpp"
#include "tests/support/headless.hpp"

namespace {

// The English texts the formats use, as the English catalogue has them.
const std::pair<const char*, const char*> english[] = {
    {"KEY_DURATION_DAYS", "{0,int}d {1,int}h"},     {"KEY_DURATION_DAYS_SHORT", "{0,int}d"},
    {"KEY_DURATION_HOURS", "{0,int}h {1,int}m"},    {"KEY_DURATION_HOURS_SHORT", "{0,int}h"},
    {"KEY_DURATION_MINUTES", "{0,int}m {1,int}s"},  {"KEY_DURATION_MINUTES_SHORT", "{0,int}m"},
    {"KEY_DURATION_SECONDS", "{0,int}s"},           {"KEY_TIME_HINT_MOMENTS_AGO", "moments ago"},
    {"KEY_TIME_HINT_MINUTES_AGO", "{0,int}m ago"},  {"KEY_TIME_HINT_HOURS_AGO", "{0,int}h ago"},
    {"KEY_TIME_HINT_YESTERDAY", "yesterday"},       {"TIME_SPAN_WEEKS", "{0} w {1} d"},
    {"TIME_SPAN_DAYS", "{0} d {1} h"},              {"TIME_SPAN_HOURS", "{0} h {1} m"},
    {"TIME_SPAN_MINUTES", "{0} m {1} s"},           {"TIME_SPAN_SECONDS", "{0} s"},
};

class format_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        auto& registry = engine::messages();
        registry.set_rules(std::make_shared<l10n::config>(&registry));
        for (auto [key, text] : english) registry.add(key, text);
    }
};

TEST_F(format_test, modifier) {
    // A small fraction is dropped together with its decimal (2.04 gives x2), but 1.96 rounds up
    // and keeps it as x2.0, so the choice depends on the value and not on the rounded text. 1.25
    // lies exactly between two tenths and comes out as the even one, x1.2.
    const std::pair<double, const char*> cases[] = {
        {1.5, "x1.5"}, {2, "x2"}, {2.04, "x2"}, {1.96, "x2.0"}, {1.25, "x1.2"}, {3.05, "x3"}, {1.06, "x1.1"}};
    for (auto [value, text] : cases) EXPECT_EQ(ui::format::modifier(value), text) << value;
}

TEST_F(format_test, duration_string) {
    // The short form shows at most the two largest units and drops the second when it is zero.
    // 90061 is 1 day, 1 hour, 1 minute and 1 second, giving "1d 1h"; 86460 is 1 day, 0 hours and 1
    // minute, giving just "1d". Days are not gathered into weeks: 1209600 stays "14d".
    const std::pair<double, const char*> cases[] = {
        {0, "0s"},         {59.9, "59s"},       {61, "1m 1s"},   {60, "1m"},     {3600, "1h"},
        {3660, "1h 1m"},   {3601, "1h"},        {86399, "23h 59m"}, {86400, "1d"}, {86460, "1d"},
        {90061, "1d 1h"},  {1209600, "14d"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(ui::format::duration_string(seconds), text) << seconds;
}

TEST_F(format_test, duration_string_long_form_is_the_time_span) {
    EXPECT_EQ(ui::format::duration_string(90061, true), "1 d 1 h");
    // The long form has weeks and keeps a zero second unit: 5443200 seconds are 63 days, so 9
    // weeks and 0 days.
    EXPECT_EQ(ui::format::duration_string(5443200, true), "9 w 0 d");
    EXPECT_EQ(ui::format::duration_string(59, true), "59 s");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

TEST_F(format_test, time_passed) {
    const double now = 1700000000;
    // "Yesterday" goes by elapsed time, not by the calendar: it covers 86400 up to 172799 seconds.
    // Now is 22:13:20 on 14 November, so 172799 seconds earlier is already 12 November and still
    // reads "yesterday"; one second more switches to the date.
    const std::pair<double, const char*> cases[] = {
        {0, "moments ago"},      {59, "moments ago"},     {60, "1m ago"},     {119, "1m ago"},
        {3599, "59m ago"},       {3600, "1h ago"},        {86399, "23h ago"}, {86400, "yesterday"},
        {2 * 86400 - 1, "yesterday"},
        {2 * 86400, "11/12/23"},  // the earlier time's date, "%x"
    };
    for (auto [difference, text] : cases) EXPECT_EQ(ui::format::time_passed(now, now - difference), text) << difference;
}

TEST_F(format_test, currency_string) {
    // The unit is picked before rounding, so 999999 stays in thousands and reads "1000.0 k".
    // Amounts below 1000 are cut, not rounded (999.9 gives 999), and the sign is dropped
    // throughout.
    const std::pair<double, const char*> cases[] = {
        {999.9, "999"},      {0, "0"},           {1000, "1 k"},        {1500, "1.5 k"},   {2005, "2 k"},
        {2050, "2.0 k"},     {12345, "12.3 k"},  {999999, "1000.0 k"}, {1000000, "1 mil"}, {2500000, "2.5 mil"},
        {-1500, "1.5 k"},    {-999.9, "999"},    {-2500000, "2.5 mil"}, {1234567890, "1234.6 mil"},
    };
    for (auto [amount, text] : cases) EXPECT_EQ(ui::format::currency_string(amount), text) << amount;
}

TEST_F(format_test, digit) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},       {7, "7"},           {1005, "1 005"},         {1000.9, "1 000"},   {1000001, "1 000 001"},
        {1234567, "1 234 567"}, {999, "999"}, {1000, "1 000"}, {20050, "20 050"}, {-1005, "-1 005"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(ui::format::digit(value), text) << value;
    // The second argument is the divisor between groups, while the padding stays at three digits:
    // 1234 splits by 100 into 12 and 34, and 34 is written as 034.
    EXPECT_EQ(ui::format::digit(1234, 100), "12 034");
    // Dividing by 1 would never shrink the value, so this divisor is refused.
    EXPECT_THROW(ui::format::digit(5, 1), util::assertion_error);
}

// The whole part toward 0, and nothing where a plain conversion would be undefined: not finite,
// or past the 64-bit whole numbers (2^63 is the first double beyond them, -2^63 the last one in).
// The shown whole part falls back to 0 and to the nearest whole number there.
TEST_F(format_test, whole_part_and_the_whole_part_shown) {
    struct c {
        double value;
        std::optional<std::int64_t> whole;
        std::int64_t shown;
    };
    constexpr std::int64_t high = std::numeric_limits<std::int64_t>::max(), low = std::numeric_limits<std::int64_t>::min();
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Just below 2^63 doubles are 1024 apart, so the largest one that fits is 2^63 - 1024, or
    // 0x7ffffffffffffc00. Infinities show 0, unlike huge finite values, which show the nearest
    // limit.
    for (const auto& k : {c{0, 0, 0},
                          c{-0.0, 0, 0},
                          c{12.9, 12, 12},
                          c{-12.9, -12, -12},
                          c{-0.5, 0, 0},
                          c{1e15, 1000000000000000, 1000000000000000},
                          c{0x1p62, std::int64_t{1} << 62, std::int64_t{1} << 62},
                          c{std::nextafter(0x1p63, 0), 0x7ffffffffffffc00, 0x7ffffffffffffc00},
                          c{-0x1p63, low, low},
                          c{0x1p63, std::nullopt, high},
                          c{1e300, std::nullopt, high},
                          c{std::nextafter(-0x1p63, -inf), std::nullopt, low},
                          c{-1e300, std::nullopt, low},
                          c{inf, std::nullopt, 0},
                          c{-inf, std::nullopt, 0},
                          c{nan, std::nullopt, 0},
                          c{-nan, std::nullopt, 0}}) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(ui::format::whole_part(k.value), k.whole);
        EXPECT_EQ(ui::format::whole_part_shown(k.value), k.shown);
    }
}

TEST_F(format_test, date_string) {
    EXPECT_EQ(ui::format::date_string(1700000000), "11/14/23");
    EXPECT_EQ(ui::format::date_string(1700000000, "%d-%b-%Y %H:%M"), "14-Nov-2023 22:13");
    // Two hours on top of 22:13 UTC cross midnight, so the day changes as well as the hour.
    engine::messages().set_utc_offset(7200);
    EXPECT_EQ(ui::format::date_string(1700000000, "%d-%b-%Y %H:%M"), "15-Nov-2023 00:13");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    // "%s" gives the plain timestamp, without the offset still in force, and logs an error. The
    // log was checked to be empty just before, so the one entry comes from this call.
    EXPECT_EQ(ui::format::date_string(1700000000, "%s"), "1700000000");
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
}

}  // namespace
