/*
 * Checks the tween that runs an engine animation. It starts the animation at its first update,
 * hands it dt until the animation reports its end, and finishes one update later. A small test
 * animation notes its calls in a trace, so that the order of start, run and finish can be compared
 * update by update, alone and inside a sequence.
 */
#include "game/scripts/anim/cpp_anim.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/assertion.hpp"
#include "game/scripts/anim/anim.hpp"
#include "tests/game/scripts/anim/trace.hpp"

namespace {

using anim_test::trace;

// An engine animation that runs for `length` seconds of the time handed to it, noting each call.
class timed_animation final : public anim::engine_animation {
public:
    timed_animation(trace& tr, double length) : tr_(tr), length_(length) {}
    void start() override {
        // Lets the same object run again from zero after the tween is reset.
        elapsed_ = 0;
        tr_.note("start");
    }
    // The negated comparison also counts a length that is not a number as finished.
    bool finished() const override { return !(elapsed_ < length_); }
    void update(double dt) override {
        elapsed_ += dt;
        tr_.note("run " + anim_test::number(elapsed_));
    }

private:
    trace& tr_;
    double length_;
    double elapsed_ = 0;
};

TEST(anim_cpp_anim, starts_at_the_first_update_and_finishes_when_the_engine_says_so) {
    trace tr;
    auto t = anim::cpp_anim::create(
        {.animation = std::make_shared<timed_animation>(tr, 0.5), .on_finished = {tr.done("a")}});
    EXPECT_EQ(tr.take(), "");  // building starts nothing
    // The update after the engine animation ended only finishes the tween; dt goes nowhere.
    const std::vector<std::string> one_run{"start, run 0.25", "run 0.5", "a done", ""};
    anim_test::expect_updates(tr, *t, 0.25, one_run);
    // Resetting only rearms the tween; the animation is started again by the next update.
    t->reset();
    EXPECT_EQ(tr.take(), "");
    anim_test::expect_updates(tr, *t, 0.25, one_run);
}

TEST(anim_cpp_anim, in_a_sequence) {
    trace tr;
    auto s = anim::sequence::create({.children = {anim::cpp_anim::create({.animation = std::make_shared<timed_animation>(tr, 0.25),
                                                                           .on_finished = {tr.done("a")}}),
                                                  tr.lerp("x", 0.25)},
                                     .on_finished = {tr.done("seq")}});
    // The animation is over after update 1, but its tween finishes in update 2, so the lerp waits
    // until update 3.
    anim_test::expect_updates(tr, *s, 0.25, {"start, run 0.25", "a done", "x=1, x done", "seq done", ""});
}

TEST(anim_cpp_anim, needs_an_engine_animation) {
    EXPECT_THROW(anim::cpp_anim({}), util::assertion_error);
}

}  // namespace
