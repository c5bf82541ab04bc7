/*
 * Turns catalogue text into registrations in a message_registry. parse_catalogue works on memory
 * alone: it cuts the content into lines, hands the relevant ones to parse_line and collects
 * entries and error texts side by side. register_catalogue_file reads the file, parses it, adds
 * the entries in file order and lets the registry append its own complaints to the same problem
 * list, which is then counted in full and logged in part. No state is kept here between calls.
 */
#include "engine/l10n/catalogue.hpp"

#include <algorithm>

#include "engine/core/data_file.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"

namespace engine {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool key_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Parses one registration line; false with `why` when it is malformed.
bool parse_line(std::string_view line, catalogue_line& out, std::string& why) {
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    std::size_t key_at = i;
    while (i < line.size() && key_char(line[i])) ++i;
    if (i == key_at) {
        why = "a line must start with a message key (upper-case letters, digits, underscores)";
        return false;
    }
    out.key = std::string(line.substr(key_at, i - key_at));
    // The key scan stops at the first character outside the key set, so `Key "x"` is refused at
    // the `e` and `KEY"x"` at the quote. Past this point the key is followed by a blank or the end
    // of the line.
    if (i < line.size() && !blank(line[i])) {
        why = "unexpected character '" + std::string(1, line[i]) + "' in the key";
        return false;
    }
    int pieces = 0;
    for (;;) {
        // Remembers where the blanks would begin. If i has not moved after the skip, two texts
        // touch, as in `"a""b"`, and the line is refused.
        std::size_t before = i;
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        if (line[i] != '"') {
            why = pieces == 0 ? "a text in double quotes must follow the key" : "unexpected text after a quoted text";
            return false;
        }
        if (pieces > 0 && i == before) {
            why = "quoted texts must be separated by blanks";
            return false;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                // Appending is what joins several quoted pieces into one text. Nothing clears
                // out.text first, so the caller must pass a fresh entry, and after a false return
                // the entry may be half filled.
                out.text += c;
                continue;
            }
            // A backslash as the last character has nothing to escape; leaving with closed still
            // false reports it as an unclosed quote.
            if (i >= line.size()) break;
            char e = line[i++];
            switch (e) {
                case 'n': out.text += '\n'; break;
                case 't': out.text += '\t'; break;
                case '"': out.text += '"'; break;
                case '\\': out.text += '\\'; break;
                default:
                    why = std::string("unknown escape \\") + e;
                    return false;
            }
        }
        if (!closed) {
            why = "unclosed double quote";
            return false;
        }
        ++pieces;
    }
    if (pieces == 0) {
        why = "a text in double quotes must follow the key";
        return false;
    }
    return true;
}

}  // namespace

catalogue parse_catalogue(std::string_view content, std::string file) {
    catalogue result;
    result.file = std::move(file);
    // Left in place, these bytes would stand before the first key, or before a leading "#", and
    // that line would be reported as malformed.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);  // a byte order mark
    int number = 0;
    while (!content.empty()) {
        // Counted before blank and comment lines are skipped, so the numbers match what an editor
        // shows.
        ++number;
        std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // Without a further line feed the rest of the content is the last line. A final line feed
        // leaves the content empty and so adds no extra line.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t first = 0;
        while (first < line.size() && blank(line[first])) ++first;
        if (first == line.size() || line[first] == '#') continue;
        std::string why;
        catalogue_line entry;
        entry.line = number;
        // An empty why is the sign of success from here on, so each failing path in parse_line has
        // to set it. Comment lines were skipped above and are not checked for UTF-8.
        if (!valid_utf8(line)) why = "the line is not valid UTF-8";
        else parse_line(line, entry, why);
        if (!why.empty()) {
            result.errors.push_back(result.file + ":" + std::to_string(number) + ": " + why + "; line skipped");
            continue;
        }
        result.lines.push_back(std::move(entry));
    }
    return result;
}

catalogue_result register_catalogue_file(message_registry& registry, const std::filesystem::path& path,
                                         std::string name, bool must_exist) {
    catalogue_result result;
    if (name.empty()) name = path.string();
    name = log_safe(name);
    data_file file = read_data_file(path);
    if (!file.content) {
        // With must_exist false only a missing file passes silently; one that is there but cannot
        // be read still counts as an error.
        if (must_exist || !file.missing) {
            logs().error(file.missing ? name + ": cannot read the catalogue file" : name + ": " + file.problem);
            result.errors = 1;
        }
        return result;
    }
    const std::string& content = *file.content;
    result.found = true;
    catalogue parsed = parse_catalogue(content, name);
    std::vector<std::string> problems = std::move(parsed.errors);
    for (const auto& line : parsed.lines) {
        // Order matters: for a key given twice with different texts, the later line replaces the
        // earlier one. Each line handed over counts as registered, even if the registry reports
        // problems with it.
        registry.add(line.key, line.text, {parsed.file, line.line}, &problems);
        ++result.registered;
    }
    // A file cut short mid-way ends without its last line feed (the last line may even parse).
    if (!content.empty() && content.back() != '\n')
        problems.push_back(name + ": the file does not end in a line feed; it may be cut short");
    result.errors = problems.size();
    // A file of garbage must not flood the log: the first few problems, then their count.
    std::size_t shown = std::min(problems.size(), max_logged_catalogue_errors);
    // With 25 problems and a limit of 20, this writes 20 lines and the summary below says 5 more,
    // 25 in all.
    for (std::size_t i = 0; i < shown; ++i) logs().error(log_safe(problems[i]));
    if (problems.size() > shown)
        logs().error(name + ": " + std::to_string(problems.size() - shown) + " more problems not shown (" +
                     std::to_string(problems.size()) + " in all)");
    return result;
}

}  // namespace engine
