/*
 * Exercises the signal, the delegator and the recursive lock. A signal passes a call to its slots,
 * and a delegator passes a named operation to the delegates that have filled it in; both have to
 * cope with receivers that leave in the middle of a pass. Connections and delegate registrations
 * are the handles that undo a connect or an add. Many tests let the receivers write into one
 * shared list and compare it whole, so an extra call fails just as a missing one does.
 */
#include "game/scripts/util/signal.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "game/scripts/util/delegator.hpp"
#include "game/scripts/util/recursive_lock.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::log_level;

class signals : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        util::bootstrap();
    }
};

// A plain function cannot capture, so it finds the list through this pointer. A test must set it
// before notifying the slot, and it is good only until that test's list goes.
std::vector<std::string>* plain_calls = nullptr;
void plain_slot(int v) { plain_calls->push_back("plain" + std::to_string(v)); }

// Two methods of one signature let the tests tell apart slots that share an object from slots that
// share a method.
struct widget {
    std::vector<std::string>* calls;
    void on_a(int v) { calls->push_back("a" + std::to_string(v)); }
    void on_b(int v) { calls->push_back("b" + std::to_string(v)); }
};

TEST_F(signals, notify_without_slots_does_nothing) {
    util::signal<int> s;
    s.notify(1);
    EXPECT_TRUE(s.empty());
}

TEST_F(signals, same_function_or_method_is_held_once) {
    std::vector<std::string> calls;
    plain_calls = &calls;
    util::signal<int> s;
    widget w{&calls};
    s.connect(&plain_slot);
    s.connect(&plain_slot);
    s.connect(&w, &widget::on_a);
    s.connect(&w, &widget::on_a);
    s.connect(&w, &widget::on_b);
    // Five connects leave three slots. A slot is known by its function, or by object and method
    // together, so on_a and on_b of one widget count separately.
    EXPECT_EQ(s.size(), 3u);
    s.notify(1);
    // Sorted so that the test does not depend on the order in which slots run.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "plain1"}));
}

TEST_F(signals, disconnect_forms) {
    std::vector<std::string> calls;
    plain_calls = &calls;
    util::signal<int> s;
    widget w{&calls}, other{&calls};
    s.connect(&plain_slot);
    s.connect(&w, &widget::on_a);
    s.connect(&w, &widget::on_b);
    s.connect(&other, &widget::on_a);
    auto lambda = s.connect([&](int) { calls.push_back("lambda"); });
    s.disconnect(&w);  // every method of the object
    // Five slots less the two methods of w; the same method on the other widget stays.
    EXPECT_EQ(s.size(), 3u);
    s.disconnect(&other, &widget::on_a);
    s.disconnect(&plain_slot);
    s.disconnect(&other, &widget::on_b);  // not connected: nothing happens
    EXPECT_EQ(s.size(), 1u);
    lambda.disconnect();
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(lambda.active());
    s.notify(3);
    EXPECT_TRUE(calls.empty());
}

struct counter {
    int* hits;
    void on_hit(int v) const { *hits += v; }
};

TEST_F(signals, any_callable_or_const_method_connects) {
    util::signal<int> s;
    int hits = 0;
    counter c{&hits};
    // Being static, it can be used by the lambda without a capture. A lambda without captures
    // converts to a plain function pointer, which gives the signal something to compare.
    static int plain_hits = 0;
    // A static outlives the test body, so it is reset in case the test runs again in the same
    // process.
    plain_hits = 0;
    auto no_captures = [](int v) { plain_hits += v; };
    s.connect(no_captures);
    s.connect(no_captures);  // a function without captures is held once
    s.connect([&hits](int v) { hits += 10 * v; });
    s.connect(&c, &counter::on_hit);
    s.connect(&c, &counter::on_hit);
    EXPECT_EQ(s.size(), 3u);
    s.notify(1);
    EXPECT_EQ(plain_hits, 1);
    // The capturing lambda adds 10 * 1 and the const method adds 1. Had the method been held
    // twice, the sum would be 12.
    EXPECT_EQ(hits, 11);
    s.disconnect(&c, &counter::on_hit);
    s.disconnect(no_captures);
    EXPECT_EQ(s.size(), 1u);
    const util::connection handle = s.connect([](int) {});
    s.disconnect(handle);  // a const handle disconnects as well
    EXPECT_FALSE(handle.active());
    EXPECT_EQ(s.size(), 1u);
}

TEST_F(signals, slots_removed_during_a_pass_are_skipped) {
    util::signal<> s;
    std::vector<std::string> calls;
    // Declared ahead of the slots because the first slot reaches both handles by reference while
    // it runs.
    util::connection self, victim;
    // During its own call this slot removes itself and a later slot and connects a new one. The
    // running pass must call neither the removed victim nor the newcomer.
    self = s.connect([&] {
        calls.push_back("self");
        self.disconnect();
        victim.disconnect();
        s.connect([&] { calls.push_back("added"); });
    });
    victim = s.connect([&] { calls.push_back("victim"); });
    s.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    // The newcomer is heard from the second pass on, and only once, since the slot that added it
    // has gone.
    s.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "added"}));
}

TEST_F(signals, scoped_connection_disconnects_with_its_owner) {
    util::signal<> s;
    int n = 0;
    {
        engine::scoped_connection c = s.connect([&] { ++n; });
        s.notify();
    }
    s.notify();
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(s.empty());
}

TEST_F(signals, invalid_slots_are_reported_and_ignored) {
    util::signal<int> s;
    s.connect(std::function<void(int)>{});
    // The casts give the null pointers a type, so that the overloads taking an object are chosen.
    s.connect(static_cast<widget*>(nullptr), &widget::on_a);
    s.disconnect(static_cast<const void*>(nullptr));
    auto e = log_texts(log_level::error);
    // One error for each of the three bad calls: an empty function, a null object, and a null
    // disconnect.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NE(e[0].find("invalid argument type passed to signal_interface.connect, function or table expected."),
              std::string::npos);
    EXPECT_NE(e[2].find("invalid argument type passed to signal_interface.disconnect, function or table expected."),
              std::string::npos);
    EXPECT_TRUE(s.empty());
}

// An operation left empty means that the delegate does not respond to it.
struct chat_delegate {
    std::function<void(const std::string&)> stanza_received;
    std::function<void(int)> auth_state_changed;
};

TEST_F(signals, delegator_sends_named_operations) {
    util::delegator<chat_delegate> d;
    std::vector<std::string> calls;
    chat_delegate a{[&](const std::string& s) { calls.push_back("a:" + s); }, nullptr};
    chat_delegate b{nullptr, [&](int) { calls.push_back("b"); }};
    // The registrations are kept in variables because a registration that goes takes its delegate
    // with it.
    auto ra = d.add_delegate(&a);
    auto rb = d.add_delegate(&b);
    // Adding a delegate twice throws, unlike a signal, which quietly holds a repeated function
    // once.
    EXPECT_THROW((void)d.add_delegate(&a), util::assertion_error);
    d.notify(&chat_delegate::stanza_received, std::string("hi"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:hi"}));
    // The error comes from b, which has no stanza_received; a was called all the same.
    EXPECT_EQ(log_texts(log_level::error), (std::vector<std::string>{"responder not found"}));
    d.remove_delegate(&b);
    // A second removal finds nothing and does nothing. That leaves a alone, which has no
    // auth_state_changed, so the next notify logs the second error.
    d.remove_delegate(&b);
    d.notify(&chat_delegate::auth_state_changed, 1);
    EXPECT_EQ(log_texts(log_level::error).size(), 2u);
    d.clear_delegates();
    EXPECT_EQ(d.delegate_count(), 0u);
}

TEST_F(signals, delegator_skips_delegates_removed_during_a_pass) {
    util::delegator<chat_delegate> d;
    std::vector<std::string> calls;
    chat_delegate second{[&](const std::string&) { calls.push_back("second"); }, nullptr};
    chat_delegate first{[&](const std::string&) {
                            calls.push_back("first");
                            d.remove_delegate(&second);
                        },
                        nullptr};
    // Added in this order so that the first delegate has its turn before the one it removes.
    auto r1 = d.add_delegate(&first);
    auto r2 = d.add_delegate(&second);
    d.notify(&chat_delegate::stanza_received, std::string("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

// A screen that observes a delegator holds its registration: it is removed when the screen
// goes, also when the screen goes in the middle of a pass.
struct chat_screen {
    std::vector<std::string>* calls;
    chat_delegate delegate;
    // Declared after the delegate, so it is built after it and destroyed before it: the delegate
    // leaves the delegator while it still exists.
    util::delegate_registration registration;
    chat_screen(util::delegator<chat_delegate>& d, std::vector<std::string>* c, std::string name)
        : calls(c), delegate{[this, name](const std::string& s) { calls->push_back(name + ":" + s); }, nullptr},
          registration(d.add_delegate(&delegate)) {}
};

TEST_F(signals, a_delegate_registration_removes_its_delegate_when_it_goes) {
    util::delegator<chat_delegate> d;
    std::vector<std::string> calls;
    // The delegator is given the address of a member, and the lambda holds this, so a screen must
    // stay where it was built; on the heap it does.
    auto inbox = std::make_unique<chat_screen>(d, &calls, "inbox");
    auto chat = std::make_unique<chat_screen>(d, &calls, "chat");
    d.notify(&chat_delegate::stanza_received, std::string("1"));
    inbox.reset();
    EXPECT_EQ(d.delegate_count(), 1u);
    d.notify(&chat_delegate::stanza_received, std::string("2"));

    // Gone during a pass, before its turn: not called.
    chat_delegate closer{[&](const std::string&) { chat.reset(); }, nullptr};
    util::delegator<chat_delegate> d2;
    // The closer is added before the screen, so it destroys the screen before the pass gets there.
    auto rc = d2.add_delegate(&closer);
    // The assignment also destroys the earlier chat screen, whose registration leaves the first
    // delegator.
    chat = std::make_unique<chat_screen>(d2, &calls, "chat2");
    d2.notify(&chat_delegate::stanza_received, std::string("3"));
    EXPECT_EQ(calls, (std::vector<std::string>{"inbox:1", "chat:1", "chat:2"}));
    EXPECT_EQ(d2.delegate_count(), 1u);
}

TEST_F(signals, a_delegate_registration_is_safe_in_every_order) {
    chat_delegate a{[](const std::string&) {}, nullptr};
    // Released by hand, then by its destructor: removed once.
    {
        util::delegator<chat_delegate> d;
        auto r = d.add_delegate(&a);
        EXPECT_TRUE(r.active());
        r.release();
        EXPECT_FALSE(r.active());
        EXPECT_EQ(d.delegate_count(), 0u);
    }
    // Removed otherwise and added again: the old handle no longer reaches the new registration.
    {
        util::delegator<chat_delegate> d;
        auto old = d.add_delegate(&a);
        d.remove_delegate(&a);
        EXPECT_FALSE(old.active());
        auto now = d.add_delegate(&a);
        old.release();
        EXPECT_TRUE(d.has_delegate(&a));
    }
    // Moved: only the new owner removes it.
    {
        util::delegator<chat_delegate> d;
        auto r = d.add_delegate(&a);
        util::delegate_registration moved = std::move(r);
        r.release();
        EXPECT_TRUE(d.has_delegate(&a));
        // Assigning an empty registration lets go of the one held before, which removes the
        // delegate.
        moved = util::delegate_registration();
        EXPECT_FALSE(d.has_delegate(&a));
    }
    // Outliving its delegator: does nothing.
    util::delegate_registration outliving;
    {
        util::delegator<chat_delegate> d;
        outliving = d.add_delegate(&a);
    }
    // The delegator went first, so the handle has to know this by itself; release must not reach
    // for an object that no longer exists.
    EXPECT_FALSE(outliving.active());
    outliving.release();
}

TEST(recursive_lock, runs_routines_at_first_lock_and_last_release) {
    std::vector<std::string> calls;
    auto lock = util::recursive_lock::create([&] { calls.push_back("lock"); }, [&] { calls.push_back("unlock"); });
    lock.lock();
    lock.lock();
    // Two locks less one release leave a count of 1, so the unlock routine has not run yet.
    lock.release();
    EXPECT_EQ(calls, (std::vector<std::string>{"lock"}));
    EXPECT_TRUE(lock.locked());
    lock.release();
    EXPECT_EQ(calls, (std::vector<std::string>{"lock", "unlock"}));
    // A release without a matching lock throws, and the count stays at 0 instead of falling to -1.
    EXPECT_THROW(lock.release(), util::assertion_error);
    EXPECT_EQ(lock.locks(), 0);
}

}  // namespace
