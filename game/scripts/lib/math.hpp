#pragma once
// Math helpers: clamping, rounding, interpolation, Bezier values and the two keyframe curves
// behind the UI's keyframed effects. The point arguments are numbers or engine::vec2.

#include <cmath>
#include <vector>

#include "engine/core/vec2.hpp"

namespace math {

inline double clamp(double x, double lower, double upper) {
    if (x < lower) return lower;
    if (x > upper) return upper;
    return x;
}

// Halves away from zero.
inline double round(double a) { return a >= 0 ? std::floor(a + 0.5) : std::ceil(a - 0.5); }

template <class T>
T lerp(const T& a, const T& b, double t) {
    return a + (b - a) * t;
}

template <class T>
T bezier_2(double t, const T& p0, const T& p1, const T& p2) {
    double u = 1 - t;
    return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
}

template <class T>
T bezier_3(double t, const T& p0, const T& p1, const T& p2, const T& p3) {
    double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
}

// Piecewise-linear curve through the knots; flat beyond the first and last knot.
class pwlinear {
public:
    pwlinear(std::vector<double> xs, std::vector<double> ys);
    double operator()(double x) const;

private:
    std::vector<double> x_, y_;
};

// Cubic spline through the knots (at least three). Each piece is expanded around its right
// knot; left of the first knot the first piece continues, right of the last the last one.
class cspline {
public:
    cspline(std::vector<double> xs, std::vector<double> ys);
    double operator()(double x) const;

private:
    struct knot {
        double x, a, b, c, d;
    };
    std::vector<knot> k_;
};

}  // namespace math
