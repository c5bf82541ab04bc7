#include "game/scripts/anim/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/scripts/anim/bezier.hpp"

namespace {

struct preset_values {
    const anim::bezier& curve;
    const char* name;
    double at[5];  // at 0, 0.25, 0.5, 0.75 and 1
};

// Reference values from an independent high-precision solve of each curve.
const preset_values presets[] = {
    {anim::easing::linear, "linear", {0, 0.25, 0.5, 0.75, 1}},
    {anim::easing::ease, "ease", {0, 0.408510591, 0.802403388, 0.960458978, 1}},
    {anim::easing::ease_in, "ease_in", {0, 0.093464651, 0.315356813, 0.621861869, 1}},
    {anim::easing::ease_out, "ease_out", {0, 0.378138131, 0.684643187, 0.906535349, 1}},
    {anim::easing::ease_in_out, "ease_in_out", {0, 0.129161931, 0.5, 0.870838069, 1}},
};

const double inputs[5] = {0, 0.25, 0.5, 0.75, 1};

TEST(anim_easing, presets_at_the_quarters) {
    for (const auto& p : presets) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(p.curve(inputs[i]), p.at[i], 5e-5) << p.name << " at " << inputs[i];
        }
        // The ends are exact.
        EXPECT_EQ(p.curve(0), 0) << p.name;
        EXPECT_NEAR(p.curve(1), 1, 1e-12) << p.name;
    }
}

TEST(anim_easing, presets_table) {
    EXPECT_EQ(anim::easing::presets.size(), 5u);
    const struct {
        const char* name;
        double p1x, p1y, p2x, p2y;
    } points[] = {{"linear", 0, 0, 1, 1},
                  {"ease", 0.25, 0.1, 0.25, 1.0},
                  {"ease_in", 0.42, 0, 1.0, 1.0},
                  {"ease_out", 0, 0, 0.58, 1.0},
                  {"ease_in_out", 0.42, 0, 0.58, 1.0}};
    for (const auto& p : points) {
        auto curve = anim::easing::find(p.name);
        ASSERT_TRUE(curve.has_value()) << p.name;
        EXPECT_EQ(curve->p1x(), p.p1x);
        EXPECT_EQ(curve->p1y(), p.p1y);
        EXPECT_EQ(curve->p2x(), p.p2x);
        EXPECT_EQ(curve->p2y(), p.p2y);
    }
    EXPECT_FALSE(anim::easing::find("bounce").has_value());
    anim::easing::cubic_bezier custom(0.42, 0, 0.58, 1.0);
    EXPECT_EQ(custom(0.3), anim::easing::ease_in_out(0.3));
}

TEST(anim_easing, linear_gives_back_its_input) {
    const double eps = anim::bezier::precision(anim::bezier::default_duration);
    EXPECT_DOUBLE_EQ(eps, 0.0000125);
    for (int i = 0; i <= 100; ++i) {
        double x = i / 100.0;
        EXPECT_NEAR(anim::easing::linear(x), x, eps) << x;
    }
}

TEST(anim_easing, duration_sets_the_precision) {
    EXPECT_DOUBLE_EQ(anim::bezier::precision(1.0), 1.0 / 200000);
    EXPECT_DOUBLE_EQ(anim::bezier::precision(2.0), 1.0 / 400000);
    const anim::bezier& curve = anim::easing::ease;
    for (double d : {0.1, 0.4, 1.0, 10.0}) {
        double s = curve.solve(0.37, anim::bezier::precision(d));
        EXPECT_LT(std::fabs(curve.curve_x(s) - 0.37), anim::bezier::precision(d)) << d;
    }
}

TEST(anim_easing, degenerate_durations_end_and_use_the_default_precision) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double expected = anim::easing::ease(0.6);
    for (double d : {0.0, -1.0, nan, inf, -inf}) {
        EXPECT_EQ(anim::bezier::precision(d), anim::bezier::precision(anim::bezier::default_duration)) << d;
        EXPECT_EQ(anim::easing::ease(0.6, d), expected) << d;
    }
    // A huge but finite duration asks for more precision than doubles have: the search is
    // bounded and still lands on the answer.
    EXPECT_NEAR(anim::easing::ease(0.6, 1e300), expected, 1e-4);
}

TEST(anim_easing, the_search_is_bounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& p : anim::easing::presets) {
        // No tolerance at all: Newton's steps and the bisection both give up in time.
        double s = p.curve.solve(0.3, 0);
        EXPECT_NEAR(p.curve.curve_x(s), 0.3, 1e-12) << p.name;
        // A tolerance that is no number never accepts an answer either.
        EXPECT_NEAR(p.curve.curve_x(p.curve.solve(0.3, nan)), 0.3, 1e-9) << p.name;
        EXPECT_TRUE(std::isnan(p.curve(nan))) << p.name;
    }
}

TEST(anim_easing, inputs_outside_the_unit_range) {
    // Tweens never ask there, but an answer still comes, and a finite one: where Newton's
    // method does not settle, the bisection clamps the parameter to 0..1.
    for (const auto& p : anim::easing::presets) {
        for (double x : {-3.0, -0.5, 1.5, 3.0}) EXPECT_TRUE(std::isfinite(p.curve(x))) << p.name << " at " << x;
    }
    EXPECT_EQ(anim::easing::linear(-0.5), 0);
    EXPECT_EQ(anim::easing::linear(1.5), 1);
}

TEST(anim_easing, curves_that_dip_below_zero) {
    // The deal editor's curve dips slightly below 0 before it rises.
    const anim::bezier dip(0.5, -0.15, 1, -0.15);
    EXPECT_NEAR(dip(0.25), -0.058211981, 5e-5);
    EXPECT_NEAR(dip(0.5), -0.060117653, 5e-5);
    EXPECT_NEAR(dip(0.75), 0.062631361, 5e-5);
    EXPECT_EQ(dip(0), 0);
    EXPECT_NEAR(dip(1), 1, 1e-12);
}

}  // namespace
