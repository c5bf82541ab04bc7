#include "engine/core/file_store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

bool read_all(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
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

std::optional<std::string> file_store::read(std::string_view game_path) const {
    auto parts = split_game_path(game_path);
    if (!parts) return std::nullopt;
    opened top = open_root(root_);
    if (!top.fd || parts->name.empty()) return std::nullopt;
    opened dir = open_folders(top.fd.get(), parts->folders, false, kernel_resolve_);
    int error = dir.error;
    unique_fd file;
    if (dir.fd) {
        // Non-blocking, so that a pipe put in place of a file cannot hold the game up.
        int fd = ::openat(dir.fd.get(), parts->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            file = unique_fd(fd);
        } else {
            error = errno;
        }
    }
    if (!file) {
        if (is_link_error(error)) {
            log_link_refused(game_path);
        } else if (!is_missing_error(error)) {
            logs().error("file store: cannot read " + std::string(game_path) + ": " + std::strerror(error));
        }
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    if (!read_all(file.get(), out)) {
        logs().error("file store: cannot read " + std::string(game_path) + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return out;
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
    bool ok = write_all(out.get(), text) && ::fsync(out.get()) == 0;
    int error = errno;
    if (::close(out.release()) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        if (::renameat(folder, temp.c_str(), folder, parts->name.c_str()) == 0) {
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
    const int folder = dir.fd.get();
    const char* name = parts->name.c_str();
    // A file or a link goes at once (a link itself, never what it points to).
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) return true;
    int error = errno;
    if (error == EISDIR || error == EPERM) {
        opened sub = open_folder_at(folder, parts->name);
        if (!sub.fd && sub.error == ENOENT) return true;
        error = sub.error;
        if (sub.fd) {
            struct stat st {};
            if (::fstat(sub.fd.get(), &st) == 0 && same_file(st, root_stat)) {
                logs().error("file store: refusing to remove the data folder itself: " + path);
                return false;
            }
            bool met_root = false;
            if (empty_folder(sub.fd.get(), root_stat, met_root) &&
                (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT)) {
                return true;
            }
            error = errno;
            if (met_root) {
                logs().error("file store: refusing to remove the data folder itself, it is also inside " + path);
                return false;
            }
        }
    }
    logs().error("file store: cannot remove " + path + ": " + std::strerror(error));
    return false;
}

file_store& files() { return service<file_store>(); }

}  // namespace engine
