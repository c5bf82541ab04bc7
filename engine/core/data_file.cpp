/*
 * Reads a whole file into memory, first sorting out by its type why a path cannot be read, so that
 * each failure gets its own wording.
 */
#include "engine/core/data_file.hpp"

#include <fstream>
#include <sstream>

namespace engine {

data_file read_data_file(const std::filesystem::path& path) {
    data_file out;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        out.problem = "does not exist";
        out.missing = true;
        return out;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        out.problem = "is a folder, not a file";
        return out;
    }
    // A failed status query (a folder that may not be searched, say) falls through to the open
    // below, which reports it as unreadable.
    if (!ec && status.type() != std::filesystem::file_type::regular) {
        out.problem = "is not a regular file";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file fails only the output stream, so it still yields empty content.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        out.problem = "cannot be read";
        return out;
    }
    out.content = std::move(text).str();
    return out;
}

}  // namespace engine
