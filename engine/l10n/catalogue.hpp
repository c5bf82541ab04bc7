#pragma once
// Catalogue files: the message texts of one language or theme, one registration a line.
//
//   # a comment line (blank lines are skipped too)
//   KEY_BTN_OK "OK"
//   KEY_SOME_LONG "first piece, " "second piece"
//
// A line is a key (upper-case letters, digits, underscores), blanks, and one or more texts in
// double quotes separated by blanks, joined into one text. Inside the quotes the text is the
// message text exactly, with the escapes \n (line feed), \t (tab), \" and \\ only. The file is
// UTF-8; lines may end in CR LF. A malformed line is reported with file and line and skipped;
// the other lines still register.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/l10n/messages.hpp"

namespace engine {

struct catalogue_line {
    std::string key;
    std::string text;
    int line = 0;
    friend bool operator==(const catalogue_line&, const catalogue_line&) = default;
};

struct catalogue {
    std::string file;  // the name used in reports
    std::vector<catalogue_line> lines;
    std::vector<std::string> errors;  // "<file>:<line>: <what>"
};

// Parses the content of a catalogue file; `file` names it in the error texts.
catalogue parse_catalogue(std::string_view content, std::string file);

struct catalogue_result {
    bool found = false;           // the file could be read
    std::size_t registered = 0;   // lines registered
    std::size_t errors = 0;       // malformed lines, and texts with problems
};

// How many problems of one catalogue file are logged; the rest are counted in one more line.
inline constexpr std::size_t max_logged_catalogue_errors = 20;

// Reads a catalogue file and registers its lines in order, each with its file and line as the
// origin. Problems are logged as errors (the first `max_logged_catalogue_errors`, then one line
// with the count of the others; bytes of the file are escaped in them, see `log_safe`), and
// counted in `errors` however many there are. A file that does not end in a line feed counts as
// one problem: it may have been cut short. A missing or unreadable file is logged too, unless
// `must_exist` is false (a folder or other non-file in its place is logged in any case).
// `name` is the file's name in reports (default: the path).
catalogue_result register_catalogue_file(message_registry& registry, const std::filesystem::path& path,
                                         std::string name = {}, bool must_exist = true);

}  // namespace engine
