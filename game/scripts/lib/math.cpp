/*
 * Evaluates two curves through keyframe knots. Both constructors check the list lengths, and the
 * spline also solves for its coefficients there, so a later call only finds the interval and
 * evaluates one piece. Knots must come in ascending x, strictly so for the spline, which divides
 * by their distances.
 */
#include "game/scripts/lib/math.hpp"

#include "engine/core/assertion.hpp"

namespace math {

pwlinear::pwlinear(std::vector<double> xs, std::vector<double> ys) : x_(std::move(xs)), y_(std::move(ys)) {
    util::ensure(x_.size() == y_.size(), "pwlinear: the lists of x and y differ in length");
    util::ensure(!x_.empty(), "pwlinear: at least one knot is needed");
}

double pwlinear::operator()(double x) const {
    const std::size_t n = x_.size();
    if (x <= x_[0]) return y_[0];
    if (x >= x_[n - 1]) return y_[n - 1];
    // Finds the first knot at or right of x. The early returns ensure i >= 1 and x_[i - 1] < x, so
    // the division below has a non-zero width. With xs 0, 10, 20, ys 0, 100, 50 and x = 15, i is 2
    // and the result is 75.
    std::size_t lo = 0, hi = n - 1;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (x <= x_[mid]) hi = mid;
        else lo = mid + 1;
    }
    const std::size_t i = lo;
    return y_[i - 1] + (y_[i] - y_[i - 1]) * (x - x_[i - 1]) / (x_[i] - x_[i - 1]);
}

cspline::cspline(std::vector<double> xs, std::vector<double> ys) {
    util::ensure(xs.size() == ys.size(), "cspline: the lists of x and y differ in length");
    util::ensure(xs.size() >= 3, "cspline: at least three knots are needed");
    const std::size_t n = xs.size();
    k_.resize(n);
    for (std::size_t i = 0; i < n; ++i) k_[i] = {xs[i], ys[i], 0, 0, 0};

    // Indices below are 0-based: knot i here is knot i+1 of the usual 1-based statement.
    std::vector<double> alpha(n, 0), beta(n, 0);
    double A = 0, C = 0, F = 0;
    // Forward sweep for the second derivatives c: each row becomes c[i] = alpha[i] * c[i + 1] +
    // beta[i], and the zeros at index 0 stand for c[0] = 0.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        double h = xs[i] - xs[i - 1];
        double h2 = xs[i + 1] - xs[i];
        A = h;
        double B = h2;
        C = 2 * (h + h2);
        F = 6 * ((ys[i + 1] - ys[i]) / h2 - (ys[i] - ys[i - 1]) / h);
        double z = A * alpha[i - 1] + C;
        alpha[i] = -B / z;
        beta[i] = (F - A * beta[i - 1]) / z;
    }
    // The end condition at the last knot reuses the last interior row.
    k_[n - 1].c = (F - A * beta[n - 2]) / (C + A * alpha[n - 2]);
    // Knots (0, 0), (1, 1), (2, 0) give alpha[1] = -0.25, beta[1] = -3 and c = 0, -2.4, -2.4.
    for (std::size_t i = n - 2; i >= 1; --i) k_[i].c = alpha[i] * k_[i + 1].c + beta[i];
    k_[0].c = 0;
    for (std::size_t i = n - 1; i >= 1; --i) {
        double h = xs[i] - xs[i - 1];
        k_[i].d = (k_[i].c - k_[i - 1].c) / h;
        // This slope makes the piece around knot i also pass through knot i - 1.
        k_[i].b = h * (2 * k_[i].c + k_[i - 1].c) / 6 + (ys[i] - ys[i - 1]) / h;
    }
}

double cspline::operator()(double x) const {
    const std::size_t n = k_.size();
    // Knot 0 carries no piece, so s is at least 1.
    std::size_t s;
    if (x <= k_[0].x) {
        s = 1;
    } else if (x >= k_[n - 1].x) {
        s = n - 1;
    } else {
        std::size_t i = 0, j = n - 1;
        while (i + 1 < j) {
            std::size_t k = i + (j - i) / 2;
            if (x <= k_[k].x) j = k;
            else i = k;
        }
        s = j;
    }
    const knot& p = k_[s];
    double dx = x - p.x;
    return p.a + (p.b + (p.c / 2 + p.d * dx / 6) * dx) * dx;
}

}  // namespace math
