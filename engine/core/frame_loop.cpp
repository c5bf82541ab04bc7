/*
 * Each tick is counted before the handlers run, so they see totals that include it.
 */
#include "engine/core/frame_loop.hpp"

#include "engine/core/service.hpp"

namespace engine {

void frame_loop::tick(double dt) {
    ++frames_;
    elapsed_ += dt;
    handlers_.notify(dt);
}

frame_loop& frames() { return service<frame_loop>(); }

}  // namespace engine
