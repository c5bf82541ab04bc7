#include "engine/device/device_service.hpp"

#include <string>

#include "engine/core/assertion.hpp"
#include "engine/core/service.hpp"

namespace engine {

void device_service::set_screen(screen_metrics metrics) {
    util::ensure(metrics.width > 0 && metrics.height > 0,
                 "screen size must be positive, got " + std::to_string(metrics.width) + " x " +
                     std::to_string(metrics.height));
    util::ensure(metrics.dpi > 0 && metrics.scale > 0, "screen density and scale must be positive");
    screen_ = metrics;
}

void device_service::set_screen_size(int width, int height) {
    auto metrics = screen_;
    metrics.width = width;
    metrics.height = height;
    set_screen(metrics);
}

device_service& device() { return service<device_service>(); }

}  // namespace engine
