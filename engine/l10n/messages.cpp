/*
 * Holds message texts by key together with their compiled patterns, and formats them on lookup.
 * add fills the table while registration is open; the lookup overloads end in format, which gets a
 * pattern from pattern_for and runs it with the arguments. A lookup made during another one shares
 * its depth counter and budget, which keep the work bounded. Lookups are const yet change these
 * counters, the cache of unregistered keys and the sets of keys already reported. message_key
 * builds a key from a pattern and one argument.
 */
#include "engine/l10n/messages.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/service.hpp"

namespace engine {

namespace {

// Gives "file:12: KEY" for a known origin and "message KEY" when the origin has no file.
std::string where(std::string_view key, const message_origin& origin) {
    if (origin.file.empty()) return "message " + std::string(key);
    return origin.file + ":" + std::to_string(origin.line) + ": " + std::string(key);
}

// Problems go to `into` if it is given and to the log otherwise; the count returned is the same
// either way.
std::size_t report(std::string_view key, const message_origin& origin, const message_pattern& pattern,
                   std::vector<std::string>* into = nullptr) {
    for (const auto& p : pattern.problems()) {
        std::string line = where(key, origin) + ": " + p;
        if (into) into->push_back(std::move(line));
        else logs().error(line);
    }
    return pattern.problems().size();
}

}  // namespace

message_registry::message_registry() = default;

std::size_t message_registry::add(std::string_view key, std::string_view text, const message_origin& origin,
                                  std::vector<std::string>* problems) {
    // Once registration is closed the stored text stays as it is, and the attempt counts as one
    // problem.
    if (!open_) {
        std::string line = where(key, origin) + ": registered after start-up; ignored";
        if (problems) problems->push_back(std::move(line));
        else logs().error(line);
        return 1;
    }
    // Recorded before the comparison below, so repeated keys and identical texts are listed too.
    registrations_.push_back({std::string(key), origin});
    // A key looked up before it was registered must not keep its stand-in text.
    if (auto u = unregistered_.find(key); u != unregistered_.end()) unregistered_.erase(u);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // Returning here also means that problems in an unchanged text are not reported a second
        // time.
        if (it->second.text == text) return 0;  // the same text again changes nothing
        it->second.text = std::string(text);
        it->second.pattern = message_pattern::compile(text);
        return report(key, origin, it->second.pattern, problems);
    }
    entry e{std::string(text), message_pattern::compile(text)};
    std::size_t count = report(key, origin, e.pattern, problems);
    entries_.emplace(std::string(key), std::move(e));
    return count;
}

bool message_registry::contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }

const std::string* message_registry::registered_text(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.text;
}

// An unregistered key is compiled as if it were its own text. The result is cached until the limit
// is reached; after that it lives in the caller's scratch, so the returned reference is good only
// as long as scratch is. Beyond the limit, a key's problems are reported again at each lookup.
const message_pattern& message_registry::pattern_for(std::string_view key,
                                                     std::optional<message_pattern>& scratch) const {
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second.pattern;
    auto cached = unregistered_.find(key);
    if (cached != unregistered_.end()) return cached->second.pattern;
    message_pattern compiled = message_pattern::compile(key);
    report(key, {}, compiled);
    if (unregistered_.size() < unregistered_cache_limit) {
        auto [pos, inserted] = unregistered_.emplace(std::string(key), entry{std::string(key), std::move(compiled)});
        return pos->second.pattern;
    }
    scratch = std::move(compiled);
    return *scratch;
}

std::string message_registry::format(std::string_view key, const message_args& args) const {
    // Depth 0 means the outermost lookup, which starts a fresh budget. Nested ones count against
    // it, and once it is spent they return at once, so a message that fans out into many others
    // stops quickly.
    if (depth_ == 0) {
        budget_ = {};
    } else if (budget_.spent || ++budget_.nested > max_nested_lookups) {
        budget_.spent = true;
        return std::string(key);  // the outermost lookup drops what the inner ones answer now
    }
    // Stops a message that leads back to itself. The key stands in for the inner text without
    // spending the budget, so the outer text is still completed; the error is logged once per key.
    if (depth_ >= max_lookup_depth) {
        if (too_deep_.find(key) == too_deep_.end()) {
            too_deep_.emplace(key);
            logs().error(where(key, {}) + ": looked up again inside its own formatting; shown unformatted");
        }
        return std::string(key);
    }
    // Lowers the depth on every way out, exceptions included. A depth left above 0 would make
    // later lookups count as nested, and the budget would never be reset.
    struct nesting {
        int& depth;
        explicit nesting(int& d) : depth(d) { ++depth; }
        ~nesting() { --depth; }
        nesting(const nesting&) = delete;
        nesting& operator=(const nesting&) = delete;
    } guard(depth_);
    std::optional<message_pattern> scratch;
    const message_pattern& pattern = pattern_for(key, scratch);
    // A copy, so that the output limit applies to this call and env_ stays unchanged.
    format_environment env = env_;
    env.max_output = max_lookup_output;
    std::string out;
    if (!pattern.format_to(out, args, env)) budget_.spent = true;
    if (!budget_.spent) return out;
    // The guard has already raised the depth, so above 1 means a nested call. Its answer will be
    // dropped anyway; only the outermost call logs, once per key, and returns the unformatted
    // source.
    if (depth_ > 1) return std::string(key);
    if (over_budget_.find(key) == over_budget_.end()) {
        over_budget_.emplace(key);
        logs().error(where(key, {}) + ": formatting needs more than " + std::to_string(max_nested_lookups) +
                     " nested lookups or " + std::to_string(max_lookup_output) + " bytes; shown unformatted");
    }
    return pattern.source();
}

std::string message_registry::lookup(std::string_view key) const { return format(key, {}); }

std::string message_registry::lookup(std::string_view key, std::span<const message_arg> args) const {
    return format(key, message_args{args, nullptr});
}

std::string message_registry::lookup(std::string_view key, const util::table& named) const {
    return format(key, message_args{{}, &named});
}

std::string message_registry::lookup(std::string_view key, const util::value& named) const {
    // A value that is not a table has no named arguments to offer, so the message is formatted
    // without any.
    if (named.is_table()) return lookup(key, named.as_table());
    return format(key, {});
}

void message_registry::set_rules(std::shared_ptr<const message_rules> rules) {
    rules_ = std::move(rules);
    // env_ holds only a raw pointer to what rules_ owns, so both change together. Do not replace
    // the rules during a lookup: its copy of env_ would still point to the old ones.
    env_.rules = rules_.get();
}

font_choice message_registry::map_font(std::string_view path, double size) const {
    if (font_map_) return font_map_(path, size);
    return {std::string(path), size};
}

void message_registry::set_utc_offset(std::int64_t seconds) {
    constexpr std::int64_t day = 86400;
    // Exactly one day either way is accepted; a refused offset leaves the previous one in force.
    if (seconds > day || seconds < -day) {
        logs().error("time zone offset of " + std::to_string(seconds) + " seconds refused");
        return;
    }
    env_.utc_offset = seconds;
}

message_registry& messages() { return service<message_registry>(); }

std::string message_key(std::string_view pattern, const message_arg& arg) {
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (at != std::string_view::npos || i + 1 >= pattern.size()) {
            at = std::string_view::npos;
            break;
        }
        // Skips the conversion character too, so "%%" counts as one conversion and is refused
        // further down. A second "%" or one at the very end resets `at`.
        at = i++;
    }
    // Failure returns the pattern itself, so the caller still has something to look up and show.
    auto refuse = [&](const char* why) {
        logs().error("message key pattern \"" + std::string(pattern) + "\": " + why);
        return std::string(pattern);
    };
    if (at == std::string_view::npos) return refuse("needs exactly one conversion");
    char conversion = pattern[at + 1];
    std::string key(pattern.substr(0, at));
    if (conversion == 'd' || conversion == 'i') {
        // A real number passes if it has no fraction: 3.0 does, 3.5 and NaN do not. The bound of
        // 1e18 keeps it within a 64-bit integer.
        bool whole = arg.type() == message_arg::kind::integer ||
                     (arg.type() == message_arg::kind::real && std::isfinite(arg.real()) &&
                      arg.real() == std::trunc(arg.real()) && std::fabs(arg.real()) < 1e18);
        if (!whole) return refuse("takes a whole number");
        append_plain(key, arg);
    } else if (conversion == 's') {
        if (!arg.present()) return refuse("takes an argument");
        append_plain(key, arg);
    } else {
        return refuse("allows only %d, %i or %s");
    }
    key += pattern.substr(at + 2);
    return key;
}

}  // namespace engine
