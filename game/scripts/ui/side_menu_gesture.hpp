#pragma once
// The side menu's slide and drag gesture: the status panel's `show_profile_info` and
// `hide_profile_info`, and the slide step its per-frame hook runs. The panel holds one
// `side_menu_gesture`; its side-menu fields (`profile_bar`, `move_gesture`,
// `animation_closure`) are this object's.
//
// Opening: the menu view is made (by the factory given; in the game `ui::profile_bar::create`)
// and opened in the side-menu window; w = the width of its root widget (0.8). The open slide
// starts, and a move-gesture view over the uncovered strip ((w, 0), size (1 - w, 1)) is added
// to the side-menu window's native view, so touches on the strip go to the gesture.
//
// A drag on the strip: each move to x sets the window offset to (x clamped to 0 .. w, 0) and
// adds |x - last| to the path (the first move counts from itself); the direction is left when
// x < last, else right. The release closes with the slide when the path is below `hspacing`
// (a tap) or the last direction was left, and slides open otherwise; then the path and the
// last position are forgotten.
//
// Slides: 0.15 s, linear, from wherever the window stands; elapsed time is capped at 0.15 and
// the last frame sets the end offset exactly. The open slide ends at w. The close slide plays
// "ui/SFX_Menu_Close.wav" when it starts and ends at 0 with the end steps, in this order:
// `close` of the side-menu window; offset (0, 0); the menu view finalized and forgotten; the
// move-gesture view removed from the side-menu window's native view and forgotten.
// `hide_profile_info(true)` runs the end steps at once and drops a slide in progress.
//
// One slide at a time: a new slide replaces the running one. The side-menu window reports
// itself open from `open` to the `close` of the end steps, so Back during a close slide starts
// it again from where the window stands (and the sound plays again). Opening while a menu is
// open or closing, or without a player object, does nothing; closing with no menu does
// nothing.
//
// The gesture holds the side-menu window weakly: after a full reset it does nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/connections.hpp"
#include "engine/views/native_view.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class side_menu_gesture : public std::enable_shared_from_this<side_menu_gesture> {
public:
    static constexpr double slide_time = 0.15;
    static constexpr const char* close_sound = "ui/SFX_Menu_Close.wav";

    // A slide step: takes the elapsed seconds, answers whether it still runs.
    using slide_step = std::function<bool(double dt)>;
    using menu_factory = std::function<std::shared_ptr<core::view>()>;

    static std::shared_ptr<side_menu_gesture> create(std::weak_ptr<core::side_menu> window, menu_factory make_menu);

    void show_profile_info();
    void hide_profile_info(bool skip_animation = false);
    // The panel's per-frame step: runs the slide step when one is set and drops it when it
    // reports that it has finished.
    void update(double dt);

    // --- the panel's side-menu fields ---
    const std::shared_ptr<core::view>& profile_bar() const { return profile_bar_; }
    const std::shared_ptr<engine::move_gesture_view>& move_gesture() const { return move_gesture_; }
    const slide_step& animation_closure() const { return animation_closure_; }

    // The menu's width of the current opening (0 while closed).
    double menu_width() const { return width_; }

    side_menu_gesture(std::weak_ptr<core::side_menu> window, menu_factory make_menu);

private:
    void start_open_slide();
    void start_close_slide();
    // The slide from where the window stands to `to`; a closing one ends with the end steps.
    void start_slide(double to, bool closes);
    void end_close();
    void moved(engine::vec2 point);
    void released();
    double offset_x() const;
    void set_offset_x(double x);

    std::weak_ptr<core::side_menu> window_;
    menu_factory make_menu_;
    std::shared_ptr<core::view> profile_bar_;
    std::shared_ptr<engine::move_gesture_view> move_gesture_;
    slide_step animation_closure_;
    engine::scoped_connection moved_conn_;
    engine::scoped_connection released_conn_;
    std::uint64_t slide_serial_ = 0;  // changes with every slide started or dropped
    double width_ = 0;
    // Drag state.
    double path_ = 0;
    bool has_last_ = false;
    double last_ = 0;
    bool left_ = true;
};

}  // namespace ui
