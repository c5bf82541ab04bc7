#pragma once
// The font map of the default catalogue: the text renderer asks it which font file and size to
// draw a text style's font with. This game draws every style with its own font and size.

#include <string_view>

#include "engine/l10n/message_rules.hpp"

namespace l10n {

engine::font_choice font_map(std::string_view path, double size);

}  // namespace l10n
