/*
 * Builds a tree of tweens once and then drives it with the elapsed seconds passed to the answered
 * function. The tweens write their values through one shared `timeline` record, which holds the
 * setter, the finish routine and the tree itself. The end of the tree only raises a flag in that
 * record; the update function sees it after the tree has returned and then runs the finish
 * routine. Small helpers wrap the tween library, and the larger ones compose the scene from them.
 */
#include "game/scripts/ui/animations/chase_screen.hpp"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/assertion.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/parallel.hpp"
#include "game/scripts/anim/sequence.hpp"

namespace ui::animations {

namespace {

namespace prop = chase_property;

// What the tweens write through. The tween tree belongs to it; the tweens reach it by a plain
// pointer, which is safe because they cannot outlive the tree.
struct timeline {
    chase_property_setter set_prop;
    std::function<void()> finished;
    anim::tween_ptr root;
    bool done = false;

    // The setter is emptied when the timeline ends. The test drops a write after that, where
    // calling an empty `std::function` would throw.
    void set(std::string_view name, double value) {
        if (set_prop) set_prop(name, value);
    }
};

// The name is captured as a view, not copied, so it must outlive the tree. The `chase_property`
// constants do, as they have static storage.
anim::tween_ptr tween(timeline* t, std::string_view name, double from, double to, double time) {
    anim::lerp<double>::params p;
    p.time = time;
    p.from = from;
    p.to = to;
    p.property = [t, name](const double& v) { t->set(name, v); };
    return anim::lerp<double>::create(std::move(p));
}

// `then` runs when the delay ends, not when it starts.
anim::tween_ptr wait(double time, std::function<void()> then = nullptr) {
    anim::delay::params p;
    p.time = time;
    if (then) p.on_finished.push_back([then = std::move(then)](anim::tween&) { then(); });
    return anim::delay::create(std::move(p));
}

anim::tween_ptr together(std::vector<anim::tween_ptr> children) {
    return anim::parallel::create({std::move(children)});
}

anim::tween_ptr in_order(std::vector<anim::tween_ptr> children) {
    return anim::sequence::create({std::move(children)});
}

anim::tween_ptr interface_in(timeline* t) {
    return together({tween(t, prop::camera_rect_scale, 0.8, 1.0, chase_interface_time),
                     tween(t, prop::camera_zoom, chase_zoom_start, chase_zoom_chase_start, chase_interface_time),
                     tween(t, prop::text_position, 0, 1, chase_interface_time),
                     tween(t, prop::global_alpha, 0.5, 1.0, chase_interface_time)});
}

// Its zoom starts at the value where the zoom of the chase step stops. That zoom ends at 4.0 s of
// the step and this begins at about 4.35 s (caught) or 4.55 s (escaped), so the two never write
// the zoom together.
anim::tween_ptr interface_out(timeline* t) {
    return together({tween(t, prop::camera_rect_scale, 1.0, 1.4, chase_interface_time),
                     tween(t, prop::camera_zoom, chase_zoom_chase_end, chase_zoom_end, chase_interface_time),
                     tween(t, prop::text_position, 1, 0, chase_interface_time),
                     tween(t, prop::global_alpha, 1.0, 0.5, chase_interface_time)});
}

// The scene clock: every update sets the six car values from the curves at the clock's time,
// which ends at exactly the curves' length.
anim::tween_ptr car_curves(timeline* t, bool busted) {
    // The curves are static objects, so the tween can keep a plain pointer to them.
    const chase_curves* curves = &chase_keyframes(busted);
    anim::lerp<double>::params p;
    p.time = chase_curve_length;
    p.from = 0.0;
    p.to = chase_curve_length;
    p.property = [t, curves](const double& clock) {
        const double courier = curves->courier_car_position(clock);
        const double police = curves->police_car_position(clock);
        t->set(prop::courier_car_position, courier);
        // The engine is loudest with the car at position 0 and silent from 4 car lengths away:
        // -1.5 gives 1 - 0.375 = 0.625.
        t->set(prop::courier_engine_gain, math::clamp(1 - std::abs(0.25 * courier), 0, 1));
        t->set(prop::camera_speed, curves->camera_speed(clock));
        t->set(prop::courier_engine_pitch, curves->courier_engine_pitch(clock));
        t->set(prop::police_car_position, police);
        // The siren fades twice as fast with distance, reaching silence at 2 car lengths: -1.5
        // gives 0.25.
        t->set(prop::police_siren_gain, math::clamp(1 - std::abs(0.5 * police), 0, 1));
    };
    return anim::lerp<double>::create(std::move(p));
}

// The steps take 1.05 s when caught and 1.25 s when escaped, as the overlay comes in faster when
// caught. The desaturation runs beside them and, at 0.3 s, doesn't lengthen the ending.
anim::tween_ptr ending(timeline* t, bool busted) {
    const double overlay_time = busted ? chase_overlay_fade_in_time : 0.3;
    auto steps = in_order({wait(0.15),
                           together({tween(t, prop::overlay_opacity, 0, 1, overlay_time),
                                     tween(t, prop::overlay_scale, 0.5, 1.0, overlay_time)}),
                           wait(0.3), together({tween(t, prop::fade_opacity, 0, 0.9, 0.5), interface_out(t)})});
    if (!busted) return steps;
    return together({tween(t, prop::saturation, 1.0, 0.0, 0.3), std::move(steps)});
}

anim::tween_ptr overlays(timeline* t, bool busted) {
    return in_order({
        wait(0.4),
        together({tween(t, prop::avatar_opacity, 0, 1, 0.3), tween(t, prop::avatar_position, 0, 1, 0.3)}),
        together({tween(t, prop::commodity_position, 0, 1, chase_overlay_fade_in_time),
                  tween(t, prop::commodity_opacity, 0, 1, chase_overlay_fade_in_time)}),
        wait(1.8,
             [t] {
                 // Only the opacities are reset; both positions stay at 1.
                 t->set(prop::avatar_opacity, 0);
                 t->set(prop::commodity_opacity, 0);
             }),
        wait(1.2, [busted] { engine::sounds().play(busted ? chase_fail_sound : chase_getaway_sound); }),
        ending(t, busted),
    });
}

// The longest branch sets the length of the step. The overlays end after about 5.05 s at most, so
// it is the 6.0 s of the car curves that decide.
anim::tween_ptr chase(timeline* t, bool busted) {
    return together({tween(t, prop::time, 3.0, 0.0, 3.0),
                     tween(t, prop::camera_zoom, chase_zoom_chase_start, chase_zoom_chase_end, 4.0),
                     car_curves(t, busted), overlays(t, busted)});
}

}  // namespace

const chase_curves& chase_keyframes(bool busted) {
    // Each curve takes its key times first, then the values at those times. In both endings the
    // runner reaches 0 at 0.8 s, passes it slightly and settles at 1.3 s, and the police car does
    // the same 1.5 s later. Here the runner then pulls ahead to 2.0 while the police car drops
    // back.
    static const chase_curves escaped{
        math::cspline({0.0, 0.8, 1.1, 1.3, 5.0}, {-1.5, 0.0, 0.05, 0.0, 2.0}),
        math::pwlinear({0.0, 1.3, 2.8, 4.0, 4.1, 4.2, 6.0}, {1.0, 1.0, 0.96, 1.2, 0.96, 1.0, 1.35}),
        math::cspline({1.0, 2.3, 2.6, 2.8, 5.0, 6.0}, {-1.5, 0.0, 0.05, 0.0, -0.2, -0.4}),
        math::pwlinear({0.0, 6.0}, {10.0, 10.0}),
    };
    // Here the runner falls back to -0.2 and the police car ends ahead of it, while engine pitch
    // and camera speed drop from 2.8 s on.
    static const chase_curves caught{
        math::cspline({0.0, 0.8, 1.1, 1.3, 2.8, 4.0}, {-1.5, 0.0, 0.05, 0.0, -0.05, -0.2}),
        math::pwlinear({0.0, 1.3, 2.8, 6.0}, {1.0, 1.0, 0.9, 0.8}),
        math::cspline({1.0, 2.3, 2.6, 2.8, 5.0, 6.0}, {-1.5, 0.0, 0.05, 0.0, 0.2, 0.15}),
        math::pwlinear({0.0, 2.8, 6.0}, {10.0, 10.0, 3.0}),
    };
    return busted ? caught : escaped;
}

chase_update chase_screen(chase_property_setter set_prop, std::function<void()> finished_callback, bool busted) {
    util::ensure(static_cast<bool>(set_prop), "chase_screen: set_prop is required");
    util::ensure(static_cast<bool>(finished_callback), "chase_screen: finished_callback is required");
    auto t = std::make_shared<timeline>();
    t->set_prop = std::move(set_prop);
    t->finished = std::move(finished_callback);
    // The tweens get a plain pointer because a shared one would form a cycle: the record owns the
    // tree, whose callbacks would own the record, and neither would be freed.
    timeline* raw = t.get();
    anim::sequence::params whole{{interface_in(raw), chase(raw, busted)}, {}, {}};
    // Only a flag is set here, since this runs inside the tree's own update. Calling the finish
    // routine now could destroy the tree while it is still working.
    whole.on_finished.push_back([raw](anim::tween&) { raw->done = true; });
    t->root = anim::sequence::create(std::move(whole));
    return [t](double dt) {
        if (t->done) return;
        t->root->update(dt);
        if (!t->done) return;
        // Taken out first: the routine may drop the last owner of this function.
        auto finished = std::move(t->finished);
        // Both routines are reset before the call, which releases whatever they captured. The call
        // comes last because the record may be gone once it returns.
        t->set_prop = nullptr;
        t->finished = nullptr;
        finished();
    };
}

}  // namespace ui::animations
