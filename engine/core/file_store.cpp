#include "engine/core/file_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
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

// Absolute, lexically normal and without a trailing separator, so that it compares equal to
// the parent paths of the files under it.
fs::path normal_root(const fs::path& root) {
    fs::path p = fs::absolute(root).lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

}  // namespace

file_store::file_store() : root_(normal_root("var")) {}

void file_store::set_root(fs::path root) { root_ = normal_root(root); }

std::optional<fs::path> file_store::resolve(std::string_view game_path) const {
    auto normal = normalise_game_path(game_path);
    if (!normal) {
        logs().error("file store: path refused, it leaves the data folder: " + std::string(game_path));
        return std::nullopt;
    }
    const fs::path relative(normal->substr(1));
    fs::path full = root_ / relative;
    // A symbolic link inside the data folder must not lead out of it either. Only what exists
    // can be a link: find the deepest existing folder or file on the way down from the root.
    // When the data folder itself does not exist yet (a first start), nothing inside it can.
    std::error_code ec;
    if (!fs::exists(root_, ec)) return full;
    fs::path existing = root_;
    fs::path probe = root_;
    for (const auto& part : relative) {
        probe /= part;
        if (!fs::exists(probe, ec)) break;
        existing = probe;
    }
    std::error_code real_ec, root_ec;
    fs::path real = fs::weakly_canonical(existing, real_ec);
    fs::path real_root = fs::weakly_canonical(root_, root_ec);
    fs::path rel = real.lexically_relative(real_root);
    if (real_ec || root_ec || rel.empty() || *rel.begin() == "..") {
        logs().error("file store: path refused, it leads out of the data folder: " + std::string(game_path));
        return std::nullopt;
    }
    return full;
}

bool file_store::exists(std::string_view game_path) const {
    auto p = resolve(game_path);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

std::optional<std::string> file_store::read(std::string_view game_path) const {
    auto p = resolve(game_path);
    if (!p) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*p, ec)) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    if (!in) {
        logs().error("file store: cannot read " + std::string(game_path));
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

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

void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool file_store::write(std::string_view game_path, std::string_view text) {
    if (recording()) writes_.emplace_back(game_path);
    auto p = resolve(game_path);
    if (!p) return false;
    std::error_code ec;
    fs::create_directories(p->parent_path(), ec);
    if (ec) {
        logs().error("file store: cannot create the folder of " + std::string(game_path) + ": " + ec.message());
        return false;
    }
    fs::path temp = *p;
    temp += ".tmp-XXXXXX";
    std::string pattern = temp.string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        logs().error("file store: cannot write " + std::string(game_path) + ": " + std::strerror(errno));
        return false;
    }
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(pattern.c_str(), p->c_str()) == 0) {
        sync_folder(p->parent_path());
        return true;
    }
    logs().error("file store: cannot write " + std::string(game_path) + ": " + std::strerror(errno));
    ::unlink(pattern.c_str());
    return false;
}

bool file_store::remove(std::string_view game_path) {
    auto p = resolve(game_path);
    if (!p) return false;
    if (normalise_game_path(game_path) == "/") {
        logs().error("file store: refusing to remove the data folder itself");
        return false;
    }
    std::error_code ec;
    fs::remove_all(*p, ec);
    if (ec) {
        logs().error("file store: cannot remove " + std::string(game_path) + ": " + ec.message());
        return false;
    }
    return true;
}

file_store& files() { return service<file_store>(); }

}  // namespace engine
