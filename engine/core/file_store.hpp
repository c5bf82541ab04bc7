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
//
// What is found where a file should be is never read whole past a bound, never copied and never
// removed to make room: `move_aside` renames it (a file, a folder, a link, a FIFO, anything) to
// "<name>.bad", and a later one to "<name>.bad.1", … so that each damaged copy keeps its own
// name; at most `kept_aside` copies of one path are kept, the oldest dropped first.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What is at a game path, a link taken as itself.
enum class file_kind { none, file, folder, link, fifo, other };
// "nothing", "a file", "a folder", "a link", "a FIFO", "a socket or a device": for log lines.
std::string_view file_kind_name(file_kind kind);

// How many damaged copies of one path `move_aside` keeps.
inline constexpr int kept_aside = 5;
// The largest file `read` takes without a bound of its own.
inline constexpr std::uint64_t default_read_bound = std::uint64_t(256) << 20;

// What a bounded read found.
struct bounded_read {
    std::optional<std::string> text;  // the whole file: there, a file, within the bound, read
    file_kind found = file_kind::none;
    bool too_large = false;  // a file over the bound, not read
    int error = 0;           // the errno of an open or read that failed (or of a path refused)
};

// Where `move_aside` put what it found, or why it did not.
struct aside_result {
    std::optional<std::string> moved_to;  // the game path of the copy
    int error = 0;                        // the errno when nothing was moved (ENOENT: nothing there)
};

// The points of a write, in order, at which a test can stop the process (see `set_write_hook`).
enum class write_point {
    temporary_created,  // the temporary file exists, empty
    half_written,       // half of the text is in it
    written,            // all of it, not flushed to disk
    flushed,            // flushed, not renamed over the target
    renamed,            // renamed, the folder not flushed
    aside_renamed,      // one rename of `move_aside` done (the game path is the one renamed)
};
using write_hook = std::function<void(write_point, std::string_view game_path)>;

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
    // What is at the path, links not followed (none also for a path refused).
    file_kind kind(std::string_view game_path) const;
    // The content of a file; nothing for what is not there, a folder, a link or anything else,
    // and for a file larger than `max_bytes` (logged).
    std::optional<std::string> read(std::string_view game_path, std::uint64_t max_bytes = default_read_bound) const;
    // The content of a file of at most `max_bytes`, or what was found instead. Memory is taken
    // for no more than the bound, whatever the file claims; nothing but a plain file is opened.
    // Logs nothing but a refused path: the caller says what it does with what was found.
    bounded_read read_within(std::string_view game_path, std::uint64_t max_bytes) const;
    // Creates missing folders on the way. Fails, keeping it, where a folder is in the way.
    bool write(std::string_view game_path, std::string_view text);
    // Removes a file, or a folder with everything in it. Removing what is not there succeeds.
    // The data folder itself is never removed, and no link is followed while removing.
    bool remove(std::string_view game_path);
    // Renames whatever is at the path aside (see above): never reads, copies or removes it. The
    // oldest of `kept_aside` copies already there is dropped to make room. Logs nothing but a
    // refused path; a copy that cannot be moved is left where it is (`error` says why).
    aside_result move_aside(std::string_view game_path);
    // Renames a file or a folder to another game path, creating missing folders on the way to
    // it; never replaces what is at `to` (both stay, false). Failures are logged.
    bool rename(std::string_view from, std::string_view to);

    // A test's hook, called at each point of every write and after each rename of
    // `move_aside`; a test stops the process there to see that nothing stored is lost.
    void set_write_hook(write_hook hook) { write_hook_ = std::move(hook); }

    // Every write the store was asked for while the record switch was on, in order (game
    // paths), for tests.
    const std::vector<std::string>& writes() const { return writes_; }
    // Every rename and every move aside done while the record switch was on, in order, as
    // "<from> -> <to>" (game paths), for tests.
    const std::vector<std::string>& moves() const { return moves_; }

    // Whether to let the kernel walk down to a folder in one call (openat2, where the kernel
    // has it). Off, the store opens one folder at a time itself, as it does on kernels without
    // it. On by default; tests turn it off to run both ways.
    void set_kernel_resolve(bool on) { kernel_resolve_ = on; }

private:
    std::filesystem::path root_;
    std::vector<std::string> writes_;
    std::vector<std::string> moves_;
    write_hook write_hook_;
    mutable bool kernel_resolve_ = true;  // turned off for good when the kernel lacks openat2
};

file_store& files();

// Lexical normalisation of a game path: "." dropped, ".." applied, duplicate slashes merged.
// Nothing when ".." would climb above the top.
std::optional<std::string> normalise_game_path(std::string_view game_path);

}  // namespace engine
