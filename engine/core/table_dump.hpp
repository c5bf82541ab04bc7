#pragma once
// The table dump: the engine's serialiser and the reader of "load a file afresh". A value is
// written as a loadable text:
//
//     return {
//       ["name"] = "Brick",
//       [1] = 5,
//       ["ratio"] = 0.5,
//       ["nested"] = { ["on"] = true },
//     }
//
// Whole numbers are written without a point and reals always with one (or an exponent, or
// 1/0, -1/0, 0/0), so kinds survive a round trip. Texts are quoted; control bytes, quotes,
// backslashes and bytes that are not valid UTF-8 are escaped, so any byte string survives.
// The reader parses data only (the grammar above: nil, true, false, numbers, quoted texts,
// tables with [key] = value, name = value or positional entries, and -- comments); it never
// executes anything, and a truncated or garbled text gives an error, never a crash.

#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {

std::string write_table_dump(const util::value& v);

struct dump_result {
    util::value value;
    std::string error;  // empty when the text parsed
    bool ok() const { return error.empty(); }
};

dump_result read_table_dump(std::string_view text);

// Reads and parses a file of the file store every time it is called.
dump_result load_table_dump_file(std::string_view game_path);
bool save_table_dump_file(std::string_view game_path, const util::value& v);

}  // namespace engine
