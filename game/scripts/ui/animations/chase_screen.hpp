#pragma once
// `chase_screen` of `ui.animations`: the keyframed timeline of the chase scene. It moves the
// runner's car, the police car, the camera and the scene's overlays, and plays the result sound
// at its moment; whoever draws the scene takes the property values from the setter.
//
// The whole is a sequence of two steps, the interface-in (0.35 s) and the chase (four branches
// at once: the countdown, the zoom, the car curves over a 6.0 s scene clock, and the overlays
// with the result sound and the ending). Times are those of the tween library: a step starts on
// the update after its predecessor ended and the overshoot of a frame is dropped, so a step may
// last up to one update longer than stated. Counted without those frame steps: interface-in 0
// to 0.35 s; avatar in 0.75 to 1.05 s; commodity in 1.05 to 1.15 s; both hidden at 2.95 s;
// result sound at 4.15 s; caught: desaturation 4.15 to 4.45 s, overlay in 4.3 to 4.4 s, fade
// and interface-out from 4.7 s; escaped: overlay in 4.3 to 4.6 s, fade and interface-out from
// 4.9 s; the car curves end at 6.35 s; `finished_callback` runs on the update after that.
//
// The answered function advances the timeline by a frame's elapsed seconds. Every property
// change goes to `set_prop` with its name and value; `finished_callback` runs once; updates
// after it change nothing. The timeline keeps no reference to its caller beyond the two
// routines, which it drops once it has finished.

#include <functional>
#include <string_view>

#include "game/scripts/lib/math.hpp"

namespace ui::animations {

inline constexpr double chase_interface_time = 0.35;
inline constexpr double chase_overlay_fade_in_time = 0.1;
inline constexpr double chase_zoom_start = 0.75;
inline constexpr double chase_zoom_chase_start = 0.975;
inline constexpr double chase_zoom_chase_end = 1.125;
inline constexpr double chase_zoom_end = 0.75;
inline constexpr double chase_curve_length = 6.0;
// The whole timeline without frame steps: the interface-in and the car curves.
inline constexpr double chase_scene_length = chase_interface_time + chase_curve_length;

inline constexpr std::string_view chase_fail_sound = "chase/SFX_Fail.wav";
inline constexpr std::string_view chase_getaway_sound = "chase/SFX_Getaway.wav";

// The scene's properties, as the setter receives them.
namespace chase_property {
inline constexpr std::string_view camera_rect_scale = "camera_rect_scale";
inline constexpr std::string_view camera_zoom = "camera_zoom";
inline constexpr std::string_view text_position = "text_position";
inline constexpr std::string_view global_alpha = "global_alpha";
inline constexpr std::string_view time = "time";
inline constexpr std::string_view courier_car_position = "courier_car_position";
inline constexpr std::string_view courier_engine_gain = "courier_engine_gain";
inline constexpr std::string_view courier_engine_pitch = "courier_engine_pitch";
inline constexpr std::string_view camera_speed = "camera_speed";
inline constexpr std::string_view police_car_position = "police_car_position";
inline constexpr std::string_view police_siren_gain = "police_siren_gain";
inline constexpr std::string_view avatar_opacity = "avatar_opacity";
inline constexpr std::string_view avatar_position = "avatar_position";
inline constexpr std::string_view commodity_position = "commodity_position";
inline constexpr std::string_view commodity_opacity = "commodity_opacity";
inline constexpr std::string_view saturation = "saturation";
inline constexpr std::string_view overlay_opacity = "overlay_opacity";
inline constexpr std::string_view overlay_scale = "overlay_scale";
inline constexpr std::string_view fade_opacity = "fade_opacity";
}  // namespace chase_property

// The car curves of one ending, on the scene clock (seconds from the start of the chase step):
// positions in car lengths (negative behind, positive ahead) through cubic splines, the
// engine pitch and the camera speed as piecewise-linear lines.
struct chase_curves {
    math::cspline courier_car_position;
    math::pwlinear courier_engine_pitch;
    math::cspline police_car_position;
    math::pwlinear camera_speed;
};
// The caught (`busted` true) or the escaped curves; built once.
const chase_curves& chase_keyframes(bool busted);

using chase_property_setter = std::function<void(std::string_view name, double value)>;
using chase_update = std::function<void(double dt)>;

// Builds the timeline of a caught (`busted`) or escaped chase and answers its update function.
// Both routines are required.
chase_update chase_screen(chase_property_setter set_prop, std::function<void()> finished_callback, bool busted);

}  // namespace ui::animations
