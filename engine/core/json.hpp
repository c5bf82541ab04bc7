#pragma once
// JSON reader and writer over util::value. A table whose keys are exactly 1..n becomes an
// array (an empty table an empty object); other tables become objects, whole-number keys
// written as their decimal text. Invalid UTF-8 in texts is replaced, never thrown.

#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {

std::string write_json(const util::value& v, bool pretty);

struct json_result {
    util::value value;
    std::string error;  // empty when the text parsed
    bool ok() const { return error.empty(); }
};

json_result read_json(std::string_view text);

}  // namespace engine
