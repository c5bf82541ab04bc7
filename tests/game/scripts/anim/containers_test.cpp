// Delay, sequence, parallel and loop, update by update.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "game/scripts/anim/anim.hpp"
#include "tests/game/scripts/anim/trace.hpp"

namespace {

using anim_test::trace;

// Each entry of updates is the full text noted during one update, empty when nothing happened. The
// same dt goes into every update.
struct timing_case {
    const char* name;
    std::function<anim::tween_ptr(trace&)> build;
    double dt;
    std::vector<std::string> updates;
};

anim::finish_routines finished_as(trace& tr, const char* name) { return {tr.done(name)}; }

TEST(anim_containers, timing_update_by_update) {
    // An empty last entry shows that a finished tween notes nothing more when updated again. In
    // the overshoot row the delay of 0.5 has seen 0.3 after one update and 0.6 after two, so it
    // ends in the second.
    const timing_case cases[] = {
        {"delay", [](trace& tr) { return tr.delay("d", 0.5); }, 0.25, {"", "d done", ""}},
        {"delay of time 0 ends at once, whatever dt",
         [](trace& tr) { return tr.delay("d", 0); }, 0, {"d done", ""}},
        {"delay of time 0, negative dt", [](trace& tr) { return tr.delay("d", 0); }, -0.25, {"d done", ""}},
        {"delay overshoot", [](trace& tr) { return tr.delay("d", 0.5); }, 0.3, {"", "d done", ""}},
        // The worked example: the delay runs in updates 1 and 2, the lerp in 3 and 4, and
        // the sequence finishes in update 5, animating nothing.
        {"sequence of a delay and a lerp",
         [](trace& tr) {
             return anim::sequence::create(
                 {.children = {tr.delay("d", 0.5), tr.lerp("x", 0.5)}, .on_finished = finished_as(tr, "seq")});
         },
         0.25,
         {"", "d done", "x=0.5", "x=1, x done", "seq done", ""}},
        // The rest of a frame in which a child ends is dropped: the lerp starts from scratch.
        {"sequence drops the overshoot",
         [](trace& tr) {
             // The delay needs 0.1 of the first 0.25 and the other 0.15 is lost, so x is 0.25
             // after the second update, not 0.4.
             return anim::sequence::create(
                 {.children = {tr.delay("d", 0.1), tr.lerp("x", 1.0)}, .on_finished = finished_as(tr, "seq")});
         },
         0.25,
         {"d done", "x=0.25", "x=0.5", "x=0.75", "x=1, x done", "seq done"}},
        {"empty sequence",
         [](trace& tr) { return anim::sequence::create({.on_finished = finished_as(tr, "seq")}); },
         0.25,
         {"seq done", ""}},
        {"sequence in a sequence hands over one update late",
         [](trace& tr) {
             // The delay ends in update 1, but the inner sequence finishes only in update 2. The
             // outer one can therefore start the lerp no earlier than update 3.
             auto inner = anim::sequence::create({.children = {tr.delay("d", 0.25)}, .on_finished = finished_as(tr, "in")});
             return anim::sequence::create(
                 {.children = {inner, tr.lerp("x", 0.5)}, .on_finished = finished_as(tr, "out")});
         },
         0.25,
         {"d done", "in done", "x=0.5", "x=1, x done", "out done", ""}},
        {"parallel",
         [](trace& tr) {
             // Every running child gets the full dt in list order, which fixes the order of the
             // notes within an update. The longest child, b, ends in update 4 and the parallel
             // itself finishes in update 5.
             return anim::parallel::create({.children = {tr.lerp("a", 0.5), tr.delay("d", 0.25), tr.lerp("b", 1.0)},
                                            .on_finished = finished_as(tr, "par")});
         },
         0.25,
         {"a=0.5, d done, b=0.25", "a=1, a done, b=0.5", "b=0.75", "b=1, b done", "par done", ""}},
        {"empty parallel",
         [](trace& tr) { return anim::parallel::create({.on_finished = finished_as(tr, "par")}); },
         0.25,
         {"par done", ""}},
        // The loop wraps without an idle update: the update after the last child finished
        // already advances the first one again.
        {"loop",
         [](trace& tr) {
             // One round takes three updates, two for the lerp and one for the delay. That a reads
             // 0.5 again in update 4 shows the children were reset for the new round.
             return anim::loop::create(
                 {.children = {tr.lerp("a", 0.5), tr.delay("d", 0.25)}, .on_finished = finished_as(tr, "loop")});
         },
         0.25,
         {"a=0.5", "a=1, a done", "d done", "a=0.5", "a=1, a done", "d done", "a=0.5"}},
        {"loop of one child",
         [](trace& tr) { return anim::loop::create({.children = {tr.lerp("a", 0.5)}}); },
         0.5,
         {"a=1, a done", "a=1, a done", "a=1, a done"}},
        {"loop without children does nothing",
         [](trace& tr) { return anim::loop::create({.on_finished = finished_as(tr, "loop")}); },
         0.25,
         {"", ""}},
        // A parallel holding a loop never finishes; its other children end on their own.
        {"loop inside a parallel",
         [](trace& tr) {
             // b ends in update 2 and stays silent afterwards, while the loop goes on restarting
             // a. The expected text therefore never contains "par done".
             auto l = anim::loop::create({.children = {tr.lerp("a", 0.5)}});
             return anim::parallel::create({.children = {l, tr.lerp("b", 0.5)}, .on_finished = finished_as(tr, "par")});
         },
         0.25,
         {"a=0.5, b=0.5", "a=1, a done, b=1, b done", "a=0.5", "a=1, a done", "a=0.5", "a=1, a done"}},
        {"sequence inside a loop inside a parallel",
         [](trace& tr) {
             // A round takes three updates: the delay, the lerp, and one in which the sequence
             // itself finishes. The loop adds none of its own, so the delay ends again in update
             // 4.
             auto s = anim::sequence::create({.children = {tr.delay("d", 0.25), tr.lerp("x", 0.25)},
                                              .on_finished = finished_as(tr, "seq")});
             auto l = anim::loop::create({.children = {s}});
             return anim::parallel::create({.children = {l}, .on_finished = finished_as(tr, "par")});
         },
         0.25,
         {"d done", "x=1, x done", "seq done", "d done", "x=1, x done", "seq done"}},
        // The children end at the first absent entry.
        {"sequence cut at an absent child",
         [](trace& tr) {
             // d2 is dropped along with the gap before it, so the sequence finishes in update 2
             // without ever running it.
             return anim::sequence::create({.children = {tr.delay("d1", 0.25), nullptr, tr.delay("d2", 0.25)},
                                            .on_finished = finished_as(tr, "seq")});
         },
         0.25,
         {"d1 done", "seq done", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new trace for each case keeps notes from carrying over. It is declared before the
        // tween and so outlives the routines that write to it.
        trace tr;
        auto t = c.build(tr);
        anim_test::expect_updates(tr, *t, c.dt, c.updates);
    }
}

TEST(anim_containers, absent_entry_cuts_the_children) {
    trace tr;
    auto s = anim::sequence::create({.children = {tr.delay("a", 1), nullptr, tr.delay("b", 1)}});
    EXPECT_EQ(s->children().size(), 1u);
    // With the gap in first place nothing is left, although a valid child follows it.
    auto p = anim::parallel::create({.children = {nullptr, tr.delay("b", 1)}});
    EXPECT_TRUE(p->children().empty());
}

TEST(anim_containers, a_childs_own_routines_run_before_the_containers) {
    trace tr;
    auto child = anim::delay::create({.time = 0, .on_finished = {tr.done("own 1"), tr.done("own 2")}});
    auto s = anim::sequence::create({.children = {child}, .on_finished = {tr.done("seq 1"), tr.done("seq 2")}});
    // Creating the sequence appended its own routine to the child's two. Being last, it runs after
    // them, and the sequence's routines follow only in the next update.
    ASSERT_EQ(child->on_finished.size(), 3u);  // the sequence attached one more
    anim_test::expect_updates(tr, *s, 0.1, {"own 1 done, own 2 done", "seq 1 done, seq 2 done", ""});
    // The position has moved past the only child, which is how a finished sequence stands.
    EXPECT_EQ(s->position(), 1u);
}

TEST(anim_containers, resetting_a_finished_sequence_runs_all_children_again) {
    trace tr;
    auto s = anim::sequence::create(
        {.children = {tr.lerp("a", 0.25), tr.lerp("b", 0.25)}, .on_finished = finished_as(tr, "seq")});
    const std::vector<std::string> one_run{"a=1, a done", "b=1, b done", "seq done", ""};
    anim_test::expect_updates(tr, *s, 0.25, one_run);
    // Must rewind the children as well as the position: a lerp still marked as finished would note
    // nothing in the second run.
    s->reset();
    EXPECT_EQ(s->position(), 0u);
    anim_test::expect_updates(tr, *s, 0.25, one_run);
}

TEST(anim_containers, resetting_a_parallel_midway_resets_every_child) {
    trace tr;
    auto p = anim::parallel::create({.children = {tr.lerp("a", 0.25), tr.lerp("b", 1.0)}});
    anim_test::expect_updates(tr, *p, 0.25, {"a=1, a done, b=0.25", "b=0.5"});
    EXPECT_EQ(p->finished_count(), 1u);
    // Reaches the finished child a as well as the half-done b. After one more update b reads 0.25;
    // without the reset it would read 0.75.
    p->reset();
    EXPECT_EQ(p->finished_count(), 0u);
    anim_test::expect_updates(tr, *p, 0.25, {"a=1, a done, b=0.25"});
}

TEST(anim_containers, loop_keeps_its_finish_routines_and_never_calls_them) {
    trace tr;
    auto l = anim::loop::create({.children = {tr.delay("d", 0)}, .on_finished = finished_as(tr, "loop")});
    // A delay of time 0 ends in every update, yet the loop wraps only once per update. Ten updates
    // give exactly ten notes and never an endless walk.
    for (int i = 0; i < 10; ++i) l->update(0.1);
    EXPECT_EQ(tr.take(), "d done, d done, d done, d done, d done, d done, d done, d done, d done, d done");
    EXPECT_FALSE(l->finished());
    EXPECT_EQ(l->on_finished.size(), 1u);
}

TEST(anim_containers, a_finish_routine_may_start_the_next_tween_and_drop_its_own) {
    // A screen keeps one running tween and replaces it from the tween's finish routine.
    trace tr;
    anim::tween_ptr current;
    std::weak_ptr<anim::tween> first;
    current = anim::lerp<double>::create({.time = 0.5,
                                          .from = 0.0,
                                          .to = 1.0,
                                          .property = tr.set("a"),
                                          .on_finished = {[&](anim::tween&) {
                                                              // Drops the test's only strong reference to the
                                                              // tween whose routine is running. The tween has to
                                                              // stay alive until its second routine has noted "a
                                                              // done".
                                                              current = tr.lerp("b", 0.5, 1, 0);
                                                          },
                                                          tr.done("a")}});
    first = current;
    // Looks up current at every call, so the frame after the swap advances the new tween instead
    // of the old one.
    auto frame = [&](double dt) {
        if (current) current->update(dt);
    };
    // The old tween's remaining routines still run after it was dropped; the new one starts
    // at the next frame.
    anim_test::expect_updates(tr, frame, 0.25, {"a=0.5", "a=1, a done", "b=0.5", "b=0, b done", ""});
    // Only a weak pointer can show that the old tween was really freed and is not held by its own
    // routines.
    EXPECT_TRUE(first.expired());
}

TEST(anim_containers, a_child_may_drop_the_parallel_that_holds_it) {
    trace tr;
    anim::tween_ptr current;
    // Clears the last strong reference to the parallel while the parallel is still walking its
    // children. The lerp after this child must still get its update.
    auto quick = anim::delay::create({.time = 0, .on_finished = {[&](anim::tween&) { current = nullptr; }}});
    current = anim::parallel::create({.children = {quick, tr.lerp("b", 0.5)}});
    // Weak on purpose: a second strong reference would keep the parallel alive and the test would
    // prove nothing.
    std::weak_ptr<anim::tween> held = current;
    current->update(0.25);
    EXPECT_EQ(tr.take(), "b=0.5");  // the walk over the children ends as it began
    EXPECT_EQ(current, nullptr);
    EXPECT_TRUE(held.expired());
}

TEST(anim_containers, a_child_that_outlives_its_container_finishes_safely) {
    trace tr;
    // The sequence attaches a routine to this child and is then destroyed at the end of the block.
    // The child still carries that routine, which must cope with its container being gone when the
    // child finishes.
    auto child = tr.delay("d", 0.25);
    { auto s = anim::sequence::create({.children = {child}}); }
    child->update(0.25);
    EXPECT_EQ(tr.take(), "d done");
}

TEST(anim_containers, delay_needs_a_time) {
    // A time left out is an error, whereas an explicit 0 is valid and ends at the first update.
    EXPECT_THROW(anim::delay({}), util::assertion_error);
}

}  // namespace
