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
// 1/0, -1/0, 0/0), so kinds survive a round trip. The smallest whole number is written as
// -9223372036854775807-1, a form a Lua reader also takes as a whole number (its plain decimal
// form would read there as a real). Reals are written in their shortest exact form. Texts are
// quoted; control bytes, quotes, backslashes and bytes that are not valid UTF-8 are escaped,
// so any byte string survives. Indentation stops growing below 16 levels, so a deeply nested
// value gives a text linear in size.
//
// The reader parses data only (the grammar above: nil, true, false, numbers, quoted texts,
// tables with [key] = value, name = value or positional entries, and -- comments); it never
// executes anything, and a truncated or garbled text gives an error naming the line and the
// column (counted in characters), never a crash. It refuses tables nested deeper than
// util::max_stored_nesting and whole numbers beyond 64 bits (rather than turning them into
// reals); the writer refuses the same nesting, so whatever it writes reads back equal.

#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {

struct table_dump_text {
    std::string text;   // the loadable text; empty when refused
    std::string error;  // empty when the value could be written
    bool ok() const { return error.empty(); }
};

table_dump_text write_table_dump(const util::value& v);

struct dump_result {
    util::value value;
    std::string error;  // empty when the text parsed
    bool ok() const { return error.empty(); }
};

dump_result read_table_dump(std::string_view text);

// Reads and parses a file of the file store every time it is called.
dump_result load_table_dump_file(std::string_view game_path);
// A value the writer refuses is logged as an error and leaves the file as it was (false).
bool save_table_dump_file(std::string_view game_path, const util::value& v);

}  // namespace engine
