#pragma once
// `velmora2.event_logger`: the native core's analytics event logger. `write(record)` hands a
// record (a table: its "type" and the fields of that type, such as the tutorial steps'
// {type = "tutorial", tutorialCode, stepId}) to the platform's analytics service as an event,
// in the order written. A record that is not a table with a text "type" is a programmer's
// mistake of the caller: it is logged as an error and dropped.

#include "engine/core/value.hpp"

namespace velmora2::event_logger {

void write(const util::value& record);

}  // namespace velmora2::event_logger
