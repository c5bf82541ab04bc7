// The catalogue reader and registration: every line either registers or is one problem, and
// every registered text can be looked up.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/l10n/catalogue.hpp"
#include "fuzz/quiet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::parse_catalogue(text, "fuzz");
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    fuzz::require(parsed.lines.size() + parsed.errors.size() <= lines, "at most one outcome a line");
    engine::message_registry registry;
    for (const auto& line : parsed.lines) registry.add(line.key, line.text, {parsed.file, line.line});
    for (const auto& line : parsed.lines) (void)registry.lookup(line.key, 1, "two", 3.5);
    return 0;
}
