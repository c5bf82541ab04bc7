#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view data);

// Percent-encoding of everything but the unreserved characters (letters, digits, - _ . ~).
std::string url_encode(std::string_view text);

// Base64 (RFC 4648, the standard alphabet, with padding), for bytes carried in a text.
std::string base64_encode(std::string_view bytes);
// The bytes of a base64 text; none for a text that is not one exactly: a length that is no
// multiple of 4, a character outside the alphabet (blanks and line breaks included), padding
// anywhere but in the last two places, or bits left over that are not 0.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace engine
