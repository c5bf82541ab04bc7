/*
 * Tests reading and writing date stamps and finding one in a delayed message. A table of texts is
 * turned into seconds since 1970, the device clock into a stamp and back, and messages with and
 * without a delay child are compared.
 */
#include "game/scripts/social/xmpp_ext/xep_0082.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/notifications/local_notifications.hpp"
#include "tests/support/chat.hpp"
#include "tests/support/headless.hpp"

namespace {

using social::xmpp_ext::time;

TEST(date_time_test, stamps_read_into_seconds_since_1970) {
    constexpr double day = 86400;
    const double d2024 = 19723 * day;  // 2024-01-01T00:00:00Z
    struct stamp_case {
        const char* stamp;
        double seconds;
    };
    // 10:20:30 is 37230 seconds into the day, and 29 February is 31 + 28 = 59 days after 1
    // January. The date may follow other text but needs a four-digit year and hyphens; without one
    // the result is 0, the same as for 1970-01-01.
    const std::vector<stamp_case> cases = {
        {"2024-01-01T00:00:00Z", d2024},
        {"2024-01-01T10:20:30Z", d2024 + 37230},
        {"2024-01-01T10:20:30.123+02:00", d2024 + 37230},  // fraction and zone are not read
        {"2024-01-01T10:20:30.5Z", d2024 + 37230},
        {"2024-01-01", d2024},                       // a date alone: midnight
        {"2024-01-01 no time here", d2024 + 43200},  // text without a time: noon
        {"2024-01-01 at T10:20:30", d2024 + 37230},
        {"sent on 2024-01-01T00:00:01Z", d2024 + 1},
        {"2024-02-29T00:00:00Z", d2024 + 59 * day},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2023-13-01T00:00:00Z", d2024},  // month 13 carries over
        {"", 0},
        {"yesterday", 0},
        {"24-01-01T00:00:00Z", 0},
        {"2024/01/01", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(time(c.stamp), c.seconds) << c.stamp;
}

class delay_stamp_test : public velmora_test::headless {};

TEST_F(delay_stamp_test, the_device_clock_as_a_stamp_with_every_leading_zero) {
    // Single-digit fields show the padding, and 5.9 seconds must come out as 05: the fraction is
    // cut, not rounded, so reading the stamp back gives 5.
    engine::device_clock().set(19723 * 86400.0 + 3 * 3600 + 4 * 60 + 5.9);
    EXPECT_EQ(social::xmpp_ext::delay_stamp(), "2024-01-01T03:04:05Z");
    social::xmpp_ext::date_time ext;
    EXPECT_EQ(ext.delay_stamp(), "2024-01-01T03:04:05Z");
    EXPECT_EQ(ext.time(ext.delay_stamp()), 19723 * 86400.0 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(ext.name(), "proto.xep_0082");
    EXPECT_EQ(ext.alias(), "date_time");
}

TEST_F(delay_stamp_test, a_delay_child_gives_its_stamp) {
    EXPECT_EQ(social::xmpp_ext::stamp_of(velmora_test::private_message(1, "a")), std::nullopt);
    EXPECT_EQ(social::xmpp_ext::stamp_of(velmora_test::private_message(1, "a", {}, "2024-01-01T00:00:00Z")),
              "2024-01-01T00:00:00Z");
    auto bare = velmora_test::private_message(1, "a");
    bare.children.push_back(engine::stanza::element("delay"));
    // An empty string, not nullopt, lets a caller tell a delay without a stamp from no delay at
    // all.
    EXPECT_EQ(social::xmpp_ext::stamp_of(bare), "") << "a delay without a stamp";
}

}  // namespace
