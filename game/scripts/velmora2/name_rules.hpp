#pragma once
// The rules of a player's nickname, as the change-name modal applies them to the player's own
// and the chat applies them to the nickname a peer sends: tested in this order on the UTF-8
// bytes (not characters), each answering the message key of the rule it breaks:
//   empty -> "KEY_ENTER_NAME_ERROR_EMPTY"; more than 15 bytes -> "KEY_ENTER_NAME_ERROR_TOO_LONG";
//   a byte 0..31 or 127 -> "KEY_ENTER_NAME_ERROR_BR_OR_TAB"; first byte a space ->
//   "KEY_ENTER_NAME_ERROR_LEADING_SPACE"; last byte a space -> "KEY_ENTER_NAME_ERROR_TRAILING_SPACE".

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora2 {

inline constexpr std::size_t max_nickname_bytes = 15;

// The message key of the first rule the name breaks, or none when it passes.
std::optional<std::string_view> nickname_problem(std::string_view name);

}  // namespace velmora2
