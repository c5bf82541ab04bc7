/*
 * Gives callers the analytics tracker through the service lookup.
 */
#include "engine/analytics/analytics.hpp"

#include "engine/core/service.hpp"

namespace engine {

analytics_tracker& analytics() { return service<analytics_tracker>(); }

}  // namespace engine
