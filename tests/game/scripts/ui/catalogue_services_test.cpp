// What the quests' timer, the fame-drop notice and the private chat take from the shipped
// catalogues: the long duration form (the time-span rule with its default texts) and the two
// date patterns, handed to the date formatter.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/l10n/date_formats.hpp"
#include "game/scripts/ui/format.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

class catalogue_services_test : public velmora_test::dialog_fixture {};

TEST_F(catalogue_services_test, the_long_duration_is_the_two_largest_units_of_the_time_span) {
    constexpr double m = 60, h = 3600, d = 86400, w = 7 * d;
    const std::pair<double, const char*> cases[] = {
        {0, "0 s"},                 // a timer past its expiry
        {59, "59 s"},
        {59.5, "59.5 s"},           // a fraction stays in the seconds
        {m, "1 m 0 s"},
        {m + 1, "1 m 1 s"},
        {h, "1 h 0 m"},
        {h + 59 * m + 59, "1 h 59 m"},
        {d + h + m, "1 d 1 h"},
        {6 * d + 23 * h, "6 d 23 h"},
        {w, "1 w 0 d"},
        {9 * w + 3 * d + 5 * h, "9 w 3 d"},
    };
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(ui::format::duration_string(seconds, true), text) << seconds;
        EXPECT_EQ(engine::messages().lookup("{0,time_span}", seconds), text) << seconds;
    }
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

TEST_F(catalogue_services_test, the_date_patterns_give_the_local_hour_and_minute) {
    EXPECT_EQ(l10n::today_date_pattern(), "Today, %H:%M");
    EXPECT_EQ(l10n::yesterday_date_pattern(), "Yesterday, %H:%M");
    // 2023-11-14 22:13:20 UTC, seen one and a half hours east of UTC.
    constexpr double t = 1'700'000'000;
    engine::messages().set_utc_offset(5400);
    EXPECT_EQ(ui::format::date_string(t, l10n::today_date_pattern()), "Today, 23:43");
    EXPECT_EQ(ui::format::date_string(t - 86400, l10n::yesterday_date_pattern()), "Yesterday, 23:43");
    engine::messages().set_utc_offset(0);
    EXPECT_EQ(ui::format::date_string(t, l10n::today_date_pattern()), "Today, 22:13");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

}  // namespace
