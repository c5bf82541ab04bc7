#include "game/scripts/anim/bezier.hpp"

#include <cmath>

namespace anim {

namespace {

constexpr int newton_steps = 8;
constexpr double flat_slope = 0.000001;
// Halving 0..1 this often leaves an interval far below any precision a duration asks for; it
// also ends the search when a tolerance is too fine for doubles to reach.
constexpr int bisection_steps = 64;

}  // namespace

double bezier::precision(double duration) {
    if (!(duration > 0) || !std::isfinite(duration)) duration = default_duration;
    return 1.0 / (200 * duration * 1000);
}

double bezier::solve(double x, double epsilon) const {
    // Newton's method first, from s = x; it converges in a few steps unless the slope vanishes.
    double s = x;
    for (int i = 0; i < newton_steps; ++i) {
        double e = curve_x(s) - x;
        if (std::fabs(e) < epsilon) return s;
        double d = slope_x(s);
        if (std::fabs(d) < flat_slope) break;
        s = s - e / d;
    }
    // Then bisection over 0..1, starting again from x.
    double lo = 0;
    double hi = 1;
    s = x;
    if (s < lo) return lo;
    if (s > hi) return hi;
    for (int i = 0; lo < hi && i < bisection_steps; ++i) {
        double v = curve_x(s);
        if (std::fabs(v - x) < epsilon) return s;
        if (x > v) {
            lo = s;
        } else {
            hi = s;
        }
        s = lo + (hi - lo) / 2;
    }
    return s;
}

double bezier::operator()(double x, double duration) const { return curve_y(solve(x, precision(duration))); }

}  // namespace anim
