/*
 * Builds the parts of a dump line, with blanks put only between parts that are not empty.
 */
#include "engine/widgets/dump_text.hpp"

#include <cmath>
#include <cstdio>

namespace engine::dump_text {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    out += '"';
    return out;
}

std::string number(double v) {
    // Tiny values, negative zero among them, print as 0 and never as "-0".
    if (std::fabs(v) < 1e-12) v = 0;
    char buffer[32];
    // Four significant digits: 0.33333 becomes 0.3333, and 20000 becomes 2e+04.
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

void add(std::string& line, std::string_view part) {
    if (part.empty()) return;
    if (!line.empty()) line += ' ';
    line += part;
}

void add_texture(std::string& line, std::string_view texture) {
    if (texture.empty()) return;
    std::string part;
    part.reserve(texture.size() + 2);
    part += '[';
    part += texture;
    part += ']';
    add(line, part);
}

}  // namespace engine::dump_text
