/*
 * Answers the requested font path and size unchanged for every style.
 */
#include "game/scripts/l10n/fontmap.hpp"

#include <string>

namespace l10n {

engine::font_choice font_map(std::string_view path, double size) { return {std::string(path), size}; }

}  // namespace l10n
