/*
 * Checks rounding, clamping, interpolation and two curve types, built from knot lists and then
 * called like functions, against values worked out by hand.
 */
#include "game/scripts/lib/math.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"

namespace {

TEST(math, round_halves_away_from_zero) {
    const std::pair<double, double> cases[] = {{2.5, 3}, {-2.5, -3}, {-2.4, -2}, {0.49, 0}, {1.5, 2}, {-0.5, -1}};
    for (auto [in, out] : cases) EXPECT_EQ(math::round(in), out) << in;
}

TEST(math, clamp_and_interpolation) {
    EXPECT_EQ(math::clamp(0.3, 0, 1), 0.3);
    EXPECT_EQ(math::clamp(-1, 0, 1), 0);
    EXPECT_EQ(math::clamp(7, 0, 1), 1);
    EXPECT_DOUBLE_EQ(math::lerp(2.0, 4.0, 0.25), 2.5);
    EXPECT_EQ(math::lerp(engine::vec2{0, 10}, engine::vec2{10, 20}, 0.5), (engine::vec2{5, 15}));
    EXPECT_DOUBLE_EQ(math::bezier_2(0.5, 0.0, 1.0, 0.0), 0.5);
    // With t = 0.5 the two inner points weigh 0.375 each, which gives 0.75.
    EXPECT_DOUBLE_EQ(math::bezier_3(0.5, 0.0, 1.0, 1.0, 0.0), 0.75);
    EXPECT_EQ(math::bezier_3(1.0, engine::vec2{}, engine::vec2{1, 1}, engine::vec2{2, 2}, engine::vec2{3, 4}),
              (engine::vec2{3, 4}));
}

TEST(math, pwlinear) {
    // Between knots the value is linear: x = 2 lies halfway from 20 to 0, giving 10. Outside them
    // the end value holds.
    math::pwlinear curve({0, 1, 3}, {10, 20, 0});
    const std::pair<double, double> cases[] = {{-5, 10}, {0, 10}, {0.5, 15}, {1, 20}, {2, 10}, {3, 0}, {9, 0}};
    for (auto [x, y] : cases) EXPECT_DOUBLE_EQ(curve(x), y) << x;
    EXPECT_THROW(math::pwlinear({0, 1}, {0}), util::assertion_error);
}

TEST(math, cspline_worked_example) {
    // The values fit 2.8x - 3.2x^3 up to 0.5 and, with s = x - 0.5, 1 + 0.4s - 4.8s^2 after it.
    // Outside the knots the end pieces continue: s = 0.75 gives -1.4.
    math::cspline curve({0, 0.5, 1}, {0, 1, 0});
    const std::pair<double, double> cases[] = {{0, 0},    {0.25, 0.65}, {0.5, 1},    {0.75, 0.8},
                                               {1, 0},    {-0.25, -0.65}, {1.25, -1.4}};
    for (auto [x, y] : cases) EXPECT_NEAR(curve(x), y, 1e-12) << x;
}

TEST(math, cspline_passes_through_every_knot) {
    std::vector<double> xs{0, 0.1, 0.4, 0.45, 1, 2.5}, ys{3, -1, 2, 2, 0, 7};
    math::cspline curve(xs, ys);
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(curve(xs[i]), ys[i], 1e-9) << i;
}

TEST(math, cspline_programmer_errors) {
    EXPECT_THROW(math::cspline({0, 1}, {0, 1}), util::assertion_error);
    EXPECT_THROW(math::cspline({0, 1, 2}, {0, 1}), util::assertion_error);
}

}  // namespace
