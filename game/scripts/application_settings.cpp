/*
 * Keeps the game's settings as one tree of records in memory, reads it from a stored dump and
 * writes it back whole. Loading checks the known keys against their kinds and takes the file's
 * tree entirely or not at all. A settings_record holds a path, not a pointer, and walks from the
 * root at each use: reads go through find_path, which creates nothing, and writes through
 * make_path, which fills in absent records. A set that takes a secret's record away leaves a note
 * in dropped_secrets_, which the next flush acts on while it moves tokens into the credential
 * store.
 */
#include "game/scripts/application_settings.hpp"

#include <cmath>

#include "engine/core/build_info.hpp"
#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/stored_file.hpp"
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
// Record and field joined by a dot must spell the credential's name here, because identity_token
// also uses that name as a dotted key into the tree.
constexpr secret_field secret_fields[] = {{"social.FACEBOOK", "token", facebook_token_credential}};

constexpr engine::stored_file settings_file{settings_path, settings_max_bytes, "settings"};
constexpr std::string_view clean_start_then = "starting clean";

// The kinds the game's readers and writers take the known keys in.
enum class expected { record, boolean, number, whole_number, text };

struct known_key {
    std::string_view key;
    expected kind;
};

// Parents before their fields. A key that is absent is fine; one of another kind would make
// the game read its default for good, or refuse to store below it.
constexpr known_key known_keys[] = {
    {"version", expected::whole_number},
    {"sound_fx_enabled", expected::boolean},
    {"background_music_enabled", expected::boolean},
    {"ambient_sfx_enabled", expected::boolean},
    {"last_app_suspend", expected::number},
    {"rated", expected::boolean},
    {"social", expected::record},
    {"social.FACEBOOK", expected::record},
    {"social.FACEBOOK.id", expected::text},
    {"social.FACEBOOK.avatar_url", expected::text},
    {"social.FACEBOOK.token", expected::text},
    {"social.FACEBOOK.network", expected::text},
    {"dev", expected::record},
    {"dev.game", expected::record},
    {"dev.game.tile_scale", expected::number},
    {"tutorial", expected::record},
    {"tutorial.selected_tutorial_name", expected::text},
    {"chat", expected::record},
    {"chat.password", expected::text},
    {"app", expected::record},
    {"app.location", expected::record},
};

bool is_kind(const util::value& v, expected kind) {
    switch (kind) {
    case expected::record: return v.is_table();
    case expected::boolean: return v.is_bool();
    // NaN and the infinities are numbers by kind but are turned down, so one stored under such a
    // key makes the whole file garbled.
    case expected::number: return v.is_number() && std::isfinite(v.as_number());
    case expected::whole_number: return v.is_integer();
    case expected::text: return v.is_text();
    }
    return false;
}

// Each text carries its article because tree_problem puts it straight after "is not", as in:
// "rated" is not a boolean.
std::string_view expected_name(expected kind) {
    switch (kind) {
    case expected::record: return "a record";
    case expected::boolean: return "a boolean";
    case expected::number: return "a finite number";
    case expected::whole_number: return "a whole number";
    case expected::text: return "a text";
    }
    return "";
}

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
    // The root is taken for a record without a check. load keeps that true by accepting only a
    // table or starting from an empty one.
    util::value* at = &root;
    std::vector<std::string> done;
    for (const auto& part : path) {
        util::value* next = at->as_table().find(part);
        done.push_back(part);
        if (!next) {
            at->as_table().set(part, util::value::make_table());
            // Looked up again so that the walk goes on inside the record now stored in the tree.
            next = at->as_table().find(part);
        } else if (!next->is_table()) {
            // No record has been created when this is reached: after one absent part, the later
            // parts are looked up in new empty records and are absent too. That is why the message
            // can say that nothing changed.
            engine::logs().error("settings: " + std::string(what) + ": \"" + joined(done) + "\" holds a " +
                                 util::kind_name(next->kind()) + ", not a record; nothing changed");
            return nullptr;
        }
        at = next;
    }
    return at;
}

// Why a tree read from the file cannot be the store, or nothing.
std::string tree_problem(const util::value& tree) {
    if (!tree.is_table()) return "it does not hold a record";
    // An absent key passes, and so does one below a value that is not a record, since find_path
    // answers null for both. With "social" = 5, the row for "social.FACEBOOK" finds nothing to
    // object to; only the row for "social" rejects the file. A new nested key therefore needs rows
    // for its parents too.
    for (const auto& k : known_keys) {
        const util::value* v = find_path(tree, split_settings_key(k.key));
        if (v && !is_kind(*v, k.kind)) {
            // The message names the key and the kind but not the value, which may be a token or
            // the chat password.
            return "\"" + std::string(k.key) + "\" is not " + std::string(expected_name(k.kind)) +
                   " (a value of kind " + util::kind_name(v->kind()) + ")";
        }
    }
    return {};
}

// Whether each secret's record is in the tree, to tell when a change took one away.
std::vector<bool> secret_records_present(const util::value& tree) {
    // The answers follow the order of secret_fields, so that set can compare two lists by index.
    std::vector<bool> present;
    for (const auto& s : secret_fields) {
        const util::value* record = find_path(tree, split_settings_key(s.record));
        present.push_back(record && record->is_table());
    }
    return present;
}

}  // namespace

std::vector<std::string> split_settings_key(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        // For "a..b" the dots are found at 1 and 2: "a" is taken, the empty part at 2 is skipped,
        // and the last search finds no dot and takes "b" up to the end at 4. An empty key gives no
        // parts.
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
    // The key is relative to this record: "game.tile_scale" asked of the record at "dev" is looked
    // up as dev, game, tile_scale.
    auto path = path_;
    for (auto& p : split_settings_key(key)) path.push_back(std::move(p));
    const util::value* v = find_path(store_->tree_, path);
    return v ? *v : fallback;
}

void settings_record::set(std::string_view key, util::value value) {
    if (!valid_) {
        // Only the key is logged, since the value may be a secret.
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
    // Presence is compared around the store instead of looking at the key, because a set on a
    // parent counts as well: removing "social", or storing a number there, also takes
    // "social.FACEBOOK" away.
    const auto before = secret_records_present(store_->tree_);
    record->as_table().set(last, std::move(value));
    const auto after = secret_records_present(store_->tree_);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] && !after[i]) store_->dropped_secrets_.insert(std::string(secret_fields[i].credential));
    }
}

void settings_record::flush() { store_->flush(); }

util::value settings_record::field(std::string_view name) {
    if (!valid_) return {};
    util::value* record = make_path(store_->tree_, path_, "read of \"" + std::string(name) + "\"");
    if (!record) return {};
    // The name is used whole here, not split at dots, and a value of any kind found under it is
    // the answer.
    if (util::value* v = record->as_table().find(name)) return *v;
    record->as_table().set(name, util::value::make_table());
    return util::value::make_table();
}

settings_record settings_record::at(std::string_view dotted) {
    auto path = path_;
    for (auto& p : split_settings_key(dotted)) path.push_back(std::move(p));
    // Validity passes down: a record reached from an invalid one is invalid too, and nothing is
    // created for it.
    if (!valid_) return settings_record(store_, std::move(path), false);
    bool ok = make_path(store_->tree_, path, "read of \"" + joined(path) + "\"") != nullptr;
    return settings_record(store_, std::move(path), ok);
}

// --- settings_store ---

void settings_store::load(std::int64_t running_build) {
    loaded_ = true;
    // Set before reading, so that every way out except the accepted file below leaves a clean
    // start.
    clean_start_ = true;
    tree_ = util::value::make_table();
    dropped_secrets_.clear();
    if (auto stored = engine::load_stored_dump(settings_file, clean_start_then)) {
        std::string why = tree_problem(*stored);
        if (why.empty()) {
            tree_ = std::move(*stored);
            clean_start_ = false;
            return;
        }
        engine::set_aside_stored_file(settings_file, why, clean_start_then);
    }
    // Only a clean start gets the running build's number; an accepted file keeps the version it
    // holds.
    tree_.as_table().set("version", running_build);
}

void settings_store::flush() {
    auto& creds = engine::credentials();
    std::optional<util::value> without_secrets;  // the file's tree, when a secret stays in memory
    for (const auto& s : secret_fields) {
        auto path = split_settings_key(s.record);
        // The pointer leads into tree_ itself, so the erase below takes the token out of memory as
        // well as out of what is written.
        util::value* record = const_cast<util::value*>(find_path(tree_, path));
        if (!record || !record->is_table()) {
            // Only a record the game took away drops its secret: a record that is merely
            // missing (a clean start, a file from before) leaves the stored credential be.
            if (dropped_secrets_.erase(std::string(s.credential)) > 0) creds.remove(s.credential);
            continue;
        }
        // The record is back since it was taken away, so its pending removal is cancelled.
        dropped_secrets_.erase(std::string(s.credential));
        const util::value* secret = record->as_table().find(s.field);
        if (!secret) continue;
        // The token leaves the tree only after the credential store has accepted it; erasing first
        // would lose a refused one. A token that is not text is never offered and is treated as
        // refused.
        if (secret->is_text() && creds.write(s.credential, secret->as_text())) {
            record->as_table().erase(s.field);
            continue;
        }
        engine::logs().error("settings: the credential store refused the identity's token; it stays in memory only");
        // Made at the first refusal only; later refusals in the same flush erase their fields from
        // the same tree. With no refusal, tree_ is written directly.
        if (!without_secrets) without_secrets = tree_;
        auto file_path = path;
        util::value* in_file = const_cast<util::value*>(find_path(*without_secrets, file_path));
        in_file->as_table().erase(s.field);
    }
    if (!engine::save_table_dump_file(settings_path, without_secrets ? *without_secrets : tree_))
        engine::logs().error("settings: " + std::string(settings_path) + " could not be written; the old file stays");
}

std::optional<std::string> settings_store::identity_token() const {
    // The record comes first because it holds a token set since the last flush, or one that the
    // credential store refused. After a successful move the field is gone and the credential store
    // answers.
    auto in_record = get(std::string(facebook_token_credential));
    if (in_record.is_text()) return in_record.as_text();
    return engine::credentials().read(facebook_token_credential);
}

settings_store& settings() {
    auto& s = process_record<settings_store>();
    // load marks the store as loaded even when it starts clean, so a garbled file is not tried
    // again at the next call.
    if (!s.loaded()) s.load(engine::build().build_number);
    return s;
}

std::string chat_password() {
    const std::string fallback(chat_password_default);
    // The default is given twice: get answers it when the key is absent, text_or when the value is
    // not text. The second case can arise after loading, since set does not check kinds.
    return settings().get(chat_password_key, fallback).text_or(fallback);
}

}  // namespace velmora2
