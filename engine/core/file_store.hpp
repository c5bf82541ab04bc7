#pragma once
// The file store. The game's paths ("/home/settings.sv", "/public/ui/...") all live under one
// data directory. Every path is normalised and refused when it would leave that directory.
// Writes are atomic: a temporary file beside the target, flushed to disk, then renamed over it,
// so a failed write leaves the old file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class file_store {
public:
    file_store();

    void set_root(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // The place on disk of a game path, or nothing when the path would leave the data folder.
    std::optional<std::filesystem::path> resolve(std::string_view game_path) const;

    bool exists(std::string_view game_path) const;
    std::optional<std::string> read(std::string_view game_path) const;
    bool write(std::string_view game_path, std::string_view text);
    // Removes a file, or a folder with everything in it. Removing what is not there succeeds.
    bool remove(std::string_view game_path);

    // Every write the store was asked for while the record switch was on, in order (game
    // paths), for tests.
    const std::vector<std::string>& writes() const { return writes_; }

private:
    std::filesystem::path root_;
    std::vector<std::string> writes_;
};

file_store& files();

// Lexical normalisation of a game path: "." dropped, ".." applied, duplicate slashes merged.
// Nothing when ".." would climb above the top.
std::optional<std::string> normalise_game_path(std::string_view game_path);

}  // namespace engine
