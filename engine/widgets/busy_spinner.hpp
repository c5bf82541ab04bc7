#pragma once
// The busy spinner: a wheel that turns while work is under way, shown beside a busy text. It
// takes a fixed square of the screen (its diameter in device-independent units; both size
// policies start fixed, so a layout never stretches it out of round) and turns on
// the frame loop's clock, one full turn every `turn_time` seconds from the moment it was made
// (upright then), so a test steps it with the frame tick. The angle changes every frame, so the screen dump
// leaves it out.

#include "engine/widgets/widget.hpp"

namespace engine {

class busy_spinner : public widget {
public:
    busy_spinner();

    const char* kind() const override { return "busy_spinner"; }
    static const widget_kind& registered_kind();

    static constexpr double default_diameter = 24;  // device-independent units
    static constexpr double default_turn_time = 1;  // seconds

    void set_diameter(double units);
    double diameter() const { return diameter_; }
    // From now on; the wheel goes on from the angle it has. 0 or less keeps it still.
    void set_turn_time(double seconds);
    double turn_time() const { return turn_time_; }

    // Degrees turned clockwise, 0 up to (not including) 360.
    double angle() const;

protected:
    vec2 content_size() const override;

private:
    double diameter_ = default_diameter;
    double turn_time_ = default_turn_time;
    double started_;         // frame clock when it last started turning at its turn time
    double start_angle_ = 0;  // its angle then
};

}  // namespace engine
