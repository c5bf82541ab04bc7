/*
 * Hands a record to the analytics service unchanged, once its "type" field has proved to be text.
 */
#include "native/core/event_logger.hpp"

#include "engine/analytics/analytics.hpp"
#include "engine/core/log.hpp"

namespace velmora2::event_logger {

void write(const util::value& record) {
    if (!record.get("type").is_text()) {
        engine::logs().error("event logger: a record without a type is dropped");
        return;
    }
    engine::analytics().log_event(record);
}

}  // namespace velmora2::event_logger
