/*
 * Runs an engine animation as a tween, starting it on the first advance.
 */
#include "game/scripts/anim/cpp_anim.hpp"

#include "engine/core/assertion.hpp"

namespace anim {

cpp_anim::cpp_anim(params p) : tween(std::move(p.on_finished), std::move(p.id)), animation_(std::move(p.animation)) {
    util::ensure(animation_ != nullptr, "anim.cpp_anim: an engine animation is required");
}

void cpp_anim::advance(double dt) {
    if (!started_) {
        started_ = true;
        animation_->start();
    }
    // Tested before updating, so an animation that ends during an update finishes the tween on the
    // next advance.
    if (animation_->finished()) {
        finish();
        return;
    }
    animation_->update(dt);
}

}  // namespace anim
