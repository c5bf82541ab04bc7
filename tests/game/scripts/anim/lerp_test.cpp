/*
 * Steps lerp tweens by hand and checks which value reaches the property setter and when the tween
 * finishes. In most tests the setter and the finish routine write into a trace, and expect_updates
 * compares the text of one update at a time, with an empty string for an update that did nothing.
 * The setters hold a pointer to their trace, so the trace is declared before the tween that writes
 * into it.
 */
#include "game/scripts/anim/lerp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assertion.hpp"
#include "tests/game/scripts/anim/trace.hpp"

namespace {

using anim_test::trace;

// One run of a tween. `updates` holds one text per update, so its length also sets how many
// updates are made; a trailing "" checks that a finished tween neither sets the property nor runs
// its finish routine again.
struct lerp_case {
    const char* name;
    double time;
    double from, to;
    double dt;
    std::vector<std::string> updates;
};

TEST(anim_lerp, timing_update_by_update) {
    // In "quarters" 0.25 s of 1.0 s is progress 0.25, so x = 0 + 0.25 * 4 = 1. In "halves" the
    // same dt is half of 0.5 s, so x = 10 + 0.5 * 10 = 15.
    const lerp_case cases[] = {
        // The first update already shows the value at dt / time, never the start value.
        {"quarters", 1.0, 0, 4, 0.25, {"x=1", "x=2", "x=3", "x=4, x done", "", ""}},
        {"halves", 0.5, 10, 20, 0.25, {"x=15", "x=20, x done", ""}},
        // The extra 0.1 s past the end is lost; `to` is set exactly.
        {"overshoot", 0.2, 0, 1, 0.3, {"x=1, x done", ""}},
        {"downwards", 1.0, 8, 0, 0.5, {"x=4", "x=0, x done"}},
        // Time 0 ends at the first update with `to`, also when that update's dt is 0.
        {"time 0, dt 0", 0, 3, 7, 0, {"x=7, x done", ""}},
        {"time 0, dt 1", 0, 3, 7, 1, {"x=7, x done", ""}},
        {"negative time", -1, 3, 7, 0, {"x=7, x done", ""}},
        {"time NaN", std::nan(""), 3, 7, 0.1, {"x=7, x done", ""}},
        {"dt 0 keeps still", 1.0, 0, 1, 0, {"x=0", "x=0"}},
    };
    for (const auto& c : cases) {
        // The rows share one loop, so a failure needs the row's name to be told apart.
        SCOPED_TRACE(c.name);
        trace tr;
        auto t = tr.lerp("x", c.time, c.from, c.to);
        anim_test::expect_updates(tr, *t, c.dt, c.updates);
    }
}

TEST(anim_lerp, duration_is_another_name_for_time_and_time_wins) {
    trace tr;
    auto by_duration = anim::lerp<double>::create({.duration = 0.5, .from = 0.0, .to = 1.0, .property = tr.set("d")});
    EXPECT_EQ(by_duration->time(), 0.5);
    // With both names given, the 2.0 is kept and the 0.5 has no effect.
    auto both = anim::lerp<double>::create(
        {.time = 2.0, .duration = 0.5, .from = 0.0, .to = 1.0, .property = tr.set("b")});
    EXPECT_EQ(both->time(), 2.0);
}

TEST(anim_lerp, vectors) {
    trace tr;
    auto t = anim::lerp<engine::vec2>::create({.time = 1.0,
                                               .from = engine::vec2{0, 10},
                                               .to = engine::vec2{4, -10},
                                               .property = tr.set_vec2("p"),
                                               .on_finished = {tr.done("p")}});
    // Both components follow the same progress: at 0.25, x = 0 + 0.25 * 4 = 1 and y = 10 + 0.25 *
    // -20 = 5.
    anim_test::expect_updates(tr, *t, 0.25, {"p=(1,5)", "p=(2,0)", "p=(3,-5)", "p=(4,-10), p done", ""});
}

TEST(anim_lerp, easing_map_and_curve) {
    trace tr;
    // `map` shapes the progress; the last value is `to` exactly, not map(1).
    auto mapped = anim::lerp<double>::create({.time = 1.0,
                                              .from = 0.0,
                                              .to = 100.0,
                                              .property = tr.set("m"),
                                              .map = [](double t) { return t * t + 0.5; }});
    // Halfway the map gives 0.5 * 0.5 + 0.5 = 0.75, so m = 75. At the end map(1) would be 1.5 and
    // m = 150.
    anim_test::expect_updates(tr, *mapped, 0.5, {"m=75", "m=100"});

    // An easing curve is called with the progress and the tween's own time.
    std::vector<std::pair<double, double>> calls;
    auto eased = anim::lerp<double>::create({.time = 2.0,
                                             .from = 0.0,
                                             .to = 1.0,
                                             .property = tr.set("e"),
                                             .easing = [&calls](double x, double duration) {
                                                 calls.emplace_back(x, duration);
                                                 return x / 2;
                                             }});
    // 0.5 s of 2.0 s is progress 0.25, which the curve halves to 0.125.
    anim_test::expect_updates(tr, *eased, 0.5, {"e=0.125", "e=0.25", "e=0.375", "e=1"});
    // Three calls for four updates: the last update sets `to` without asking the curve.
    EXPECT_EQ(calls, (std::vector<std::pair<double, double>>{{0.25, 2.0}, {0.5, 2.0}, {0.75, 2.0}}));

    // `map` wins over `easing`.
    auto both = anim::lerp<double>::create({.time = 1.0,
                                            .from = 0.0,
                                            .to = 1.0,
                                            .property = tr.set("b"),
                                            .map = [](double) { return 0.0; },
                                            .easing = anim::easing::ease});
    // Halfway, b=0 can be told from an eased value because `map` here answers 0 for any progress.
    both->update(0.5);
    EXPECT_EQ(tr.take(), "b=0");
}

TEST(anim_lerp, bezier_easing_by_preset) {
    // Starts outside the tween's 0 to 1 range, so a setter that did not run would fail the first
    // check.
    double seen = -1;
    auto t = anim::lerp<double>::create({.time = 1.0,
                                         .from = 0.0,
                                         .to = 1.0,
                                         .property = [&seen](double v) { seen = v; },
                                         .easing = anim::easing::ease_in_out});
    t->update(0.25);
    // The curve starts slowly, so a quarter of the time covers about 0.129 of the way instead of
    // 0.25. It is symmetric about its middle, so half the time covers half the way.
    EXPECT_NEAR(seen, 0.129161931, 1e-4);
    t->update(0.25);
    EXPECT_NEAR(seen, 0.5, 1e-4);
}

TEST(anim_lerp, reset_runs_again_and_keeps_the_property_and_routines) {
    trace tr;
    auto t = tr.lerp("x", 0.5);
    anim_test::expect_updates(tr, *t, 0.25, {"x=0.5", "x=1, x done", ""});
    t->reset();
    EXPECT_EQ(tr.take(), "");  // reset assigns nothing
    EXPECT_FALSE(t->finished());
    // The same list as before the reset: the elapsed time starts from 0 again, and "x done" shows
    // that the finish routine was kept.
    anim_test::expect_updates(tr, *t, 0.25, {"x=0.5", "x=1, x done", ""});
}

TEST(anim_lerp, finish_order_and_a_reset_from_the_finish_routine) {
    trace tr;
    int runs = 0;
    std::shared_ptr<anim::lerp<double>> t;
    t = anim::lerp<double>::create({.time = 0.5,
                                    .from = 0.0,
                                    .to = 1.0,
                                    .property = tr.set("x"),
                                    .on_finished = {[&](anim::tween& self) {
                                                        // The final value is in and update is already inert.
                                                        tr.note(self.finished() ? "first: inert" : "first: live");
                                                        // Resets after the first run only; without the limit
                                                        // the tween would start again at each finish. The
                                                        // state is noted before this line because reset
                                                        // makes the tween unfinished. "second" still runs in
                                                        // the same update, and the next update begins the
                                                        // new run at 0.5.
                                                        if (++runs < 2) self.reset();
                                                    },
                                                    tr.done("second")}});
    t->id = "fade";
    anim_test::expect_updates(tr, *t, 0.25,
                              {"x=0.5", "x=1, first: inert, second done", "x=0.5", "x=1, first: inert, second done", ""});
    EXPECT_EQ(t->id, util::value("fade"));
}

TEST(anim_lerp, required_parameters) {
    auto set = [](double) {};
    // Leaves out one parameter per line: the time (under either name), `from`, `to`, then the
    // property.
    EXPECT_THROW(anim::lerp<double>({.from = 0.0, .to = 1.0, .property = set}), util::assertion_error);
    EXPECT_THROW(anim::lerp<double>({.time = 1.0, .to = 1.0, .property = set}), util::assertion_error);
    EXPECT_THROW(anim::lerp<double>({.time = 1.0, .from = 0.0, .property = set}), util::assertion_error);
    EXPECT_THROW(anim::lerp<double>({.time = 1.0, .from = 0.0, .to = 1.0}), util::assertion_error);
}

}  // namespace
