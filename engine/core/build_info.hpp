#pragma once
// The engine's build information: the build number (a whole number fixed for one build of the
// app; the settings store and the version migrations compare against it) and the debug flag.
// Headless: the values of the build being simulated, settable by the app's options and tests.

#include <cstdint>

#include "engine/core/service.hpp"

namespace engine {

struct build_info {
    std::int64_t build_number = 2400;
    bool debug = false;
};

inline build_info& build() { return service<build_info>(); }

}  // namespace engine
