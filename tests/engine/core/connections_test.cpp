/*
 * Checks the engine's signals: the order in which handlers run, what happens when handlers come
 * and go during a notification, and how scoped handles end a subscription. The handlers append to
 * a list of calls, and comparing that list shows who ran, when and how often. The frame loop is
 * tested through the same pattern, with ticks in place of notifications. A last test covers the
 * digest helpers.
 */
#include "engine/core/connections.hpp"

#include <gtest/gtest.h>

#include "engine/core/digest.hpp"
#include "engine/core/frame_loop.hpp"
#include "tests/support/headless.hpp"

namespace {

class frame_loop : public velmora_test::headless {};

// After `b` is disconnected the other two keep their places, so the second tick gives "a0.250000"
// and then "c". The steps 0.5 and 0.25 are exact in binary and add up to 0.75.
TEST_F(frame_loop, handlers_run_in_registration_order_with_dt) {
    std::vector<std::string> calls;
    auto& frames = engine::frames();
    frames.connect([&](double dt) { calls.push_back("a" + std::to_string(dt)); });
    auto b = frames.connect([&](double) { calls.push_back("b"); });
    frames.connect([&](double) { calls.push_back("c"); });
    tick(0.5);
    frames.disconnect(b);
    tick(0.25);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0.500000", "b", "c", "a0.250000", "c"}));
    EXPECT_EQ(frames.frame_count(), 2u);
    EXPECT_DOUBLE_EQ(frames.elapsed(), 0.75);
}

TEST(native_signal, disconnect_inside_a_notification_is_safe) {
    engine::native_signal<int> signal;
    std::vector<std::string> calls;
    engine::connection_id second = 0;
    // The handler reads both ids when it runs, not when it is connected, so `second` is already
    // set by then.
    engine::connection_id first = signal.connect([&](int v) {
        calls.push_back("first" + std::to_string(v));
        signal.disconnect(first);   // itself
        signal.disconnect(second);  // one that has not run yet
        // A handler added during a notification waits for the next one: notify(1) leaves only
        // "first1", and notify(2) adds "late".
        signal.connect([&](int) { calls.push_back("late"); });
    });
    second = signal.connect([&](int) { calls.push_back("second"); });
    signal.notify(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
    signal.notify(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "late"}));
    // Disconnecting an id that is already gone returns false and changes nothing.
    EXPECT_FALSE(signal.disconnect(first));
    EXPECT_NE(first, second);
}

TEST(native_signal, an_empty_handler_is_skipped) {
    engine::native_signal<int> signal;
    int calls = 0;
    // Connecting null is allowed; calling an empty std::function would throw, hence the check that
    // notify does not.
    signal.connect(nullptr);
    signal.connect([&](int) { ++calls; });
    EXPECT_NO_THROW(signal.notify(1));
    EXPECT_EQ(calls, 1);
}

TEST(scoped_connection, disconnects_when_it_goes_and_when_assigned_over) {
    engine::native_signal<int> signal;
    std::vector<std::string> calls;
    {
        engine::scoped_connection a = signal.connect_scoped([&](int v) { calls.push_back("a" + std::to_string(v)); });
        engine::scoped_connection b = signal.connect_scoped([&](int v) { calls.push_back("b" + std::to_string(v)); });
        EXPECT_TRUE(a.active());
        EXPECT_TRUE(signal.connected(a.id()));
        signal.notify(1);
        b = signal.connect_scoped([&](int v) { calls.push_back("c" + std::to_string(v)); });  // b's handler goes
        signal.notify(2);
        // The subscription moves with the handle, so "a3" still appears although `a` is inactive.
        // Both remaining handlers go at the closing brace, and notify(4) reaches nobody.
        engine::scoped_connection moved = std::move(a);
        EXPECT_FALSE(a.active());
        a.disconnect();  // the moved-from handle cuts nothing
        signal.notify(3);
    }
    signal.notify(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "c2", "a3", "c3"}));
    EXPECT_EQ(signal.size(), 0u);
}

TEST(scoped_connection, a_handle_outliving_its_signal_does_nothing) {
    engine::scoped_connection kept;
    {
        engine::native_signal<> signal;
        kept = signal.connect_scoped([] {});
        EXPECT_TRUE(kept.active());
    }
    // The handle notices that its signal is gone, so asking it is allowed at any time.
    EXPECT_FALSE(kept.active());
    kept.disconnect();  // and its destructor: nothing to reach
    SUCCEED();
}

TEST(scoped_connection, is_inactive_once_its_handler_is_disconnected_another_way) {
    engine::native_signal<> signal;
    engine::scoped_connection by_id = signal.connect_scoped([] {});
    signal.disconnect(by_id.id());
    EXPECT_FALSE(by_id.active());
    engine::scoped_connection all = signal.connect_scoped([] {});
    signal.disconnect_all();
    EXPECT_FALSE(all.active());
}

TEST(scoped_connection, a_handle_dropped_during_a_notification_skips_its_handler) {
    engine::native_signal<> signal;
    std::vector<std::string> calls;
    engine::scoped_connection second;
    engine::scoped_connection first = signal.connect_scoped([&] {
        calls.push_back("first");
        // Assigning an empty handle drops the old subscription, so "second" is missing even from
        // the notification already under way.
        second = engine::scoped_connection();  // ends the subscription before its turn
    });
    second = signal.connect_scoped([&] { calls.push_back("second"); });
    signal.notify();
    signal.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
}

TEST(digest, md5_and_url_encoding) {
    EXPECT_EQ(engine::md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::md5_hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The two bytes of "é" are encoded one by one as %C3%A9, while "~", "-", "_" and "." stay as
    // they are.
    EXPECT_EQ(engine::url_encode("a b&c=d/é~-_."), "a%20b%26c%3Dd%2F%C3%A9~-_.");
}

}  // namespace
