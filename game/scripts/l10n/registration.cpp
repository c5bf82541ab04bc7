/*
 * Prepares a message registry: the rules and the font map go in first, then the default, English
 * and optional themed catalogue files. Each file's result passes through one tally, which builds
 * the report handed back to the caller. Problems are logged and counted, and loading moves on to
 * the next folder.
 */
#include "game/scripts/l10n/registration.hpp"

#include <memory>

#include "engine/core/log.hpp"
#include "game/scripts/l10n/config.hpp"
#include "game/scripts/l10n/fontmap.hpp"

namespace l10n {

namespace {

constexpr std::string_view default_folder = "default";
constexpr std::string_view english_folder = "en";
constexpr std::string_view messages_file = "messages";

// Names a catalogue in log messages, with forward slashes on every platform: "en" gives
// "l10n/en/messages".
std::string catalogue_name(std::string_view folder) {
    return "l10n/" + std::string(folder) + "/" + std::string(messages_file);
}

void add(registration_report& report, std::string_view folder, const engine::catalogue_result& r) {
    // A folder whose file was not found stays out of the list, but its errors still count.
    if (r.found) report.folders.emplace_back(folder);
    report.registered += r.registered;
    report.errors += r.errors;
    // Every catalogue of the start-up holds texts; one with none is empty or was cut short, and
    // would leave the game showing key names without a word in the log.
    if (r.found && r.registered == 0) {
        engine::logs().error(catalogue_name(folder) + ": the catalogue holds no messages (empty or cut short)");
        ++report.errors;
    }
}

}  // namespace

std::optional<std::string> themed_folder(std::string_view theme) {
    if (theme.empty()) return std::nullopt;
    // Only a to z and 0 to 9 pass, so a theme code cannot bring a slash or a dot into the path:
    // "zr" gives "en_zr", while "ZR" is logged and gives nothing.
    for (char c : theme) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            engine::logs().error("theme code \"" + std::string(theme) + "\" names no catalogue folder");
            return std::nullopt;
        }
    }
    return std::string(english_folder) + "_" + std::string(theme);
}

engine::catalogue_result register_folder(const std::filesystem::path& resources, std::string_view folder,
                                         engine::message_registry& registry) {
    auto path = resources / "l10n" / std::string(folder) / std::string(messages_file);
    return engine::register_catalogue_file(registry, path, catalogue_name(folder));
}

registration_report register_catalogues(const std::filesystem::path& resources, std::string_view theme,
                                        engine::message_registry& registry) {
    registration_report report;
    registry.set_rules(std::make_shared<config>(&registry));
    registry.set_font_map(&font_map);
    add(report, default_folder, register_folder(resources, default_folder, registry));
    add(report, english_folder, register_folder(resources, english_folder, registry));
    if (auto themed = themed_folder(theme)) {
        // With an error code passed in, a failed check does not throw: it counts as no overlay.
        std::error_code ec;
        if (std::filesystem::is_directory(resources / "l10n" / *themed, ec))
            add(report, *themed, register_folder(resources, *themed, registry));
    }
    return report;
}

}  // namespace l10n
