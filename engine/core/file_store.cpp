#include "engine/core/file_store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace fs = std::filesystem;

namespace engine {

std::optional<std::string> normalise_game_path(std::string_view game_path) {
    if (game_path.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= game_path.size()) {
        std::size_t next = game_path.find('/', pos);
        if (next == std::string_view::npos) next = game_path.size();
        std::string_view part = game_path.substr(pos, next - pos);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string out;
    for (auto p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? std::string("/") : out;
}

std::string_view file_kind_name(file_kind kind) {
    switch (kind) {
    case file_kind::none: return "nothing";
    case file_kind::file: return "a file";
    case file_kind::folder: return "a folder";
    case file_kind::link: return "a link";
    case file_kind::fifo: return "a FIFO";
    case file_kind::other: break;
    }
    return "a socket or a device";
}

namespace {

// The names of the store's temporary files: the prefix and 16 hexadecimal digits, 30 bytes
// whatever the name of the file being written.
constexpr std::string_view temp_prefix = ".velmora-temp.";
constexpr std::size_t temp_digits = 16;

bool is_temporary_name(std::string_view name) {
    if (name.size() != temp_prefix.size() + temp_digits || !name.starts_with(temp_prefix)) return false;
    for (char c : name.substr(temp_prefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string temporary_name() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        std::random_device device;
        bits = (std::uint64_t(device()) << 32) ^ device();
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(temp_prefix);
    for (std::size_t i = 0; i < temp_digits; ++i) name += digits[(bits >> (4 * i)) & 0xf];
    return name;
}

class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
    unique_fd& operator=(unique_fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct dir_closer {
    void operator()(DIR* d) const { ::closedir(d); }
};
using dir_handle = std::unique_ptr<DIR, dir_closer>;

// A folder or file opened, or the reason (an errno value) it was not.
struct opened {
    unique_fd fd;
    int error = 0;
};

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_link_at(int dir, const char* name) {
    struct stat st {};
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens the folder `name` in `dir` without following a link. A link answers ELOOP (the kernel
// says ENOTDIR for a link opened as a folder; asking again only tells the two apart for the log).
opened open_folder_at(int dir, const std::string& name) {
    int fd = ::openat(dir, name.c_str(), folder_flags);
    if (fd >= 0) return {unique_fd(fd), 0};
    int error = errno;
    if (error == ENOTDIR && is_link_at(dir, name.c_str())) error = ELOOP;
    return {unique_fd(), error};
}

opened duplicate(int fd) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 ? opened{unique_fd(copy), 0} : opened{unique_fd(), errno};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A game path split into its folders and its last name (empty for the data folder itself).
struct game_parts {
    std::vector<std::string> folders;
    std::string name;
    std::string relative;  // the normal path without its leading slash
};

// Lexical checks of a game path; logs and answers nothing when it is refused.
std::optional<game_parts> split_game_path(std::string_view game_path) {
    auto normal = normalise_game_path(game_path);
    if (!normal) {
        logs().error("file store: path refused, it leaves the data folder: " + std::string(game_path));
        return std::nullopt;
    }
    game_parts parts;
    parts.relative = normal->substr(1);
    std::size_t pos = 1;
    while (pos < normal->size()) {
        std::size_t next = normal->find('/', pos);
        if (next == std::string::npos) next = normal->size();
        std::string part = normal->substr(pos, next - pos);
        if (part.starts_with(temp_prefix)) {
            logs().error("file store: path refused, the name is kept for the store's temporary files: " +
                         std::string(game_path));
            return std::nullopt;
        }
        parts.folders.push_back(std::move(part));
        pos = next + 1;
    }
    if (!parts.folders.empty()) {
        parts.name = std::move(parts.folders.back());
        parts.folders.pop_back();
    }
    return parts;
}

void log_link_refused(std::string_view game_path) {
    logs().error("file store: path refused, it goes through a link: " + std::string(game_path));
}

bool is_link_error(int error) { return error == ELOOP || error == EXDEV; }
bool is_missing_error(int error) { return error == ENOENT || error == ENOTDIR; }

file_kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return file_kind::file;
    if (S_ISDIR(mode)) return file_kind::folder;
    if (S_ISLNK(mode)) return file_kind::link;
    if (S_ISFIFO(mode)) return file_kind::fifo;
    return file_kind::other;
}

// Renames without ever replacing what is at the new name (EEXIST then).
bool rename_keeping(int from_dir, const char* from, int to_dir, const char* to) {
    if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: ask first (nobody else renames in the data folder).
    struct stat st {};
    if (::fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::renameat(from_dir, from, to_dir, to) == 0;
}

bool write_all(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads to the end, but no more than one byte past `max_bytes` (then `too_large`).
bool read_all(int fd, std::string& out, std::uint64_t max_bytes, bool& too_large) {
    char buffer[65536];
    too_large = false;
    for (;;) {
        const std::uint64_t left = max_bytes - std::min<std::uint64_t>(max_bytes, out.size());
        const std::uint64_t room = left == UINT64_MAX ? left : left + 1;
        ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, room)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > max_bytes) {
            too_large = true;
            return true;
        }
    }
}

// What a walk below a folder meets: something that is not a folder (a file, a link, ...), or a
// folder whose contents were all visited.
enum class walk_entry { other, folder_done };

// Visits everything below the folder `top`, deepest first, without following links and
// without recursion (a deep tree costs descriptors, which run out with an error, not stack).
// A folder that is the data folder itself (`root`, seen again through a mount) stops the walk
// with `met_root` set. `visit(dir, name, kind)` answers false to stop. Answers false when the
// walk stopped, with errno set.
template <class Visit>
bool walk_below(int top, const struct stat& root, bool& met_root, Visit visit) {
    met_root = false;
    struct level {
        dir_handle dir;
        std::string name;  // of this folder in the level above
    };
    std::vector<level> stack;
    {
        opened first = duplicate(top);
        if (!first.fd) {
            errno = first.error;
            return false;
        }
        DIR* d = ::fdopendir(first.fd.get());
        if (!d) return false;
        first.fd.release();
        stack.push_back({dir_handle(d), {}});
    }
    while (!stack.empty()) {
        DIR* d = stack.back().dir.get();
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            if (errno != 0) return false;
            std::string name = std::move(stack.back().name);
            stack.pop_back();
            if (!stack.empty() && !visit(::dirfd(stack.back().dir.get()), name.c_str(), walk_entry::folder_done)) {
                return false;
            }
            continue;
        }
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        int dir = ::dirfd(d);
        if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) {
            opened sub = open_folder_at(dir, name);
            if (sub.fd) {
                struct stat st {};
                if (::fstat(sub.fd.get(), &st) != 0) return false;
                if (same_file(st, root)) {
                    met_root = true;
                    errno = EBUSY;
                    return false;
                }
                DIR* sd = ::fdopendir(sub.fd.get());
                if (!sd) return false;
                sub.fd.release();
                stack.push_back({dir_handle(sd), std::move(name)});
                continue;
            }
            // Not a folder after all (a link, or swapped since it was listed): one of the others.
            if (sub.error != ENOTDIR && sub.error != ELOOP && sub.error != ENOENT) {
                errno = sub.error;
                return false;
            }
        }
        if (!visit(dir, name.c_str(), walk_entry::other)) return false;
    }
    return true;
}

// Removes what is in the folder `top`, links themselves rather than what they point to.
bool empty_folder(int top, const struct stat& root, bool& met_root) {
    return walk_below(top, root, met_root, [](int dir, const char* name, walk_entry kind) {
        int flags = kind == walk_entry::folder_done ? AT_REMOVEDIR : 0;
        return ::unlinkat(dir, name, flags) == 0 || errno == ENOENT;
    });
}

// Why `remove_at` did not remove.
struct removal {
    int error = 0;           // errno; 0 when it is gone
    bool is_root = false;    // it is the data folder itself (seen through a mount)
    bool holds_root = false;  // the data folder is also somewhere inside it
};

// Removes the file, link or folder (with everything in it) `name` of `folder`, never the data
// folder. Removing what is not there succeeds.
removal remove_at(int folder, const std::string& name, const struct stat& root) {
    removal r;
    // A file or a link goes at once (a link itself, never what it points to).
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return r;
    r.error = errno;
    if (r.error != EISDIR && r.error != EPERM) return r;
    opened sub = open_folder_at(folder, name);
    if (!sub.fd) {
        r.error = sub.error == ENOENT ? 0 : sub.error;
        return r;
    }
    struct stat st {};
    if (::fstat(sub.fd.get(), &st) == 0 && same_file(st, root)) {
        r.is_root = true;
        return r;
    }
    if (empty_folder(sub.fd.get(), root, r.holds_root) &&
        (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)) {
        r.error = 0;
        return r;
    }
    r.error = errno;
    return r;
}

opened open_root(const fs::path& root) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? opened{unique_fd(fd), 0} : opened{unique_fd(), errno};
}

// Absolute, lexically normal and without a trailing separator, so that it compares equal to
// the parent paths of the files under it.
fs::path normal_root(const fs::path& root) {
    fs::path p = fs::absolute(root).lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

// Opens the folder `folders` below `root` without following a link, creating missing ones when
// asked. Lets the kernel do the walk in one call where it can (and remembers when it cannot),
// and otherwise opens one folder at a time from the one above.
opened open_folders(int root, const std::vector<std::string>& folders, bool create, bool& kernel_resolve) {
    if (folders.empty()) return duplicate(root);
    if (kernel_resolve) {
        std::string relative;
        for (const auto& f : folders) {
            if (!relative.empty()) relative += '/';
            relative += f;
        }
        open_how how{};
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd >= 0) return {unique_fd(static_cast<int>(fd)), 0};
        int error = errno;
        if (error == ENOSYS) {
            kernel_resolve = false;
        } else if (error == ENOENT && create) {
            // the walk below makes the missing folders
        } else if (error != EPERM && error != EAGAIN && error != EINTR) {
            // (EPERM: a sandbox that forbids the call; the walk below asks again by the old means)
            return {unique_fd(), error};
        }
    }
    opened current = duplicate(root);
    for (const auto& f : folders) {
        if (!current.fd) return current;
        opened next = open_folder_at(current.fd.get(), f);
        if (!next.fd && next.error == ENOENT && create) {
            if (::mkdirat(current.fd.get(), f.c_str(), 0777) != 0 && errno != EEXIST) return {unique_fd(), errno};
            next = open_folder_at(current.fd.get(), f);
        }
        current = std::move(next);
    }
    return current;
}

}  // namespace

file_store::file_store() : root_(normal_root("var")) {}

void file_store::set_root(fs::path root) {
    root_ = normal_root(root);
    // Interrupted writes leave their temporary files behind; nobody else writes below the data
    // folder, so at this point every one of them is stale.
    opened top = open_root(root_);
    if (!top.fd) return;  // a first start: nothing to clean
    struct stat root_stat {};
    if (::fstat(top.fd.get(), &root_stat) != 0) return;
    int removed = 0;
    bool met_root = false;
    bool complete = walk_below(top.fd.get(), root_stat, met_root, [&removed](int dir, const char* name, walk_entry kind) {
        if (kind != walk_entry::other || !is_temporary_name(name)) return true;
        struct stat st {};
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(dir, name, 0) == 0) {
            ++removed;
        }
        return true;
    });
    if (!complete) {
        logs().error("file store: cannot look everywhere in the data folder for temporary files left behind: " +
                     std::string(std::strerror(errno)));
    }
    if (removed > 0) {
        logs().info("file store: removed " + std::to_string(removed) + " temporary files left by interrupted writes");
    }
}

std::optional<fs::path> file_store::resolve(std::string_view game_path) const {
    auto parts = split_game_path(game_path);
    if (!parts) return std::nullopt;
    fs::path full = root_ / fs::path(parts->relative);
    opened top = open_root(root_);
    if (!top.fd || parts->name.empty()) return full;  // when the data folder is missing, nothing in it can be a link
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    if ((!dir.fd && is_link_error(dir.error)) || (dir.fd && is_link_at(dir.fd.get(), parts->name.c_str()))) {
        log_link_refused(game_path);
        return std::nullopt;
    }
    return full;
}

bool file_store::exists(std::string_view game_path) const {
    auto parts = split_game_path(game_path);
    if (!parts) return false;
    opened top = open_root(root_);
    if (!top.fd) return false;
    if (parts->name.empty()) return true;
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    if (!dir.fd) {
        if (is_link_error(dir.error)) log_link_refused(game_path);
        return false;
    }
    struct stat st {};
    if (::fstatat(dir.fd.get(), parts->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

file_kind file_store::kind(std::string_view game_path) const {
    auto parts = split_game_path(game_path);
    if (!parts) return file_kind::none;
    opened top = open_root(root_);
    if (!top.fd) return file_kind::none;
    if (parts->name.empty()) return file_kind::folder;
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    if (!dir.fd) {
        if (is_link_error(dir.error)) log_link_refused(game_path);
        return file_kind::none;
    }
    struct stat st {};
    if (::fstatat(dir.fd.get(), parts->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return file_kind::none;
    return kind_of(st.st_mode);
}

bounded_read file_store::read_within(std::string_view game_path, std::uint64_t max_bytes) const {
    bounded_read r;
    auto parts = split_game_path(game_path);
    if (!parts) {
        r.error = EINVAL;
        return r;
    }
    opened top = open_root(root_);
    if (!top.fd) {
        if (!is_missing_error(top.error)) r.error = top.error;
        return r;
    }
    if (parts->name.empty()) {
        r.found = file_kind::folder;
        return r;
    }
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    if (!dir.fd) {
        if (is_link_error(dir.error)) log_link_refused(game_path);
        if (!is_missing_error(dir.error)) r.error = dir.error;
        return r;
    }
    // Only a plain file is opened: opening a device can do something, and a FIFO can wait.
    struct stat st {};
    if (::fstatat(dir.fd.get(), parts->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (!is_missing_error(errno)) r.error = errno;
        return r;
    }
    r.found = kind_of(st.st_mode);
    if (r.found != file_kind::file) return r;
    // Non-blocking, so that a pipe swapped in since the look above cannot hold the game up.
    int fd = ::openat(dir.fd.get(), parts->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.error = errno;
        if (r.error == ELOOP) r.found = file_kind::link;
        return r;
    }
    unique_fd file(fd);
    if (::fstat(file.get(), &st) != 0) {
        r.error = errno;
        return r;
    }
    r.found = kind_of(st.st_mode);
    if (r.found != file_kind::file) return r;
    if (st.st_size < 0 || std::uint64_t(st.st_size) > max_bytes) {
        r.too_large = true;
        return r;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    if (!read_all(file.get(), out, max_bytes, r.too_large)) {
        r.error = errno;
        return r;
    }
    if (!r.too_large) r.text = std::move(out);
    return r;
}

std::optional<std::string> file_store::read(std::string_view game_path, std::uint64_t max_bytes) const {
    auto r = read_within(game_path, max_bytes);
    if (r.text) return std::move(r.text);
    if (r.found == file_kind::link) {
        log_link_refused(game_path);
    } else if (r.too_large) {
        logs().error("file store: " + std::string(game_path) + " is larger than " + std::to_string(max_bytes) +
                     " bytes; not read");
    } else if (r.error != 0 && r.error != EINVAL && !is_link_error(r.error)) {
        logs().error("file store: cannot read " + std::string(game_path) + ": " + std::strerror(r.error));
    }
    return std::nullopt;
}

bool file_store::write(std::string_view game_path, std::string_view text) {
    if (recording()) writes_.emplace_back(game_path);
    auto parts = split_game_path(game_path);
    if (!parts) return false;
    const std::string path(game_path);
    if (parts->name.empty()) {
        logs().error("file store: cannot write " + path + ": it is the data folder");
        return false;
    }
    opened top = open_root(root_);
    if (!top.fd && top.error == ENOENT) {
        std::error_code ec;
        fs::create_directories(root_, ec);
        top = open_root(root_);
    }
    if (!top.fd) {
        logs().error("file store: cannot open the data folder " + root_.string() + ": " + std::strerror(top.error));
        return false;
    }
    opened dir = open_folders(top.fd.get(), parts->folders, true, kernel_resolve_);
    if (!dir.fd) {
        if (is_link_error(dir.error)) {
            log_link_refused(game_path);
        } else {
            logs().error("file store: cannot create the folder of " + path + ": " + std::strerror(dir.error));
        }
        return false;
    }
    const int folder = dir.fd.get();
    std::string temp;
    unique_fd out;
    for (int attempt = 0; attempt < 8 && !out; ++attempt) {
        temp = temporary_name();
        int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out = unique_fd(fd);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (!out) {
        logs().error("file store: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    auto reached = [&](write_point point) {
        if (write_hook_) write_hook_(point, game_path);
    };
    reached(write_point::temporary_created);
    const std::string_view first_half = text.substr(0, text.size() / 2);
    bool ok = write_all(out.get(), first_half);
    if (ok) reached(write_point::half_written);
    ok = ok && write_all(out.get(), text.substr(first_half.size()));
    if (ok) reached(write_point::written);
    ok = ok && ::fsync(out.get()) == 0;
    if (ok) reached(write_point::flushed);
    int error = errno;
    if (::close(out.release()) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        if (::renameat(folder, temp.c_str(), folder, parts->name.c_str()) == 0) {
            reached(write_point::renamed);
            ::fsync(folder);
            return true;
        }
        error = errno;
    }
    logs().error("file store: cannot write " + path + ": " + std::strerror(error));
    ::unlinkat(folder, temp.c_str(), 0);
    return false;
}

bool file_store::remove(std::string_view game_path) {
    auto parts = split_game_path(game_path);
    if (!parts) return false;
    const std::string path(game_path);
    if (parts->name.empty()) {
        logs().error("file store: refusing to remove the data folder itself");
        return false;
    }
    opened top = open_root(root_);
    if (!top.fd) {
        if (top.error == ENOENT) return true;
        logs().error("file store: cannot open the data folder " + root_.string() + ": " + std::strerror(top.error));
        return false;
    }
    struct stat root_stat {};
    if (::fstat(top.fd.get(), &root_stat) != 0) {
        logs().error("file store: cannot remove " + path + ": " + std::strerror(errno));
        return false;
    }
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    if (!dir.fd) {
        if (is_missing_error(dir.error)) return true;
        if (is_link_error(dir.error)) {
            log_link_refused(game_path);
        } else {
            logs().error("file store: cannot remove " + path + ": " + std::strerror(dir.error));
        }
        return false;
    }
    removal r = remove_at(dir.fd.get(), parts->name, root_stat);
    if (r.error == 0 && !r.is_root && !r.holds_root) return true;
    if (r.is_root) {
        logs().error("file store: refusing to remove the data folder itself: " + path);
    } else if (r.holds_root) {
        logs().error("file store: refusing to remove the data folder itself, it is also inside " + path);
    } else {
        logs().error("file store: cannot remove " + path + ": " + std::strerror(r.error));
    }
    return false;
}

aside_result file_store::move_aside(std::string_view game_path) {
    aside_result r;
    auto parts = split_game_path(game_path);
    if (!parts) {
        r.error = EINVAL;
        return r;
    }
    if (parts->name.empty()) {
        r.error = EBUSY;  // the data folder itself stays where it is
        return r;
    }
    opened top = open_root(root_);
    struct stat root_stat {};
    if (!top.fd || ::fstat(top.fd.get(), &root_stat) != 0) {
        r.error = top.fd ? errno : top.error;
        return r;
    }
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    if (!dir.fd) {
        if (is_link_error(dir.error)) log_link_refused(game_path);
        r.error = dir.error;
        return r;
    }
    const int folder = dir.fd.get();
    const std::string& name = parts->name;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        r.error = errno;
        return r;
    }
    auto aside_suffix = [](int i) { return i == 0 ? std::string(".bad") : ".bad." + std::to_string(i); };
    auto aside_name = [&](int i) { return name + aside_suffix(i); };
    auto reached = [&](const std::string& renamed) {
        if (write_hook_) write_hook_(write_point::aside_renamed, renamed);
    };
    // The copies already there, oldest first: the names are taken in order, so a gap (a copy
    // someone took away) is never filled by a newer one.
    std::vector<int> taken;
    for (int i = 0; i < kept_aside; ++i) {
        if (::fstatat(folder, aside_name(i).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
            taken.push_back(i);
        }
    }
    int next = taken.empty() ? 0 : taken.back() + 1;
    if (next >= kept_aside) {
        // The last name is taken: the oldest copy goes when every name is, and the others move
        // down in order, so the newest always has the highest name.
        std::size_t first = 0;
        if (taken.size() == std::size_t(kept_aside)) {
            removal dropped = remove_at(folder, aside_name(taken[0]), root_stat);
            if (dropped.error != 0 || dropped.is_root || dropped.holds_root) {
                r.error = dropped.error != 0 ? dropped.error : EBUSY;
                return r;
            }
            reached("/" + parts->relative + aside_suffix(taken[0]));
            first = 1;
        }
        int slot = 0;
        for (std::size_t i = first; i < taken.size(); ++i, ++slot) {
            if (taken[i] == slot) continue;
            if (!rename_keeping(folder, aside_name(taken[i]).c_str(), folder, aside_name(slot).c_str())) {
                r.error = errno;
                return r;
            }
            reached("/" + parts->relative + aside_suffix(taken[i]));
        }
        next = slot;
    }
    if (!rename_keeping(folder, name.c_str(), folder, aside_name(next).c_str())) {
        r.error = errno;
        return r;
    }
    ::fsync(folder);
    reached("/" + parts->relative);
    r.moved_to = "/" + parts->relative + aside_suffix(next);
    if (recording()) moves_.push_back("/" + parts->relative + " -> " + *r.moved_to);
    return r;
}

bool file_store::rename(std::string_view from, std::string_view to) {
    auto source = split_game_path(from);
    auto target = split_game_path(to);
    if (!source || !target) return false;
    const std::string failed = "file store: cannot move " + std::string(from) + " to " + std::string(to) + ": ";
    if (source->name.empty() || target->name.empty()) {
        logs().error(failed + "the data folder itself stays where it is");
        return false;
    }
    opened top = open_root(root_);
    if (!top.fd) {
        logs().error(failed + std::strerror(top.error));
        return false;
    }
    auto open_side = [&](const game_parts& parts, std::string_view path, bool create) {
        opened dir = open_folders(top.fd.get(), parts.folders, create, kernel_resolve_);
        if (!dir.fd) {
            if (is_link_error(dir.error)) {
                log_link_refused(path);
            } else {
                logs().error(failed + std::strerror(dir.error));
            }
        }
        return dir;
    };
    opened from_dir = open_side(*source, from, false);
    if (!from_dir.fd) return false;
    struct stat st {};
    if (::fstatat(from_dir.fd.get(), source->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        logs().error(failed + std::strerror(errno));
        return false;
    }
    opened to_dir = open_side(*target, to, true);
    if (!to_dir.fd) return false;
    if (!rename_keeping(from_dir.fd.get(), source->name.c_str(), to_dir.fd.get(), target->name.c_str())) {
        logs().error(failed + std::strerror(errno));
        return false;
    }
    ::fsync(to_dir.fd.get());
    ::fsync(from_dir.fd.get());
    if (recording()) moves_.push_back("/" + source->relative + " -> /" + target->relative);
    return true;
}

file_store& files() { return service<file_store>(); }

}  // namespace engine
