#pragma once

#include <string>
#include <string_view>

namespace engine {

// MD5 of the bytes, as 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view data);

// Percent-encoding of everything but the unreserved characters (letters, digits, - _ . ~).
std::string url_encode(std::string_view text);

}  // namespace engine
