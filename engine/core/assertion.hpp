#pragma once
// Programmer errors stop the current operation with a dedicated exception, so tests can expect
// them; the game layer never catches it.

#include <stdexcept>
#include <string>

namespace util {

class assertion_error : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void ensure(bool condition, const std::string& text) {
    if (!condition) throw assertion_error(text);
}

}  // namespace util
