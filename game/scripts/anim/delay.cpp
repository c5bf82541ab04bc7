#include "game/scripts/anim/delay.hpp"

#include "engine/core/assertion.hpp"

namespace anim {

delay::delay(params p) : tween(std::move(p.on_finished), std::move(p.id)) {
    util::ensure(p.time.has_value(), "anim.delay: time is required");
    time_ = *p.time;
}

void delay::advance(double dt) {
    elapsed_ += dt;
    // A time of 0 (or below, or no number) ends at the first update, whatever dt.
    if (!(time_ > 0) || !(elapsed_ < time_)) finish();
}

}  // namespace anim
