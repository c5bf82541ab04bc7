#pragma once
// A small stored file of the game: one table dump (engine/core/table_dump.hpp) under "/home",
// read as data and never run, written whole and atomically through the file store.
//
// `read_stored_table(path, rules)`: none when the file does not exist. A file that cannot be
// read, is larger than `rules.max_bytes`, does not parse, or whose value `rules.check` refuses
// is damaged: it is moved aside to the path followed by ".bad" (the copy written first, then the
// file removed; an unreadable one is left in place), one error naming `rules.what`, the path and
// why is logged, and the answer is none, so the caller starts fresh. Nothing of the file's
// content reaches the log.
//
// `write_stored_table(path, value, what)`: writes the value; a value the writer refuses or a
// failed write is logged (the old file stays) and answers false.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace velmora2 {

struct stored_table_rules {
    std::string_view what;  // names the file in log lines ("inbox", "conversation archive")
    std::size_t max_bytes = 1 << 20;
    // Answers false, with a reason in `why`, for a value the file may not hold; none takes any.
    std::function<bool(const util::value&, std::string& why)> check;
};

std::optional<util::value> read_stored_table(std::string_view path, const stored_table_rules& rules);
bool write_stored_table(std::string_view path, const util::value& v, std::string_view what);

// The path a damaged file is moved to.
std::string stored_table_bad_path(std::string_view path);

}  // namespace velmora2
