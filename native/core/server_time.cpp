/*
 * Feeds each frame's step from the engine's frame loop into the one clock service that
 * server_time() reads; the service is looked up on each call, so no reference to it is kept here.
 */
#include "native/core/server_time.hpp"

#include <cmath>

#include "engine/core/frame_loop.hpp"
#include "engine/core/service.hpp"

namespace velmora2 {

double server_time() { return native::clock().now(); }

namespace native {

void server_clock::advance(double dt) {
    if (std::isfinite(dt) && dt > 0) now_ += dt;
}

server_clock& clock() { return engine::service<server_clock>(); }

clock_driver::clock_driver() : id_(engine::frames().connect([](double dt) { clock().advance(dt); })) {}

clock_driver::~clock_driver() { engine::frames().disconnect(id_); }

}  // namespace native
}  // namespace velmora2
