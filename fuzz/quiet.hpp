#pragma once
// What every fuzz target shares: the engine's log goes nowhere (a reader logs on nearly every
// input, and writing it out would be most of the run), and a property that must hold stops the
// run with a message, like a sanitizer finding.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.hpp"

namespace fuzz {

inline void quiet_logs() {
    static const bool once = [] {
        engine::logs().install([](engine::log_level, std::string_view) {});
        return true;
    }();
    (void)once;
}

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
