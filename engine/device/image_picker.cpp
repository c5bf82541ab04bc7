#include "engine/device/image_picker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

namespace {

// A descriptor that closes itself.
class descriptor {
public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    ~descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    descriptor(descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    descriptor& operator=(descriptor&&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_lower(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(name[name.size() - suffix.size() + i]) != suffix[i]) return false;
    return true;
}

// A name the gallery offers: a picture's ending, no leading dot, no control character, no slash.
bool offered_name(std::string_view name) {
    if (name.empty() || name[0] == '.') return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/') return false;
    }
    return ends_with_lower(name, ".png") || ends_with_lower(name, ".jpg") || ends_with_lower(name, ".jpeg");
}

// Opens a file of the folder for reading: no link followed, nothing but a plain file (a FIFO
// is not waited on); none otherwise. `size` gets its length.
descriptor open_plain_file(int folder, const std::string& name, std::uint64_t& size) {
    descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return descriptor();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return descriptor();
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

// Up to `count` bytes from `offset`; fewer at the end or on a failed read.
std::string read_at(int fd, std::uint64_t offset, std::size_t count) {
    std::string out(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

std::optional<image_header> header_of(int fd) {
    return read_image_header([fd](std::uint64_t offset, std::size_t count) { return read_at(fd, offset, count); });
}

bool usable_size(const image_header& h) {
    return h.width > 0 && h.height > 0 && h.width <= image_max_side && h.height <= image_max_side;
}

}  // namespace

void image_picker_service::set_folder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    choice_.reset();
}

std::vector<gallery_entry> image_picker_service::pictures() const {
    std::vector<gallery_entry> out;
    if (folder_.empty()) return out;
    descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return out;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!offered_name(name)) continue;
        std::uint64_t size = 0;
        descriptor fd = open_plain_file(dir.get(), name, size);
        if (!fd) continue;
        out.push_back({name, size, header_of(fd.get())});
    }
    std::sort(out.begin(), out.end(), [](const gallery_entry& a, const gallery_entry& b) { return a.name < b.name; });
    return out;
}

bool image_picker_service::choose(std::string_view name) {
    for (const auto& p : pictures()) {
        if (p.name != name) continue;
        choice_ = p.name;
        return true;
    }
    return false;
}

int image_picker_service::show(image_receiver& receiver) {
    std::optional<std::string> chosen = std::move(choice_);
    choice_.reset();
    const int result = chosen ? pick(*chosen, receiver) : image_cancelled;
    if (recording()) openings_.push_back({chosen.value_or(""), result});
    return result;
}

int image_picker_service::pick(const std::string& name, image_receiver& receiver) {
    auto refused = [&](const std::string& why) {
        logs().error("image picker: '" + name + "' " + why);
        return image_refused;
    };
    descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return refused("cannot be read: the gallery's folder cannot be opened");
    std::uint64_t size = 0;
    descriptor fd = open_plain_file(dir.get(), name, size);
    if (!fd) return refused("cannot be read: it is gone, or no plain file is in its place");
    if (size > image_max_bytes) {
        logs().info("image picker: '" + name + "' is over " + std::to_string(image_max_bytes >> 20) + " MiB");
        return image_too_large;
    }
    auto header = header_of(fd.get());
    if (!header) return refused("is not a PNG or JPEG image");
    if (!usable_size(*header))
        return refused("is " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                       " pixels: a side is 0 or over " + std::to_string(image_max_side));
    // The file may have grown since it was measured: one byte over the bound tells.
    std::string bytes = read_at(fd.get(), 0, static_cast<std::size_t>(image_max_bytes) + 1);
    if (bytes.size() > image_max_bytes) {
        logs().info("image picker: '" + name + "' is over " + std::to_string(image_max_bytes >> 20) + " MiB");
        return image_too_large;
    }
    // What is handed over is what is checked: the header of the bytes read.
    auto read_header = read_image_header(bytes);
    if (!read_header || !usable_size(*read_header)) return refused("changed while it was read");
    auto photo = std::make_shared<gallery_photo>();
    photo->name = name;
    photo->header = *read_header;
    photo->bytes = std::move(bytes);
    receiver.take(std::move(photo));
    return image_picked;
}

image_picker_service& image_picker() { return service<image_picker_service>(); }

}  // namespace engine
