#include "game/scripts/application_settings.hpp"

#include "engine/core/build_info.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"
#include "engine/credentials/credential_store.hpp"
#include "game/scripts/lib/records.hpp"

namespace velmora2 {

namespace {

// Where secrets of the tree go: the record's path, its field, the credential's name.
struct secret_field {
    std::string_view record;
    std::string_view field;
    std::string_view credential;
};
constexpr secret_field secret_fields[] = {{"social.FACEBOOK", "token", facebook_token_credential}};

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '.';
        out += p;
    }
    return out;
}

// The value at a path from the root without creating anything; null when a part is absent or
// runs through a value that is not a record.
const util::value* find_path(const util::value& root, const std::vector<std::string>& path) {
    const util::value* at = &root;
    for (const auto& part : path) {
        if (!at->is_table()) return nullptr;
        at = at->as_table().find(part);
        if (!at) return nullptr;
    }
    return at;
}

// Walks the path creating empty records for absent parts; null (logged) when a part holds a
// value that is not a record.
util::value* make_path(util::value& root, const std::vector<std::string>& path, std::string_view what) {
    util::value* at = &root;
    std::vector<std::string> done;
    for (const auto& part : path) {
        util::value* next = at->as_table().find(part);
        done.push_back(part);
        if (!next) {
            at->as_table().set(part, util::value::make_table());
            next = at->as_table().find(part);
        } else if (!next->is_table()) {
            engine::logs().error("settings: " + std::string(what) + ": \"" + joined(done) + "\" holds a " +
                                 util::kind_name(next->kind()) + ", not a record; nothing changed");
            return nullptr;
        }
        at = next;
    }
    return at;
}

}  // namespace

std::vector<std::string> split_settings_key(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t dot = key.find('.', start);
        if (dot == std::string_view::npos) dot = key.size();
        if (dot > start) parts.emplace_back(key.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

// --- settings_record ---

util::value settings_record::get(std::string_view key, const util::value& fallback) const {
    if (!valid_) return fallback;
    auto path = path_;
    for (auto& p : split_settings_key(key)) path.push_back(std::move(p));
    const util::value* v = find_path(store_->tree_, path);
    return v ? *v : fallback;
}

void settings_record::set(std::string_view key, util::value value) {
    if (!valid_) {
        engine::logs().error("settings: set of \"" + std::string(key) + "\" on a record that is not in the tree");
        return;
    }
    auto parts = split_settings_key(key);
    if (parts.empty()) {
        engine::logs().error("settings: set with an empty key");
        return;
    }
    std::string last = std::move(parts.back());
    parts.pop_back();
    auto path = path_;
    for (auto& p : parts) path.push_back(std::move(p));
    util::value* record = make_path(store_->tree_, path, "set of \"" + std::string(key) + "\"");
    if (!record) return;
    record->as_table().set(last, std::move(value));
}

void settings_record::flush() { store_->flush(); }

util::value settings_record::field(std::string_view name) {
    if (!valid_) return {};
    util::value* record = make_path(store_->tree_, path_, "read of \"" + std::string(name) + "\"");
    if (!record) return {};
    if (util::value* v = record->as_table().find(name)) return *v;
    record->as_table().set(name, util::value::make_table());
    return util::value::make_table();
}

settings_record settings_record::at(std::string_view dotted) {
    auto path = path_;
    for (auto& p : split_settings_key(dotted)) path.push_back(std::move(p));
    if (!valid_) return settings_record(store_, std::move(path), false);
    bool ok = make_path(store_->tree_, path, "read of \"" + joined(path) + "\"") != nullptr;
    return settings_record(store_, std::move(path), ok);
}

// --- settings_store ---

void settings_store::load(std::int64_t running_build) {
    loaded_ = true;
    clean_start_ = true;
    tree_ = util::value::make_table();
    auto& files = engine::files();
    if (files.exists(settings_path)) {
        auto text = files.read(settings_path);
        auto parsed = text ? engine::read_table_dump(*text) : engine::dump_result{{}, "the file cannot be read"};
        if (parsed.ok() && parsed.value.is_table()) {
            tree_ = std::move(parsed.value);
            clean_start_ = false;
            return;
        }
        std::string why = parsed.ok() ? "it does not hold a record" : parsed.error;
        bool moved = text && files.write(settings_bad_path, *text) && files.remove(settings_path);
        engine::logs().error("settings: " + std::string(settings_path) + " cannot be read (" + why + "); " +
                             (moved ? "moved aside to " + std::string(settings_bad_path) : "left in place") +
                             ", starting clean");
    }
    tree_.as_table().set("version", running_build);
}

void settings_store::flush() {
    auto& creds = engine::credentials();
    std::optional<util::value> without_secrets;  // the file's tree, when a secret stays in memory
    for (const auto& s : secret_fields) {
        auto path = split_settings_key(s.record);
        util::value* record = const_cast<util::value*>(find_path(tree_, path));
        if (!record || !record->is_table()) {
            creds.remove(s.credential);
            continue;
        }
        const util::value* secret = record->as_table().find(s.field);
        if (!secret) continue;
        if (secret->is_text() && creds.write(s.credential, secret->as_text())) {
            record->as_table().erase(s.field);
            continue;
        }
        engine::logs().error("settings: the credential store refused the identity's token; it stays in memory only");
        if (!without_secrets) without_secrets = tree_;
        auto file_path = path;
        util::value* in_file = const_cast<util::value*>(find_path(*without_secrets, file_path));
        in_file->as_table().erase(s.field);
    }
    if (!engine::save_table_dump_file(settings_path, without_secrets ? *without_secrets : tree_))
        engine::logs().error("settings: " + std::string(settings_path) + " could not be written; the old file stays");
}

std::optional<std::string> settings_store::identity_token() const {
    auto in_record = get(std::string(facebook_token_credential));
    if (in_record.is_text()) return in_record.as_text();
    return engine::credentials().read(facebook_token_credential);
}

settings_store& settings() {
    auto& s = process_record<settings_store>();
    if (!s.loaded()) s.load(engine::build().build_number);
    return s;
}

std::string chat_password() {
    const std::string fallback(chat_password_default);
    return settings().get(chat_password_key, fallback).text_or(fallback);
}

}  // namespace velmora2
