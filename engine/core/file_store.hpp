#pragma once
// The file store. The game's paths ("/home/settings.sv", "/public/ui/...") all live under one
// data directory. Every path is normalised and refused when it would leave that directory.
// Writes are atomic: a temporary file beside the target, flushed to disk, then renamed over it,
// so a failed write leaves the old file as it was.
//
// Nothing inside the data folder is trusted to stay as it was checked: every operation opens
// its way down from a descriptor of the data folder one folder at a time and never follows a
// symbolic link, so a folder swapped for a link between two calls (or in the middle of one)
// cannot lead a read, a write, a rename or a removal outside. A path through a link is refused;
// a link as the last part of a path is never read through, is replaced by a write and removed
// (the link, not what it points to) by a removal. The data folder's own location may be a link.
//
// Temporary files are named ".velmora-temp." followed by 16 hexadecimal digits, whatever the
// target, so a name of up to the system's limit can be written. Game paths with a part starting
// with ".velmora-temp." are refused, so a game file never looks like a temporary; the ones left
// by an interrupted write are removed when the data folder is set.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class file_store {
public:
    file_store();

    // Sets the data folder (a relative one is taken from the working folder) and removes the
    // temporary files that interrupted writes left anywhere below it.
    void set_root(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // The place on disk of a game path, or nothing when the path would leave the data folder or
    // goes through a link. Only an answer for the moment: the store's own operations do not use
    // it, and whoever opens the path it answers by name is open to a link swapped in meanwhile.
    std::optional<std::filesystem::path> resolve(std::string_view game_path) const;

    // True for a file or a folder (not for a link).
    bool exists(std::string_view game_path) const;
    // The content of a file; nothing for what is not there, a folder, a link or anything else.
    std::optional<std::string> read(std::string_view game_path) const;
    // Creates missing folders on the way. Fails, keeping it, where a folder is in the way.
    bool write(std::string_view game_path, std::string_view text);
    // Removes a file, or a folder with everything in it. Removing what is not there succeeds.
    // The data folder itself is never removed, and no link is followed while removing.
    bool remove(std::string_view game_path);

    // Every write the store was asked for while the record switch was on, in order (game
    // paths), for tests.
    const std::vector<std::string>& writes() const { return writes_; }

    // Whether to let the kernel walk down to a folder in one call (openat2, where the kernel
    // has it). Off, the store opens one folder at a time itself, as it does on kernels without
    // it. On by default; tests turn it off to run both ways.
    void set_kernel_resolve(bool on) { kernel_resolve_ = on; }

private:
    std::filesystem::path root_;
    std::vector<std::string> writes_;
    mutable bool kernel_resolve_ = true;  // turned off for good when the kernel lacks openat2
};

file_store& files();

// Lexical normalisation of a game path: "." dropped, ".." applied, duplicate slashes merged.
// Nothing when ".." would climb above the top.
std::optional<std::string> normalise_game_path(std::string_view game_path);

}  // namespace engine
