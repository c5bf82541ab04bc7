/*
 * Tests a nickname rule by rule and answers the first breach; the calls to front() and back() rely
 * on the emptiness test before them.
 */
#include "game/scripts/velmora2/name_rules.hpp"

namespace velmora2 {

std::optional<std::string_view> nickname_problem(std::string_view n) {
    if (n.empty()) return "KEY_ENTER_NAME_ERROR_EMPTY";
    if (n.size() > max_nickname_bytes) return "KEY_ENTER_NAME_ERROR_TOO_LONG";
    // Read as unsigned, since UTF-8 bytes above 127 would be negative in a signed char and fail
    // this test.
    for (unsigned char c : n)
        if (c < 32 || c == 127) return "KEY_ENTER_NAME_ERROR_BR_OR_TAB";
    if (n.front() == ' ') return "KEY_ENTER_NAME_ERROR_LEADING_SPACE";
    if (n.back() == ' ') return "KEY_ENTER_NAME_ERROR_TRAILING_SPACE";
    return std::nullopt;
}

}  // namespace velmora2
