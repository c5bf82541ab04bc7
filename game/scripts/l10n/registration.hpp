#pragma once
// Fills the message registry at start, before the first game module loads (modules look texts
// up while they load). The order decides which text wins:
//   1. the default folder "l10n/default": the rules, the font map, the default messages;
//   2. the English catalogue "l10n/en";
//   3. the themed overlay of the build's theme, "l10n/en_<theme>", when that folder exists; its
//      texts replace the English ones of the same keys.
// The German catalogue "l10n/de" is not part of it: it registers nothing, so the game's texts
// are English on every device. A missing or malformed catalogue is logged and the others still
// register; so is one that holds no registration line at all (empty or cut short).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/l10n/catalogue.hpp"
#include "engine/l10n/messages.hpp"

namespace l10n {

struct registration_report {
    std::vector<std::string> folders;  // the catalogue folders registered, in order
    std::size_t registered = 0;        // lines registered
    std::size_t errors = 0;            // problems logged
};

// `resources` is the game's resource folder (the one holding "l10n"); `theme` the build's theme
// code, empty for none.
registration_report register_catalogues(const std::filesystem::path& resources, std::string_view theme,
                                        engine::message_registry& registry = engine::messages());

// Registers the "messages" file of one catalogue folder ("en", "de"...).
engine::catalogue_result register_folder(const std::filesystem::path& resources, std::string_view folder,
                                         engine::message_registry& registry = engine::messages());

// The folder of a theme's English overlay ("en_zr" for "zr"); nothing for no theme, or for a
// theme code that is not lower-case letters and digits (logged).
std::optional<std::string> themed_folder(std::string_view theme);

}  // namespace l10n
