/*
 * Looks up the two date patterns in the message registry again on every call.
 */
#include "game/scripts/l10n/date_formats.hpp"

#include "engine/l10n/messages.hpp"

namespace l10n {

std::string today_date_pattern() { return engine::messages().lookup(KEY_DATE_FORMAT_TODAY); }
std::string yesterday_date_pattern() { return engine::messages().lookup(KEY_DATE_FORMAT_YESTERDAY); }

}  // namespace l10n
