/*
 * Keeps named secrets in one table dump file that is loaded afresh on each call, so no content is
 * cached in between. A change loads the whole table, edits it in memory and writes all of it back;
 * the boolean result tells whether that save worked.
 */
#include "engine/credentials/credential_store.hpp"

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"
#include "engine/core/stored_file.hpp"
#include "engine/core/table_dump.hpp"

namespace engine {

namespace {

constexpr stored_file store_file{credential_store_path, credential_store_max_bytes, "credential store"};

util::value load() {
    constexpr std::string_view then = "starting from an empty store";
    auto stored = load_stored_dump(store_file, then);
    if (!stored) return util::value::make_table();
    // A dump can parse and still hold a plain number or text; as_table() in the callers would
    // throw on that, so the file is set aside and an empty table returned.
    if (!stored->is_table()) {
        set_aside_stored_file(store_file, "it does not hold a record", then);
        return util::value::make_table();
    }
    // Moved because returning a part of `stored` would otherwise copy the whole tree.
    return std::move(*stored);
}

bool save(const util::value& all) {
    auto text = write_table_dump(all);
    if (!text.ok()) {
        logs().error("credential store: the store cannot be written: " + text.error);
        return false;
    }
    // The file store creates every file readable and writable by its owner only and renames
    // it into place, so the store never exists with a wider mode or half written.
    if (!files().write(credential_store_path, text.text)) {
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
    // An empty secret is still a text, not nil, so set() keeps the entry instead of erasing it.
    all.as_table().set(name, std::string(secret));
    if (recording()) changes_.push_back("write " + std::string(name));
    return save(all);
}

bool credential_store::remove(std::string_view name) {
    auto all = load();
    // Leaves early, so an absent name neither rewrites the file nor is recorded as a change.
    if (!all.as_table().contains(name)) return true;
    all.as_table().erase(name);
    if (recording()) changes_.push_back("remove " + std::string(name));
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
