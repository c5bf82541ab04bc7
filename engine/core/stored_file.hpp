#pragma once
// The files that hold what a player has (the settings, the trackers, the simulated server's
// world, the credential store). Each is read through the file store with a bound on its size,
// and whatever is found in its place that cannot be taken (a file over the bound, a folder, a
// link, a FIFO, a file that cannot be read, a text its owner refuses) is moved aside by the
// store: renamed, never copied, rewritten or removed, each damaged copy under its own name.
// One log line says what was found and where it went; a copy that cannot be moved stays where
// it is, and the line says that instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {

inline constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;

struct stored_file {
    std::string_view path;     // the game path
    std::uint64_t max_bytes;   // the largest file taken
    std::string_view owner;    // who speaks in the log lines ("settings")
};

// The file's text; nothing when no file is there (said nowhere) or when what is there was set
// aside. `then` ends the log line: what the owner does instead ("starting clean").
std::optional<std::string> read_stored_file(const stored_file& file, std::string_view then);

// Sets the file aside after its owner refused the text, for `why`: one log line
// "<owner>: <path> cannot be read (<why>); moved aside to <copy>, <then>".
void set_aside_stored_file(const stored_file& file, std::string_view why, std::string_view then);

// The file read as a table dump (data, never run): nothing when there is none, or when it could
// not be read or parsed (then set aside).
std::optional<util::value> load_stored_dump(const stored_file& file, std::string_view then);

}  // namespace engine
