#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view data);

// HMAC-SHA256 (RFC 2104) of the bytes under the key, as 64 lower-case hexadecimal digits: the
// signature a store and a server that share the key agree on.
std::string hmac_sha256_hex(std::string_view key, std::string_view data);
// Whether two texts are equal, taking the same time whatever bytes differ (for signatures,
// so that how long a comparison took tells nothing of a forged one).
bool constant_time_equal(std::string_view a, std::string_view b);

// Percent-encoding of everything but the unreserved characters (letters, digits, - _ . ~).
std::string url_encode(std::string_view text);

// Base64 (RFC 4648, the standard alphabet, with padding), for bytes carried in a text.
std::string base64_encode(std::string_view bytes);
// The bytes of a base64 text; none for a text that is not one exactly: a length that is no
// multiple of 4, a character outside the alphabet (blanks and line breaks included), padding
// anywhere but in the last two places, or bits left over that are not 0.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace engine
