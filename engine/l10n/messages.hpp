#pragma once
// The message registry: one map from message key to text for the whole game, filled at start
// (the catalogues register in their order; a later registration of a key wins) and read-only
// afterwards. Each text is compiled once when it is registered; a lookup formats the compiled
// pattern with its arguments.
//
// Lookup forms: by key alone; by key and positional arguments ("{0}", "{1}"...); by key and one
// record of named arguments ("{name}"). A key with no registered text is itself taken as the
// text, so a caller may look up a pattern such as "{0,time_span}", and a plain key name shows
// as itself.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/value.hpp"
#include "engine/l10n/message_rules.hpp"
#include "engine/l10n/pattern.hpp"

namespace engine {

// Where a registration came from, for error reports ("l10n/en/messages", line 12).
struct message_origin {
    std::string file;
    int line = 0;
};

class message_registry {
public:
    struct registration {
        std::string key;
        message_origin origin;
    };
    using font_map = std::function<font_choice(std::string_view path, double size)>;

    message_registry();

    // --- registration ------------------------------------------------------------------------

    // Stores `text` under `key`, replacing an earlier text. Problems of the text are logged as
    // errors with the origin; a text that is structurally broken still registers and shows
    // verbatim. After `close_registration` nothing registers any more (logged as an error).
    // Answers how many problems were logged. When `problems` is given, the problem texts go
    // there instead of the log (a catalogue reader caps how many lines one file may log).
    std::size_t add(std::string_view key, std::string_view text, const message_origin& origin = {},
                    std::vector<std::string>* problems = nullptr);
    // Ends the registration phase: the start-up calls it before the first game module loads.
    void close_registration() { open_ = false; }
    bool registration_open() const { return open_; }

    bool contains(std::string_view key) const;
    // The text registered under `key`, as registered (not formatted); null when none.
    const std::string* registered_text(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }
    // Every registration accepted, in order (a key registered twice appears twice).
    const std::vector<registration>& registrations() const { return registrations_; }

    // --- lookup ------------------------------------------------------------------------------

    std::string lookup(std::string_view key) const;
    std::string lookup(std::string_view key, std::span<const message_arg> args) const;
    std::string lookup(std::string_view key, std::initializer_list<message_arg> args) const {
        return lookup(key, std::span<const message_arg>(args.begin(), args.size()));
    }
    template <class... A>
        requires(sizeof...(A) > 0 && (std::is_constructible_v<message_arg, const A&> && ...))
    std::string lookup(std::string_view key, const A&... args) const {
        const message_arg list[] = {message_arg(args)...};
        return lookup(key, std::span<const message_arg>(list, sizeof...(A)));
    }
    std::string lookup(std::string_view key, const util::table& named) const;
    // A table value as the record of named arguments; any other value is no argument at all.
    std::string lookup(std::string_view key, const util::value& named) const;

    // --- rules and hooks ---------------------------------------------------------------------

    void set_rules(std::shared_ptr<const message_rules> rules);
    const message_rules* rules() const { return rules_.get(); }

    // The font map the text renderer asks for each font file and size; the identity until the
    // game installs its own.
    void set_font_map(font_map map) { font_map_ = std::move(map); }
    font_choice map_font(std::string_view path, double size) const;

    // The device's time zone, in seconds east of UTC, for the date placeholder. Offsets beyond
    // a day either way are refused (logged) and leave the zone as it was.
    void set_utc_offset(std::int64_t seconds);
    std::int64_t utc_offset() const { return env_.utc_offset; }

private:
    struct entry {
        std::string text;
        message_pattern pattern;
    };
    struct text_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using map = std::unordered_map<std::string, entry, text_hash, std::equal_to<>>;

    // The compiled text of a key: the registered one, else the key itself, compiled once and
    // kept (up to a bound) for the next lookup of the same unregistered key.
    const message_pattern& pattern_for(std::string_view key, std::optional<message_pattern>& scratch) const;
    std::string format(std::string_view key, const message_args& args) const;

    map entries_;
    mutable map unregistered_;
    std::vector<registration> registrations_;
    std::shared_ptr<const message_rules> rules_;
    font_map font_map_;
    format_environment env_;
    bool open_ = true;
    // How many lookups are running inside one another (a rule looks its own texts up while the
    // formatter is busy with the text that asked for it), and the keys already reported for
    // nesting too deeply.
    mutable int depth_ = 0;
    mutable std::unordered_set<std::string, text_hash, std::equal_to<>> too_deep_;
    // What the outermost running lookup has used up so far, and the keys already reported for
    // passing it.
    struct budget {
        int nested = 0;
        bool spent = false;
    };
    mutable budget budget_;
    mutable std::unordered_set<std::string, text_hash, std::equal_to<>> over_budget_;
};

message_registry& messages();

// How deep lookups may run inside one another. The rules need two (a text with a time-span
// placeholder, and the time-span text the rule looks up); a catalogue text that calls its own
// rule again ("{0,time_span}" as the text of TIME_SPAN_SECONDS) would otherwise recurse without
// end. A lookup beyond this depth is logged once per key and answers the key unformatted.
inline constexpr int max_lookup_depth = 4;

// The work of one lookup, its nested lookups included. The depth bound alone leaves the count
// open: a rule text that asks for its rule seventy times ("{0,time_span}" seventy times as the
// text of TIME_SPAN_SECONDS) fans out to seventy to the power of the depth, and many
// placeholders each filled with a long argument make a huge text. One lookup may run at most
// this many lookups inside it, and each formatting may add at most this many bytes; past
// either, the outermost lookup answers its text unformatted (as registered, or the key itself),
// logged once per key.
inline constexpr int max_nested_lookups = 64;
inline constexpr std::size_t max_lookup_output = 64 * 1024;

// How many unregistered keys the registry keeps compiled; further ones are compiled at each
// lookup (such keys are mistakes or rare patterns, never a steady stream).
inline constexpr std::size_t unregistered_cache_limit = 512;

// Builds a key at run time from a pattern with one "%d", "%i" (a whole number) or "%s" (a
// text) conversion: message_key("KEY_GAME_TIP_%d", 7) gives "KEY_GAME_TIP_7". Done by this code,
// never by the C library; a pattern with no or several conversions, or an argument of the wrong
// kind, is logged and gives the pattern unchanged.
std::string message_key(std::string_view pattern, const message_arg& arg);

}  // namespace engine
