/*
 * Reads a bounded file through the file store and turns each failure into one logged move aside. A
 * dump passes through two stages, the read and then the parse, and either one can set the file
 * aside. Callers get an empty optional in both cases, the same as for a file that does not exist.
 */
#include "engine/core/stored_file.hpp"

#include <cstring>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"

namespace engine {

namespace {

std::string size_text(std::uint64_t bytes) {
    // Only exact multiples are shortened: 2097152 gives "2 MiB", 1500000 stays "1500000 bytes".
    if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Moves what is at the file's path aside and logs the one line about it.
void set_aside(const stored_file& file, const std::string& problem, std::string_view then) {
    auto aside = files().move_aside(file.path);
    std::string line = std::string(file.owner) + ": " + std::string(file.path) + " " + problem + "; ";
    // The error line is logged whether or not the move worked; only its middle part differs.
    if (aside.moved_to) {
        line += "moved aside to " + *aside.moved_to;
    } else {
        line += "it cannot be moved aside (" + std::string(std::strerror(aside.error)) + ") and is left in place";
    }
    logs().error(line + ", " + std::string(then));
}

}  // namespace

std::optional<std::string> read_stored_file(const stored_file& file, std::string_view then) {
    auto r = files().read_within(file.path, file.max_bytes);
    if (r.text) return std::move(r.text);
    // Both conditions matter: nothing found but with an error code is no first start, and falls
    // through to the "cannot be read" case below.
    if (r.found == file_kind::none && r.error == 0) return std::nullopt;  // a first start
    std::string problem;
    if (r.too_large) {
        problem = "is larger than " + size_text(file.max_bytes);
    } else if (r.found != file_kind::file && r.found != file_kind::none) {
        problem = "is " + std::string(file_kind_name(r.found)) + ", not a file";
    } else {
        problem = "cannot be read (" + std::string(std::strerror(r.error)) + ")";
    }
    set_aside(file, problem, then);
    return std::nullopt;
}

void set_aside_stored_file(const stored_file& file, std::string_view why, std::string_view then) {
    set_aside(file, "cannot be read (" + std::string(why) + ")", then);
}

std::optional<util::value> load_stored_dump(const stored_file& file, std::string_view then) {
    auto text = read_stored_file(file, then);
    if (!text) return std::nullopt;
    auto parsed = read_table_dump(*text);
    if (!parsed.ok()) {
        set_aside_stored_file(file, parsed.error, then);
        return std::nullopt;
    }
    return std::move(parsed.value);
}

}  // namespace engine
