#pragma once
// Small text helpers shared by the widget kinds' screen-dump lines.

#include <string>
#include <string_view>

#include "engine/core/vec2.hpp"

namespace engine::dump_text {

// "text" in double quotes, line feeds written as \n and quotes escaped.
std::string quoted(std::string_view text);
// Shortest decimal form: 0.5, 1, 0.125.
std::string number(double v);
void add(std::string& line, std::string_view part);  // appends with one blank before it
void add_texture(std::string& line, std::string_view texture);  // [texture], nothing when empty

}  // namespace engine::dump_text
