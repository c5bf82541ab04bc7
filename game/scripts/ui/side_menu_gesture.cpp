/*
 * Moves the side-menu window between closed (offset 0) and open (offset `width_`), by timed slides
 * and by the player's finger. `show_profile_info` creates the menu and the drag strip, `moved` and
 * `released` turn a drag into an offset and then a slide, and `update` advances the slide every
 * frame. Both the finished close slide and an immediate hide go through `end_close`, which returns
 * all of this to the closed state. A non-null `profile_bar_` marks the menu as present, including
 * while it is closing.
 */
#include "game/scripts/ui/side_menu_gesture.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"

namespace ui {

std::shared_ptr<side_menu_gesture> side_menu_gesture::create(std::weak_ptr<core::side_menu> window,
                                                             menu_factory make_menu) {
    return std::make_shared<side_menu_gesture>(std::move(window), std::move(make_menu));
}

side_menu_gesture::side_menu_gesture(std::weak_ptr<core::side_menu> window, menu_factory make_menu)
    : window_(std::move(window)), make_menu_(std::move(make_menu)) {}

double side_menu_gesture::offset_x() const {
    auto w = window_.lock();
    return w ? w->window_offset().x : 0.0;
}

void side_menu_gesture::set_offset_x(double x) {
    if (auto w = window_.lock()) w->set_window_offset({x, 0});
}

void side_menu_gesture::show_profile_info() {
    if (profile_bar_) return;  // open, opening or still closing
    if (!velmora2::Player_IsCreated()) return;
    auto window = window_.lock();
    // Checked before the factory is called, so no menu is made that could not be shown.
    if (!window || !window->native() || !make_menu_) return;

    auto menu = make_menu_();
    if (!menu || !menu->valid()) return;
    window->open(menu);
    profile_bar_ = menu;
    const auto& root = menu->pdata()->root_widget();
    // Must be known before the slide starts, as `start_open_slide` uses it as the target, and the
    // strip below is sized from it. A menu without a root widget falls back to the size of its
    // view.
    width_ = root ? root->size().x : menu->pdata()->size().x;

    start_open_slide();

    move_gesture_ = std::make_shared<engine::move_gesture_view>();
    move_gesture_->set_name(std::string(core::move_gesture_view::kind_name));
    move_gesture_->set_origin({width_, 0});
    move_gesture_->set_size({1 - width_, 1});
    window->native()->add_subview(move_gesture_);
    moved_conn_ = move_gesture_->moved.connect_scoped(util::bind_weak(weak_from_this(), &side_menu_gesture::moved));
    released_conn_ = move_gesture_->released.connect_scoped(
        util::bind_weak(weak_from_this(), [](side_menu_gesture& self, engine::vec2) { self.released(); }));

    path_ = 0;
    has_last_ = false;
    left_ = true;
}

void side_menu_gesture::hide_profile_info(bool skip_animation) {
    if (!profile_bar_) return;
    if (skip_animation)
        end_close();
    else
        start_close_slide();
}

void side_menu_gesture::update(double dt) {
    if (!animation_closure_) return;
    auto step = animation_closure_;  // kept alive while it runs, even when it replaces itself
    const auto serial = slide_serial_;
    bool still_runs = step(dt);
    // The step may have ended the menu (dropping itself) or been replaced meanwhile; only drop
    // the slot when it still holds the step that just finished.
    if (!still_runs && slide_serial_ == serial) animation_closure_ = nullptr;
}

void side_menu_gesture::start_open_slide() { start_slide(width_, false); }

void side_menu_gesture::start_close_slide() {
    engine::sounds().play(close_sound);
    start_slide(0, true);
}

void side_menu_gesture::start_slide(double to, bool closes) {
    const double from = offset_x();
    const double distance = to - from;
    // Shared on purpose: `update` runs a copy of the step, and a plain double would advance only
    // in that copy, so the slide would never finish.
    auto elapsed = std::make_shared<double>(0.0);
    ++slide_serial_;
    animation_closure_ = util::bind_weak(weak_from_this(), [from, distance, closes, elapsed](side_menu_gesture& self, double dt) {
        *elapsed = std::min(*elapsed + dt, slide_time);
        if (*elapsed >= slide_time) {
            if (closes) self.end_close();
            else self.set_offset_x(from + distance);
            return false;
        }
        // With a width of 0.8, opening from 0 stands at 0.4 after 0.075 s. The duration does not
        // depend on the distance, so a slide from 0.2 back to 0 also takes the full 0.15 s.
        self.set_offset_x(from + distance * *elapsed / slide_time);
        return true;
    });
}

void side_menu_gesture::end_close() {
    // A slide in progress ends with the menu.
    animation_closure_ = nullptr;
    // Tells an `update` that is running the closing step that the slot has already been dealt
    // with.
    ++slide_serial_;
    auto window = window_.lock();
    if (window) window->close();
    set_offset_x(0);
    // The member is emptied before `finalize` runs, so a hide request arriving from inside it
    // finds no menu and returns.
    if (auto menu = std::exchange(profile_bar_, nullptr)) menu->finalize();
    moved_conn_.disconnect();
    released_conn_.disconnect();
    if (auto gesture = std::exchange(move_gesture_, nullptr)) {
        if (window && window->native()) window->native()->remove_subview(*gesture);
    }
    width_ = 0;
    path_ = 0;
    has_last_ = false;
}

void side_menu_gesture::moved(engine::vec2 point) {
    if (!profile_bar_) return;
    const double x = point.x;
    if (!has_last_) {
        last_ = x;
        has_last_ = true;
    }
    left_ = x < last_;
    // Counts distance in both directions: moves to 0.70, 0.60 and 0.65 add 0, 0.10 and 0.05, so
    // the path is 0.15 and the last direction is right. The unclamped x is used, so travel beyond
    // the menu's edge counts too.
    path_ += std::abs(x - last_);
    last_ = x;
    set_offset_x(std::clamp(x, 0.0, width_));
}

void side_menu_gesture::released() {
    if (!profile_bar_) return;
    if (path_ < config().hspacing || left_)
        start_close_slide();
    else
        start_open_slide();
    path_ = 0;
    has_last_ = false;
}

}  // namespace ui
