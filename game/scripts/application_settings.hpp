#pragma once
// `velmora2.settings` (module scripts/application_settings): the store of small persistent
// values of the game layer, a tree of records addressed by dotted keys ("social.FACEBOOK",
// "dev.game.tile_scale"), kept in memory for the process and written as a whole to
// "/home/settings.sv" by `flush`.
//
// - A dotted key is split at every "."; empty parts are skipped ("a..b" is a, b).
// - `get(key, fallback)` walks without creating anything and answers `fallback` as soon as a
//   part is absent, or when the path runs through a value that is not a record. A stored false
//   is answered as false. The fallback is never stored.
// - `set(key, value)` creates an empty record for every absent part but the last and stores
//   the value there; storing nil removes the key. A path through a value that is not a record
//   is logged as an error and changes nothing. Nothing is written until `flush`.
// - Plain field access (`record(name)`, `at(dotted)`): reading an absent key creates an empty
//   record under it, which stays and is written at the next flush.
// - `flush` writes the whole tree as a table dump, atomically (the file store writes a
//   temporary file and renames it), so a failed write leaves the old file.
//
// The file is read as data (the table dump reader), never run, and only up to
// `settings_max_bytes`. A file that cannot be read, is larger, does not parse into a record, or
// holds one of the keys the game uses with another kind than the game takes ("social" = 5,
// "sound_fx_enabled" = "yes") is garbled: it is moved aside by the file store (renamed to
// "/home/settings.sv.bad", a later one to ".bad.1", …; logged once), and the start is a clean
// start: a root holding only "version" = the running build number, nothing written until the
// first flush. The same goes for a folder, a link or a FIFO found in the file's place.
//
// Secrets never reach the file: the Facebook identity's access token ("social.FACEBOOK" field
// "token") is moved into the engine's credential store at every flush; a file that still holds
// one (written before) is read as it is, and the next flush moves it. When a `set` takes the
// identity record away (logout), the next flush removes its token from the credential store as
// well; a record that is merely missing (a clean start) never removes a stored credential.
// Readers take the token with `identity_token`.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace velmora2 {

inline constexpr std::string_view settings_path = "/home/settings.sv";
// Where the first garbled file goes.
inline constexpr std::string_view settings_bad_path = "/home/settings.sv.bad";
inline constexpr std::uint64_t settings_max_bytes = std::uint64_t(4) << 20;
// The credential under which the Facebook identity's token is kept.
inline constexpr std::string_view facebook_token_credential = "social.FACEBOOK.token";

class settings_store;

// A record of the tree, by its path from the root. It is looked up at every use, so it stays
// usable whatever happened to the tree meanwhile.
class settings_record {
public:
    util::value get(std::string_view key, const util::value& fallback = {}) const;
    void set(std::string_view key, util::value value);
    void flush();
    // Plain field access: the value under `name`, or a new empty record stored there.
    util::value field(std::string_view name);
    // Plain field access to a record: creates the records along the dotted path. A part that
    // holds a value that is not a record is logged; the answer is then a record that reads
    // nothing and stores nothing.
    settings_record at(std::string_view dotted);
    bool valid() const { return valid_; }

private:
    friend class settings_store;
    settings_record(settings_store* store, std::vector<std::string> path, bool valid)
        : store_(store), path_(std::move(path)), valid_(valid) {}
    settings_store* store_;
    std::vector<std::string> path_;
    bool valid_;
};

class settings_store {
public:
    settings_store() = default;

    // Builds the store from the file, or a clean start for `running_build`.
    void load(std::int64_t running_build);
    bool loaded() const { return loaded_; }

    util::value get(std::string_view key, const util::value& fallback = {}) const {
        return root().get(key, fallback);
    }
    void set(std::string_view key, util::value value) { root().set(key, std::move(value)); }
    void flush();
    util::value field(std::string_view name) { return root().field(name); }
    settings_record at(std::string_view dotted) { return root().at(dotted); }
    settings_record root() const { return settings_record(const_cast<settings_store*>(this), {}, true); }

    // The whole tree as it is in memory.
    const util::value& tree() const { return tree_; }
    // True when the last load found no file, or a garbled one.
    bool clean_start() const { return clean_start_; }

    // The Facebook identity's token: the one still in the stored record, else the credential
    // store's.
    std::optional<std::string> identity_token() const;

private:
    friend class settings_record;
    util::value tree_ = util::value::make_table();
    bool loaded_ = false;
    bool clean_start_ = false;
    std::set<std::string, std::less<>> dropped_secrets_;  // credentials whose record a `set` took away
};

// --- settings with a default of the build ---

// The chat password: one configuration value shared by every client of this build, kept as a
// setting so that a tester can point the game at a chat server with another one. A secret:
// never logged, never written to a log line or a screen.
inline constexpr std::string_view chat_password_key = "chat.password";
inline constexpr std::string_view chat_password_default = "bluekite";
// The stored chat password, or the build's default when none (or no text) is stored.
std::string chat_password();

// Splits a dotted key into its parts, skipping empty ones.
std::vector<std::string> split_settings_key(std::string_view key);

// The store, built from the file (with the engine's build number) at the first use.
settings_store& settings();

}  // namespace velmora2
