/*
 * Checks a queue that runs tweens one after another. An update goes to the head, and a head that
 * finishes leaves after its finish routines have run, so its successor starts with the following
 * update. The last test connects a queue to the engine's frame signal instead of calling update by
 * hand.
 */
#include "game/scripts/anim/queue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "engine/core/frame_loop.hpp"
#include "tests/game/scripts/anim/trace.hpp"
#include "tests/support/headless.hpp"

namespace {

using anim_test::trace;

TEST(anim_queue, only_the_head_runs_and_the_next_starts_after_the_hand_over_frame) {
    trace tr;
    anim::queue q;
    q.push(tr.lerp("a", 0.5));
    q.push(tr.lerp("b", 0.5));
    auto frame = [&](double dt) {
        // The size is noted after the update, so an entry shows both what the tween did and
        // whether it has left the queue.
        q.update(dt);
        tr.note("size " + std::to_string(q.size()));
    };
    // "b" does not run in the update in which "a" finishes.
    anim_test::expect_updates(tr, frame, 0.25,
                              {"a=0.5, size 2", "a=1, a done, size 1", "b=0.5, size 1", "b=1, b done, size 0", "size 0"});
    EXPECT_TRUE(q.empty());
}

TEST(anim_queue, head_is_still_queued_during_its_own_finish_routines) {
    anim::queue q;
    std::vector<std::size_t> sizes;
    // A delay of time 0 finishes in the first update, so the routine reads the size from inside
    // q.update and still counts the head itself.
    q.push(anim::delay::create({.time = 0, .on_finished = {[&](anim::tween&) { sizes.push_back(q.size()); }}}));
    q.update(0);
    EXPECT_EQ(sizes, std::vector<std::size_t>{1});
    EXPECT_TRUE(q.empty());
}

TEST(anim_queue, a_finish_routine_may_queue_the_next_tween) {
    trace tr;
    anim::queue q;
    // "b" is pushed while "a" is still the head, so it waits behind it and gets its first time in
    // the next update, where 0.25 s is its whole run.
    q.push(anim::lerp<double>::create({.time = 0.25,
                                       .from = 0.0,
                                       .to = 1.0,
                                       .property = tr.set("a"),
                                       .on_finished = {[&](anim::tween&) { q.push(tr.lerp("b", 0.25)); }}}));
    anim_test::expect_updates(tr, [&](double dt) { q.update(dt); }, 0.25, {"a=1", "b=1, b done", ""});
    EXPECT_TRUE(q.empty());
}

TEST(anim_queue, containers_in_a_queue) {
    trace tr;
    anim::queue q;
    // The sequence finishes one update after its child, so "x" gets its first time in the third
    // update.
    q.push(anim::sequence::create({.children = {tr.delay("d", 0.25)}, .on_finished = {tr.done("seq")}}));
    q.push(tr.lerp("x", 0.25));
    anim_test::expect_updates(tr, [&](double dt) { q.update(dt); }, 0.25, {"d done", "seq done", "x=1, x done", ""});
}

TEST(anim_queue, empty_queue) {
    anim::queue q;
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.front(), nullptr);
    q.update(1);  // nothing to do
    EXPECT_THROW(q.pop(), util::assertion_error);
    EXPECT_THROW(q.push(nullptr), util::assertion_error);
}

TEST(anim_queue, pop_drops_the_head_unfinished) {
    trace tr;
    anim::queue q;
    auto a = tr.lerp("a", 1);
    q.push(a);
    q.push(tr.lerp("b", 0.5));
    q.pop();
    EXPECT_EQ(q.size(), 1u);
    // After a pop there is no hand-over frame: "b" gets this dt at once, 0.25 of 0.5 s.
    q.update(0.25);
    EXPECT_EQ(tr.take(), "b=0.5");
    EXPECT_FALSE(a->finished());
}

TEST(anim_queue, a_tween_that_outlives_its_queue_finishes_safely) {
    trace tr;
    auto a = tr.delay("a", 0);
    {
        anim::queue q;
        q.push(a);
    }
    // The queue is gone while `a` is still unfinished, so finishing now must not reach back into
    // it.
    a->update(0);
    EXPECT_EQ(tr.take(), "a done");
}

TEST(anim_queue, moved_queue_keeps_its_tweens) {
    trace tr;
    anim::queue q;
    q.push(tr.delay("a", 0));
    anim::queue moved = std::move(q);
    EXPECT_TRUE(q.empty());  // NOLINT(bugprone-use-after-move): left empty on purpose
    moved.update(0);
    EXPECT_EQ(tr.take(), "a done");
    EXPECT_TRUE(moved.empty());
}

class anim_queue_frames : public velmora_test::headless {};

TEST_F(anim_queue_frames, driven_by_the_frame_loop) {
    // The library owns no clock: a screen updates its queue from the frame tick.
    trace tr;
    anim::queue q;
    auto id = engine::frames().connect([&q](double dt) { q.update(dt); });
    q.push(tr.delay("wait", 0.5));
    q.push(tr.lerp("fade", 0.5, 1, 0));
    // Two frames of 0.25 s use up the wait; the fade gets no time in the second one.
    tick(0.25, 2);
    EXPECT_EQ(tr.take(), "wait done");
    tick(0.25);
    EXPECT_EQ(tr.take(), "fade=0.5");
    tick(0.25, 3);
    EXPECT_EQ(tr.take(), "fade=0, fade done");
    EXPECT_TRUE(q.empty());
    // The connected routine refers to the local `q`, so it has to go before `q` does.
    engine::frames().disconnect(id);
}

}  // namespace
