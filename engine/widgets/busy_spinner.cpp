#include "engine/widgets/busy_spinner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_loop.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace engine {

// Never stretched or squeezed by a layout, so the wheel stays round.
busy_spinner::busy_spinner() : started_(frames().elapsed()) { set_size_policy(size_policy::fixed, size_policy::fixed); }

void busy_spinner::set_diameter(double units) {
    diameter_ = std::max(0.0, units);
    invalidate();
}

void busy_spinner::set_turn_time(double seconds) {
    start_angle_ = angle();
    started_ = frames().elapsed();
    turn_time_ = seconds;
}

double busy_spinner::angle() const {
    if (turn_time_ <= 0) return start_angle_;
    double a = std::fmod(start_angle_ + (frames().elapsed() - started_) / turn_time_ * 360, 360);
    return a < 0 || a >= 360 ? 0 : a;
}

vec2 busy_spinner::content_size() const {
    // A square on the screen: the same number of units across and down.
    const vec2 screen = widget_toolkit().metrics.screen_dp;
    return {diameter_ / screen.x, diameter_ / screen.y};
}

const widget_kind& busy_spinner::registered_kind() {
    static const widget_kind kind{"busy_spinner", &widget::registered_kind(), &make_kind<busy_spinner>, {}};
    return kind;
}

}  // namespace engine
