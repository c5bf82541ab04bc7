#include "engine/credentials/credential_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"

namespace engine {

namespace {

util::value load() {
    auto& files = engine::files();
    if (!files.exists(credential_store_path)) return util::value::make_table();
    auto text = files.read(credential_store_path);
    auto parsed = text ? read_table_dump(*text) : dump_result{{}, "unreadable"};
    if (!parsed.ok() || !parsed.value.is_table()) {
        logs().error("credential store: the store file cannot be read; starting from an empty store");
        return util::value::make_table();
    }
    return parsed.value;
}

bool save(const util::value& all) {
    auto target = files().resolve(credential_store_path);
    if (!target) return false;
    std::error_code ec;
    std::filesystem::create_directories(target->parent_path(), ec);
    std::string text = write_table_dump(all);
    auto temp = target->string() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        logs().error("credential store: cannot write the store file");
        return false;
    }
    ::fchmod(fd, 0600);  // a left-over temporary file may have had another mode
    std::size_t done = 0;
    while (done < text.size()) {
        auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bool ok = done == text.size() && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), target->c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        logs().error("credential store: cannot write the store file");
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> credential_store::read(std::string_view name) const {
    auto all = load();
    const auto& v = all.get(name);
    if (!v.is_text()) return std::nullopt;
    return v.as_text();
}

bool credential_store::write(std::string_view name, std::string_view secret) {
    auto all = load();
    all.as_table().set(name, std::string(secret));
    changes_.push_back("write " + std::string(name));
    return save(all);
}

bool credential_store::remove(std::string_view name) {
    auto all = load();
    if (!all.as_table().contains(name)) return true;
    all.as_table().erase(name);
    changes_.push_back("remove " + std::string(name));
    return save(all);
}

std::vector<std::string> credential_store::names() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : load().as_table())
        if (k.is_text()) out.push_back(k.text());
    return out;
}

credential_store& credentials() { return service<credential_store>(); }

}  // namespace engine
