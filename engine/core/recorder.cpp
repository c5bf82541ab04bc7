/*
 * Gives every caller the same switch, created on first use.
 */
#include "engine/core/recorder.hpp"

#include "engine/core/service.hpp"

namespace engine {

record_switch& recorder() { return service<record_switch>(); }

}  // namespace engine
