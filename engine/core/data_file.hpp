#pragma once
// Reading one of the game's own data files (build record, catalogues, art tables) from the
// folder of the game's files. These are read once at start, outside the file store; what can
// go wrong is told apart, so that a folder where a file should be is not reported as a file
// with broken content.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct data_file {
    std::optional<std::string> content;  // the whole file; empty when it could not be read
    // Why not, for a log line after the file's name: "does not exist", "is a folder, not a
    // file", "is not a regular file", "cannot be read".
    std::string problem;
    bool missing = false;  // the path names nothing at all
};

data_file read_data_file(const std::filesystem::path& path);

}  // namespace engine
