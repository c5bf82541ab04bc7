#pragma once
// Small builders for the step lists of screen animations: a routine run as a step of its own, a
// value run from one figure to another over a time, and steps in order or together.

#include <functional>
#include <utility>
#include <vector>

#include "game/scripts/anim/delay.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/parallel.hpp"
#include "game/scripts/anim/sequence.hpp"

namespace anim::steps {

inline tween_ptr at_once(std::function<void()> routine) {
    delay::params p;
    p.time = 0.0;
    p.on_finished.push_back([routine = std::move(routine)](tween&) { routine(); });
    return delay::create(std::move(p));
}

// `step` gets each value from `from` to `to` over `time` seconds; `then` runs at the end.
inline tween_ptr run(double from, double to, double time, std::function<void(double)> step, std::function<void()> then = {}) {
    lerp<double>::params p;
    p.time = time;
    p.from = from;
    p.to = to;
    p.property = [step = std::move(step)](const double& v) { step(v); };
    if (then) p.on_finished.push_back([then = std::move(then)](tween&) { then(); });
    return lerp<double>::create(std::move(p));
}

inline tween_ptr in_order(std::vector<tween_ptr> steps) { return sequence::create({std::move(steps)}); }
inline tween_ptr together(std::vector<tween_ptr> steps) { return parallel::create({std::move(steps)}); }

}  // namespace anim::steps
