/*
 * Drives the animation factory with hand-made time steps and compares, update by update, which
 * step and stop routines ran and with which values. Records made by build are bound to a key; the
 * routines write into a trace, which is emptied after an update so that each comparison sees only
 * new events. The idle counter of a key is the second thing watched: it is 0 while the record
 * runs, 1 after the update with its last step, and the stop routine runs when it reaches 3. The
 * later tests call bind and cancel from inside those routines, where the order within a single
 * update matters.
 */
#include "game/scripts/ui/animations/factory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"

namespace {

using ui::animations::build;
using ui::animations::factory;
using ui::animations::record;
using ui::animations::record_ptr;

// "%g" drops trailing zeros and rounds to six significant digits, so 10.0 reads "10" and the
// rounding errors of summed time steps don't show in the expected texts.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Steps write "name value", stops "name stop", in the order they ran.
class trace {
public:
    // The routine keeps a pointer to this trace, so the trace must outlive the records that hold
    // it. The tests declare it before the factory for that reason: it is then destroyed after it.
    std::function<void(record&, double)> step(std::string name) {
        return [this, name](record&, double v) { events_.push_back(name + " " + number(v)); };
    }
    std::function<void(record&)> stop(std::string name) {
        return [this, name](record&) { events_.push_back(name + " stop"); };
    }
    void note(std::string text) { events_.push_back(std::move(text)); }
    // Taking also clears, so an empty text means that nothing ran since the last take.
    std::string take() {
        std::string out;
        for (const auto& e : events_) out += (out.empty() ? "" : ", ") + e;
        events_.clear();
        return out;
    }

private:
    std::vector<std::string> events_;
};

// One expected update: what ran, and the watched key's idle counter after it.
struct frame {
    std::string events;
    int idle;
};

// The trace is emptied after each update, which ties every event to the update that caused it. The
// checks don't abort, so a first wrong update still lets the later ones be compared.
void expect_frames(trace& tr, factory& runner, const std::string& key, double dt, const std::vector<frame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        runner.update(dt);
        EXPECT_EQ(tr.take(), frames[i].events) << "update " << i + 1;
        EXPECT_EQ(runner.idle(key), frames[i].idle) << "update " << i + 1;
    }
}

struct record_case {
    const char* name;
    // A function instead of a ready record, because the routines must point at the trace made for
    // that case in the loop below.
    std::function<record(trace&)> make;
    double dt;
    std::vector<frame> frames;
};

TEST(ui_animations_factory, records_update_by_update) {
    // A step shows the time gathered before its own update, so the first one always shows the
    // start value or, for a duration of 0, the end. In the delay case 0.5 falls to 0.2 and then
    // -0.1 without a step; the third update shows 0, the fourth 0.3 / 0.5 = 0.6, and the fifth
    // would be 1.2 but is clamped to 1.
    const record_case cases[] = {
        // The worked example: two passes, the second running back; `stop` two updates after
        // the last step.
        {"oscillating, two passes",
         [](trace& tr) {
             // Each pass takes three updates, at progress 0, 0.5 and 1. The ends are swapped
             // between passes, so 10 shows twice in a row: as the end of the first pass and the
             // start of the second.
             return record{.duration = 0.5, .from = 0, .to = 10, .times = 2, .step = tr.step("r"), .stop = tr.stop("r"),
                           .oscillate = true};
         },
         0.25,
         {{"r 0", 0}, {"r 5", 0}, {"r 10", 0}, {"r 10", 0}, {"r 5", 0}, {"r 0", 1}, {"", 2}, {"r stop", 3}, {"", 4}}},
        {"two passes without oscillating start again from `from`",
         [](trace& tr) {
             // Here the ends stay as they are, so the value jumps from 10 back to 0 between the
             // passes.
             return record{.duration = 0.5, .from = 0, .to = 10, .times = 2, .step = tr.step("r"), .stop = tr.stop("r")};
         },
         0.25,
         {{"r 0", 0}, {"r 5", 0}, {"r 10", 0}, {"r 0", 0}, {"r 5", 0}, {"r 10", 1}, {"", 2}, {"r stop", 3}}},
        {"defaults: one pass of a second from 0 to 1",
         [](trace& tr) { return record{.step = tr.step("r"), .stop = tr.stop("r")}; },
         0.5,
         {{"r 0", 0}, {"r 0.5", 0}, {"r 1", 1}, {"", 2}, {"r stop", 3}}},
        {"times 0 runs one pass",
         [](trace& tr) { return record{.duration = 0.5, .times = 0, .step = tr.step("r"), .stop = tr.stop("r")}; },
         0.25,
         {{"r 0", 0}, {"r 0.5", 0}, {"r 1", 1}, {"", 2}, {"r stop", 3}}},
        // The update in which the delay runs out does no step; the overshoot is not carried.
        {"delay counts down update by update",
         [](trace& tr) { return record{.duration = 0.5, .delay = 0.5, .step = tr.step("r"), .stop = tr.stop("r")}; },
         0.3,
         {{"", 0}, {"", 0}, {"r 0", 0}, {"r 0.6", 0}, {"r 1", 1}, {"", 2}, {"r stop", 3}}},
        // Progress beyond 1 is clamped: the last step is the end value.
        {"a last step past the end shows the end value",
         [](trace& tr) { return record{.duration = 0.4, .from = 2, .to = 4, .step = tr.step("r")}; },
         0.3,
         {{"r 2", 0}, {"r 3.5", 0}, {"r 4", 1}}},
        {"subfunction shapes the progress",
         [](trace& tr) {
             // Half-way the progress 0.5 becomes 0.25, hence 25 of 100. Only the progress is
             // shaped; the mapping onto the range comes after it.
             return record{.duration = 1, .from = 0, .to = 100, .step = tr.step("r"),
                           .subfunction = [](double p) { return p * p; }};
         },
         0.5,
         {{"r 0", 0}, {"r 25", 0}, {"r 100", 1}}},
        // A pass of duration 0 ends at its first step with the end value, also with dt 0.
        {"duration 0, dt 0",
         [](trace& tr) { return record{.duration = 0, .from = 3, .to = 7, .step = tr.step("r"), .stop = tr.stop("r")}; },
         0,
         {{"r 7", 1}, {"", 2}, {"r stop", 3}}},
        {"duration 0, oscillating passes",
         [](trace& tr) {
             // Each pass takes one update and shows its own end: 0 to 10, back to 0, then to 10
             // again.
             return record{.duration = 0, .from = 0, .to = 10, .times = 3, .step = tr.step("r"), .oscillate = true};
         },
         0,
         {{"r 10", 0}, {"r 0", 0}, {"r 10", 1}, {"", 2}}},
        {"negative or missing durations end too",
         [](trace& tr) {
             // Comparisons with NaN are false, so a record with such a duration could easily run
             // for ever. It has to behave like duration 0 and end at its first step.
             return record{.duration = std::numeric_limits<double>::quiet_NaN(), .to = 5, .step = tr.step("r")};
         },
         0.1,
         {{"r 5", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own trace and factory, since idle counters stay with a factory even
        // after a record is gone.
        trace tr;
        factory runner;
        runner.bind("r", build(c.make(tr)));
        expect_frames(tr, runner, "r", c.dt, c.frames);
    }
}

TEST(ui_animations_factory, endless_records_end_only_by_cancel_or_reset) {
    trace tr;
    factory runner;
    runner.bind("blink", build({.duration = 0.5, .from = 255, .to = 0, .times = -1, .step = tr.step("b"),
                                .stop = tr.stop("b"), .oscillate = true}));
    for (int i = 0; i < 100; ++i) runner.update(0.25);
    EXPECT_EQ(runner.idle("blink"), 0);
    // 99 updates make 33 whole passes, and the hundredth is the first step of pass 34. Iterations
    // count from 1.
    EXPECT_EQ(runner.animation("blink")->iteration, 34);  // three updates a pass
    tr.take();
    // Cancel runs the stop routine at once, without the two silent updates a record has when it
    // ends by itself.
    runner.cancel("blink");
    EXPECT_EQ(tr.take(), "b stop");
    EXPECT_EQ(runner.animation("blink"), nullptr);
    // The counter remains at 0 after a cancel; only a key that was never bound has none.
    EXPECT_EQ(runner.idle("blink"), 0);
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "");

    runner.bind("blink", build({.times = -1, .step = tr.step("c"), .stop = tr.stop("c")}));
    runner.update(0.25);
    // Unlike cancel, reset drops the records without running their stop routines.
    runner.reset();
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "c 0");  // nothing stepped and no stop after the reset
    EXPECT_EQ(runner.size(), 0u);
}

TEST(ui_animations_factory, bind_replaces_without_stop) {
    trace tr;
    factory runner;
    runner.bind("k", build({.step = tr.step("old"), .stop = tr.stop("old")}));
    runner.update(0.5);
    // The new record starts from its own beginning: it shows 0, not the progress of the record it
    // replaces.
    runner.bind("k", build({.step = tr.step("new"), .stop = tr.stop("new")}));
    runner.update(0.5);
    EXPECT_EQ(tr.take(), "old 0, new 0");
    EXPECT_EQ(runner.size(), 1u);
}

TEST(ui_animations_factory, binding_an_ended_key_makes_it_active_again) {
    trace tr;
    factory runner;
    runner.bind("k", build({.duration = 0, .step = tr.step("a"), .stop = tr.stop("a")}));
    runner.update(0);
    // The record has done its last step but is still bound, waiting for its stop. Binding now puts
    // the counter back to 0 and loses that stop.
    EXPECT_EQ(runner.idle("k"), 1);
    runner.bind("k", build({.duration = 0, .step = tr.step("b"), .stop = tr.stop("b")}));
    EXPECT_EQ(runner.idle("k"), 0);
    runner.update(0);
    EXPECT_EQ(tr.take(), "a 1, b 1");  // "a" was replaced: its stop never runs
}

TEST(ui_animations_factory, cancel) {
    trace tr;
    factory runner;
    runner.cancel("nothing");  // nothing bound: nothing happens, no counter appears
    EXPECT_EQ(runner.idle("nothing"), std::nullopt);

    runner.bind("k", build({.times = -1, .step = tr.step("k"), .stop = tr.stop("k")}));
    // No update came in between: the stop routine runs even for a record that never stepped.
    runner.cancel("k");
    EXPECT_EQ(tr.take(), "k stop");
    runner.cancel("k");  // already unbound
    EXPECT_EQ(tr.take(), "");
    EXPECT_EQ(runner.idle("k"), 0);
}

TEST(ui_animations_factory, after_reset_ended_keys_keep_counting) {
    trace tr;
    factory runner;
    runner.bind("done", build({.duration = 0, .stop = tr.stop("done")}));
    runner.bind("running", build({.times = -1, .stop = tr.stop("running")}));
    runner.update(0.1);
    EXPECT_EQ(runner.idle("done"), 1);
    // One record has ended and awaits its stop, the other is still running; neither stop may run
    // any more.
    runner.reset();
    EXPECT_EQ(runner.animation("done"), nullptr);
    for (int i = 0; i < 3; ++i) runner.update(0.1);
    EXPECT_EQ(tr.take(), "");
    // The count goes on from 1 through three updates to 4. It passes 3, where the stop would be
    // due, but the record is gone. The key of the running record hadn't ended, so it stays at 0.
    EXPECT_EQ(runner.idle("done"), 4);
    EXPECT_EQ(runner.idle("running"), 0);
}

TEST(ui_animations_factory, forced_update_shows_the_start_and_keeps_the_delay) {
    trace tr;
    factory runner;
    runner.bind("row", build({.duration = 0.6, .from = 0, .to = 2, .delay = 0.6, .step = tr.step("row")}));
    runner.bind("now", build({.duration = 0.6, .from = 5, .to = 6, .step = tr.step("now")}));
    // Force makes the delayed record step as well, and a time of 0 leaves its delay untouched. The
    // rows thus show their start values before the first real frame.
    runner.update(0, true);
    EXPECT_EQ(tr.take(), "row 0, now 5");
    EXPECT_EQ(runner.animation("row")->delay, 0.6);
    // Then the delay runs as usual: 0.6 s of updates, the last one doing no step.
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        runner.update(0.3);
        seen.push_back(tr.take());
    }
    // "now 5" comes again because the forced update added no time. The row waits from 0.6 to 0.3
    // to 0, shows its start in the third update and 0.3 / 0.6 of 2, which is 1, in the fourth.
    EXPECT_EQ(seen, (std::vector<std::string>{"now 5", "now 5.5", "row 0, now 6", "row 1"}));
}

TEST(ui_animations_factory, update_without_force_after_building) {
    trace tr;
    factory runner;
    runner.bind("row", build({.delay = 0.6, .step = tr.step("row")}));
    runner.bind("now", build({.from = 5, .to = 6, .step = tr.step("now")}));
    runner.update(0);
    EXPECT_EQ(tr.take(), "now 5");  // only the record without a delay shows its start
}

TEST(ui_animations_factory, a_stop_routine_chains_the_next_record) {
    // The deal ribbon: "close" is bound when "progress" stops and steps in that same update.
    trace tr;
    factory runner;
    bool closed = false;
    auto close = [&](record& r) {
        // The cast needs the exact type that was stored, here bool; a missing field or another
        // type would throw. The flag thus also proves that the caller's fields reach the stop
        // routine.
        tr.note("close stop");
        closed = std::any_cast<bool>(r.fields.at("parent_open")) == false;
    };
    runner.bind("progress", build({.duration = 0.5,
                                   .step = tr.step("progress"),
                                   .stop = [&](record&) {
                                       tr.note("progress stop");
                                       runner.bind("close", build({.duration = 0.5,
                                                                   .step = tr.step("close"),
                                                                   .stop = close,
                                                                   .fields = {{"parent_open", false}}}));
                                   }}));
    std::vector<std::string> seen;
    // "progress" steps in updates 1 to 3, is silent in 4 and stops in 5, where "close" shows its
    // start at once. "close" then ends in 7 and stops in 9.
    for (int i = 0; i < 9; ++i) {
        runner.update(0.25);
        seen.push_back(tr.take());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"progress 0", "progress 0.5", "progress 1", "",
                                              "progress stop, close 0", "close 0.5", "close 1", "", "close stop"}));
    EXPECT_TRUE(closed);
    // The counter was 1 in the third update and grows by one in each of the six that follow, even
    // after the stop.
    EXPECT_EQ(runner.idle("progress"), 7);
}

TEST(ui_animations_factory, a_stop_routine_may_rebind_its_own_key) {
    trace tr;
    factory runner;
    int rounds = 0;
    // A named std::function, because the routine passes itself on to the next record. It is
    // captured by reference and so must live as long as updates may run it.
    std::function<void(record&)> again = [&](record&) {
        tr.note("stop");
        // Only the first stop binds again, so the chain ends after two records.
        if (++rounds < 2) runner.bind("k", build({.duration = 0, .step = tr.step("k"), .stop = again}));
    };
    runner.bind("k", build({.duration = 0, .step = tr.step("k"), .stop = again}));
    std::vector<std::string> seen;
    for (int i = 0; i < 7; ++i) {
        runner.update(0.1);
        seen.push_back(tr.take());
    }
    // The record bound from `stop` is active at once and steps in the same update.
    EXPECT_EQ(seen, (std::vector<std::string>{"k 1", "", "stop, k 1", "", "stop", "", ""}));
}

TEST(ui_animations_factory, records_bound_by_a_step_wait_for_the_next_update) {
    trace tr;
    factory runner;
    bool spawned = false;
    // A record bound from a step waits for the next update, whereas one bound from a stop steps in
    // the same update.
    runner.bind("spawner", build({.times = -1, .step = [&](record&, double) {
                                      tr.note("spawner");
                                      // Without this guard each step would bind the child anew and
                                      // put it back to its start.
                                      if (!spawned) {
                                          spawned = true;
                                          runner.bind("child", build({.times = -1, .step = tr.step("child")}));
                                      }
                                  }}));
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "spawner");
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "spawner, child 0");
}

TEST(ui_animations_factory, a_step_may_cancel_records_not_yet_stepped) {
    trace tr;
    factory runner;
    // Records step in the order in which they were bound, so "first" gets to cancel "second"
    // before its turn. The stop of "second" then runs in the middle of the update, and its step
    // doesn't run at all.
    runner.bind("first", build({.times = -1, .step = [&](record&, double) {
                                    tr.note("first");
                                    runner.cancel("second");
                                }}));
    runner.bind("second", build({.times = -1, .step = tr.step("second"), .stop = tr.stop("second")}));
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "first, second stop");
    EXPECT_EQ(runner.size(), 1u);
}

TEST(ui_animations_factory, a_step_may_cancel_its_own_record) {
    trace tr;
    factory runner;
    // With duration 0 this step is also the last one, so the record is cancelled just as it would
    // end. The stop must run once, from the cancel, and the counter must stay at 0 instead of
    // going to 1.
    runner.bind("k", build({.duration = 0, .step = [&](record&, double) { runner.cancel("k"); },
                            .stop = tr.stop("k")}));
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "k stop");
    EXPECT_EQ(runner.idle("k"), 0);
    runner.update(0.25);
    EXPECT_EQ(tr.take(), "");
}

// The factory works on the caller's own record, not on a copy. The first update uses up the delay,
// the next three make the first pass; then the ends are swapped, the iteration is 2 and the value
// is back at 0. The record no longer holds what it was built with.
TEST(ui_animations_factory, records_are_used_in_place) {
    factory runner;
    auto r = build({.duration = 0.5, .from = 0, .to = 10, .times = 2, .delay = 0.1, .oscillate = true});
    runner.bind("k", r);
    for (int i = 0; i < 4; ++i) runner.update(0.25);
    EXPECT_LE(r->delay, 0);
    EXPECT_EQ(r->iteration, 2);
    EXPECT_EQ(r->from, 10);
    EXPECT_EQ(r->to, 0);
    EXPECT_EQ(r->value, 0);
}

TEST(ui_animations_factory, build_keeps_defaults_and_the_callers_fields) {
    auto r = build({.fields = {{"row", 3}}});
    EXPECT_EQ(r->duration, 1);
    EXPECT_EQ(r->from, 0);
    EXPECT_EQ(r->to, 1);
    EXPECT_EQ(r->times, 1);
    EXPECT_EQ(r->iteration, 1);
    EXPECT_EQ(r->delay, 0);
    EXPECT_EQ(r->value, 0);
    EXPECT_FALSE(r->step);
    EXPECT_FALSE(r->stop);
    EXPECT_FALSE(r->oscillate);
    EXPECT_FALSE(r->subfunction);
    EXPECT_EQ(std::any_cast<int>(r->fields.at("row")), 3);
    factory runner;
    // A null record is refused when it is bound, not later in an update.
    EXPECT_THROW(runner.bind("k", nullptr), util::assertion_error);
}

}  // namespace
