#pragma once
// JSON reader and writer over util::value.
//
// Writing: a table whose keys are all whole numbers 1..n, with at most as many gaps as entries
// (or n at most 16), becomes an array with null in the gaps (an empty table an empty object);
// other tables become objects, whole-number keys written as their decimal text. Invalid UTF-8
// in texts is replaced, never thrown. The writer refuses, with nothing written, what JSON
// cannot hold or the reader would not take back: tables nested deeper than
// util::max_stored_nesting, infinities and NaN, and a table holding both a whole-number key
// and the text of that number (1 and "1"), which JSON cannot tell apart.
//
// Reading (RFC 8259): arrays become tables with keys 1..n, a null keeping its place as a gap;
// objects become tables with text keys; whole numbers stay whole. The reader refuses nesting
// deeper than the writer's limit, whole numbers beyond 64 bits (rather than turning them into
// reals), reals too large for a double, and invalid UTF-8; every error names the line and the
// column (counted in characters).

#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {

struct json_text {
    std::string text;   // empty when refused
    std::string error;  // empty when the value could be written
    bool ok() const { return error.empty(); }
};

json_text write_json(const util::value& v, bool pretty);

struct json_result {
    util::value value;
    std::string error;  // empty when the text parsed
    bool ok() const { return error.empty(); }
};

json_result read_json(std::string_view text);

}  // namespace engine
