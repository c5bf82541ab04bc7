/*
 * Checks the local notification service as a phone-free record of what was asked for. Accepted
 * requests go on a pending list keyed by identifier and, while the recorder is on, into a call log
 * as well; refused ones reach neither and log an error. The last test covers the device clock,
 * which follows the system until it is set.
 */
#include "engine/notifications/local_notifications.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"
#include "tests/support/headless.hpp"

namespace {

using local_notifications_test = velmora_test::headless;

TEST_F(local_notifications_test, schedules_in_order_and_replaces_by_identifier) {
    auto& n = engine::local_notifications();
    EXPECT_TRUE(n.schedule("a", "Velmora", "first", 100));
    EXPECT_TRUE(n.schedule("b", "Velmora", "second", 50));
    EXPECT_TRUE(n.schedule("a", "Velmora", "again", 200));
    // Three accepted calls leave two entries, since the second "a" replaces the first. Scheduling
    // order and time order agree here: 50, then 200.
    ASSERT_EQ(n.pending().size(), 2u);
    EXPECT_EQ(n.pending()[0], (engine::local_notification{"b", "Velmora", "second", 50}));
    EXPECT_EQ(n.pending()[1], (engine::local_notification{"a", "Velmora", "again", 200}));
    ASSERT_NE(n.find("a"), nullptr);
    EXPECT_EQ(n.find("a")->text, "again");
    EXPECT_EQ(n.find("c"), nullptr);
}

TEST_F(local_notifications_test, cancel_all_drops_every_pending_one_and_is_recorded) {
    auto& n = engine::local_notifications();
    n.schedule("a", "Velmora", "x", 1.5);
    n.cancel_all();
    EXPECT_TRUE(n.pending().empty());
    // The time is written with three decimals, and cancelling clears the pending list but not the
    // log.
    EXPECT_EQ(n.calls(), (std::vector<std::string>{"schedule a at 1.500", "cancel all"}));
}

TEST_F(local_notifications_test, refuses_what_no_phone_would_take) {
    auto& n = engine::local_notifications();
    EXPECT_FALSE(n.schedule("", "Velmora", "x", 1));
    EXPECT_FALSE(n.schedule("a", "Velmora", "x", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(n.schedule("a", "Velmora", "x", std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(n.pending().empty());
    EXPECT_TRUE(n.calls().empty());
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 3u);
}

TEST_F(local_notifications_test, pending_is_state_whatever_the_record_switch_says) {
    engine::recorder().record(false);
    engine::local_notifications().schedule("a", "Velmora", "x", 1);
    // Switching the recorder off empties the call log's input only; pending requests are still
    // kept.
    EXPECT_EQ(engine::local_notifications().pending().size(), 1u);
    EXPECT_TRUE(engine::local_notifications().calls().empty());
    engine::recorder().record(true);
    engine::reset_services();
    EXPECT_TRUE(engine::local_notifications().pending().empty());
}

TEST_F(local_notifications_test, the_device_clock_stays_where_a_test_sets_it) {
    EXPECT_FALSE(engine::device_clock().fixed());
    EXPECT_GT(engine::device_clock().now(), 1'600'000'000.0) << "the system clock until set";
    engine::device_clock().set(1'000);
    engine::device_clock().advance(2.5);
    // Once set, real time no longer counts: 1000 plus 2.5 gives 1002.5.
    EXPECT_DOUBLE_EQ(engine::device_clock().now(), 1'002.5);
}

}  // namespace
