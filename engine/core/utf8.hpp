#pragma once
// UTF-8 checks shared by the readers of outside text (table dumps, catalogues).

#include <cstddef>
#include <string_view>

namespace engine {

// Length of the well-formed UTF-8 sequence that starts at s[i] (1 for ASCII), or 0 when the
// bytes there are not one: a stray continuation byte, a truncated sequence, an overlong form,
// a surrogate or a code point beyond U+10FFFF.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);

bool valid_utf8(std::string_view s);

}  // namespace engine
