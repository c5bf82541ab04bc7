#include "native/core/server_time.hpp"

#include <cmath>

#include "engine/core/service.hpp"

namespace velmora2 {

double server_time() { return native::clock().now(); }

namespace native {

void server_clock::advance(double dt) {
    if (std::isfinite(dt) && dt > 0) now_ += dt;
}

server_clock& clock() { return engine::service<server_clock>(); }

}  // namespace native
}  // namespace velmora2
