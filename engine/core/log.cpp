/*
 * Hands each entry to an optional in-memory list and then to one replaceable sink, which prints to
 * standard error from construction on. Escaping happens inside that default sink, so the recorded
 * entries and an installed sink get the text exactly as the caller passed it. The service object
 * itself is created on first access.
 */
#include "engine/core/log.hpp"

#include <cstdio>

#include "engine/core/service.hpp"
#include "engine/core/utf8.hpp"

namespace engine {

const char* log_level_name(log_level level) {
    switch (level) {
    case log_level::info: return "info";
    case log_level::debug: return "debug";
    case log_level::error: return "error";
    case log_level::critical: return "critical";
    }
    return "?";
}

log_service::log_service() { install_stderr(); }

void log_service::install_stderr() {
    // The last guard before a terminal: whatever a caller passed, one entry is one clean line.
    sink_ = [](log_level level, std::string_view text) {
        std::string line = log_safe(text);
        std::fprintf(stderr, "[%s] %.*s\n", log_level_name(level), static_cast<int>(line.size()), line.data());
    };
}

std::vector<std::string> log_service::texts(log_level level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

void log_service::write(log_level level, std::string_view text) {
    // Recording does not depend on the sink: with the sink removed, entries are still kept while
    // the flag is on.
    if (recording_) entries_.push_back({level, std::string(text)});
    if (sink_) sink_(level, text);
}

log_service& logs() { return service<log_service>(); }

std::string log_safe(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = utf8_sequence_length(text, i);
        // U+0080 to U+009F are control codes as well (U+009B starts a terminal sequence).
        bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        // Sends the pair through the escape branch byte by byte: C2 9B comes out as "\xC2\x9B",
        // since a lone 9B starts no sequence.
        if (c1) n = 0;
        if (n == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace engine
