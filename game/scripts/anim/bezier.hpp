#pragma once
// anim::bezier: the easing curve of the CSS cubic-bezier timing function, the unit cubic Bezier
// from (0, 0) to (1, 1) with the control points (p1x, p1y) and (p2x, p2y). Calling it with an
// input x in 0..1 solves the curve's parameter for x and gives its y. The duration only sets
// the solver's precision (1 / (200 * duration * 1000): the finer, the longer the animation).
// Control points may lie outside 0..1 in y, for curves that undershoot or overshoot.

#include <functional>

namespace anim {

// An easing routine of (progress, duration) giving the eased progress.
using easing_curve = std::function<double(double x, double duration)>;

class bezier {
public:
    static constexpr double default_duration = 0.4;

    constexpr bezier(double p1x, double p1y, double p2x, double p2y)
        : p1x_(p1x), p1y_(p1y), p2x_(p2x), p2y_(p2y),
          cx_(3 * p1x), bx_(3 * (p2x - p1x) - cx_), ax_(1 - cx_ - bx_),
          cy_(3 * p1y), by_(3 * (p2y - p1y) - cy_), ay_(1 - cy_ - by_) {}

    // A duration that is not a positive finite number takes the default precision.
    double operator()(double x, double duration = default_duration) const;

    // The solver's tolerance on x for an animation of `duration` seconds.
    static double precision(double duration);
    // The curve's parameter s at which x(s) = x, within `epsilon`.
    double solve(double x, double epsilon) const;

    double curve_x(double s) const { return ((ax_ * s + bx_) * s + cx_) * s; }
    double curve_y(double s) const { return ((ay_ * s + by_) * s + cy_) * s; }
    double slope_x(double s) const { return (3 * ax_ * s + 2 * bx_) * s + cx_; }

    constexpr double p1x() const { return p1x_; }
    constexpr double p1y() const { return p1y_; }
    constexpr double p2x() const { return p2x_; }
    constexpr double p2y() const { return p2y_; }

private:
    double p1x_, p1y_, p2x_, p2y_;
    // Polynomial coefficients; declared in the order they are computed.
    double cx_, bx_, ax_;
    double cy_, by_, ay_;
};

}  // namespace anim
