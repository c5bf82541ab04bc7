#pragma once
// The two catalogue texts that are date patterns: what a chat time of today or yesterday shows
// ("Today, %H:%M", "Yesterday, %H:%M" in English: hour and minute of the local time). The text
// looked up is handed to the date formatter as its pattern (`ui::format::date_string`).

#include <string>
#include <string_view>

namespace l10n {

inline constexpr std::string_view KEY_DATE_FORMAT_TODAY = "KEY_DATE_FORMAT_TODAY";
inline constexpr std::string_view KEY_DATE_FORMAT_YESTERDAY = "KEY_DATE_FORMAT_YESTERDAY";

// The pattern of a time of today and of yesterday, as the catalogue has it now.
std::string today_date_pattern();
std::string yesterday_date_pattern();

}  // namespace l10n
