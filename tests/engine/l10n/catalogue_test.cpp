/*
 * Covers reading message catalogues at two levels. parse_catalogue turns text into keyed lines and
 * a list of errors, skipping a bad line and carrying on. register_catalogue_file reads a file,
 * puts its lines into a message registry and logs the problems, including those found only in the
 * file as a whole or in a message's placeholders. The file tests use the headless fixture because
 * they inspect the logged errors.
 */
#include "engine/l10n/catalogue.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::catalogue_line;

TEST(catalogue, registration_lines) {
    // Each row pairs one source line with its key, text and line number. Quoted pieces separated
    // by blanks are joined with nothing added, so "a" and "b" give "ab". Backslash escapes are
    // decoded, while doubled apostrophes, markup and placeholders pass through untouched for later
    // stages.
    const std::pair<const char*, catalogue_line> cases[] = {
        {R"(KEY_BTN_OK "OK")", {"KEY_BTN_OK", "OK", 1}},
        {R"(KEY_SOME_LONG "first piece, " "second piece")", {"KEY_SOME_LONG", "first piece, second piece", 1}},
        {"  KEY_TABS\t\t\"a\"\t \"b\"  ", {"KEY_TABS", "ab", 1}},
        {R"(KEY_OFFER "Offer ")", {"KEY_OFFER", "Offer ", 1}},
        {R"(KEY_BLOCK "Don''t Block")", {"KEY_BLOCK", "Don''t Block", 1}},
        {R"(KEY_C "[color v=''#00FF00'']Cash[/color]")", {"KEY_C", "[color v=''#00FF00'']Cash[/color]", 1}},
        {R"(KEY_E "a\nb\tc\"d\\e")", {"KEY_E", "a\nb\tc\"d\\e", 1}},
        {R"(KEY_PERCENT "{0,int,'%+d%%'}")", {"KEY_PERCENT", "{0,int,'%+d%%'}", 1}},
        {R"(KEY_EMPTY "")", {"KEY_EMPTY", "", 1}},
        {"KEY_CR \"text\"\r", {"KEY_CR", "text", 1}},
        {"KEY_UTF8 \"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", {"KEY_UTF8", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 1}},
        {R"(TOP_HUSTLERS_1ST "1st")", {"TOP_HUSTLERS_1ST", "1st", 1}},
    };
    for (const auto& [line, expected] : cases) {
        auto c = engine::parse_catalogue(line, "test");
        EXPECT_TRUE(c.errors.empty()) << line << ": " << (c.errors.empty() ? "" : c.errors[0]);
        ASSERT_EQ(c.lines.size(), 1u) << line;
        EXPECT_EQ(c.lines[0], expected) << line;
    }
}

TEST(catalogue, malformed_lines_are_reported_and_skipped) {
    // Each entry breaks one rule of the line format. Note that pieces must have a blank between
    // them, and that a comment cannot follow a text. The last four are invalid UTF-8: a lead byte
    // without its continuation, an overlong form of the slash, an encoded surrogate, and a
    // three-byte character cut after two.
    const char* bad[] = {
        R"(key_lower "x")",
        R"(KEY-DASH "x")",
        R"("no key")",
        R"(KEY_NO_TEXT)",
        R"(KEY_NO_TEXT   )",
        R"(KEY_UNQUOTED text)",
        R"(KEY_OPEN "unclosed)",
        R"(KEY_ESC "bad \q escape")",
        R"(KEY_ESC_END "ends in \)",
        R"(KEY_TRAIL "x" trailing)",
        R"(KEY_TRAIL "x" # comment)",
        R"(KEY_GLUED "a""b")",
        R"(KEY"x")",
        "KEY_BYTES \"\xC3\x28\"",
        "KEY_OVERLONG \"\xC0\xAF\"",
        "KEY_SURROGATE \"\xED\xA0\x80\"",
        "KEY_SHORT \"\xE2\x82\"",
    };
    for (const char* line : bad) {
        std::string content = std::string("KEY_BEFORE \"b\"\n") + line + "\nKEY_AFTER \"a\"\n";
        auto c = engine::parse_catalogue(content, "l10n/en/messages");
        ASSERT_EQ(c.errors.size(), 1u) << line;
        EXPECT_EQ(c.errors[0].rfind("l10n/en/messages:2: ", 0), 0u) << c.errors[0];
        ASSERT_EQ(c.lines.size(), 2u) << line;
        EXPECT_EQ(c.lines[0].key, "KEY_BEFORE");
        EXPECT_EQ(c.lines[1].key, "KEY_AFTER");
        EXPECT_EQ(c.lines[1].line, 3);
    }
}

TEST(catalogue, comments_blank_lines_order_and_line_numbers) {
    // Seven lines: a byte order mark with a comment, an empty line, an indented comment, KEY_A
    // with a carriage return, a lone tab, KEY_B, and KEY_A again. Skipped lines still count, which
    // gives 4, 6 and 7. The repeated key is kept, since the parser does not settle duplicates, nor
    // does it object to the absent final line feed.
    auto c = engine::parse_catalogue("\xEF\xBB\xBF# header\n\n   # indented comment\nKEY_A \"1\"\r\n\t\nKEY_B \"2\"\nKEY_A \"3\"",
                                     "f");
    EXPECT_TRUE(c.errors.empty());
    ASSERT_EQ(c.lines.size(), 3u);
    EXPECT_EQ(c.lines[0], (catalogue_line{"KEY_A", "1", 4}));
    EXPECT_EQ(c.lines[1], (catalogue_line{"KEY_B", "2", 6}));
    EXPECT_EQ(c.lines[2], (catalogue_line{"KEY_A", "3", 7}));
    EXPECT_TRUE(engine::parse_catalogue("", "f").lines.empty());
}

class catalogue_file_test : public velmora_test::headless {
protected:
    // Replaces any earlier file of that name. The temporary stream closes at the end of its
    // statement, so the content is on disk before the path is returned.
    std::filesystem::path write(const std::string& name, const std::string& content) {
        auto path = dir.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    velmora_test::temp_dir dir;
};

TEST_F(catalogue_file_test, registers_in_file_order_with_origins) {
    auto path = write("messages", "KEY_A \"first\"\nKEY_BROKEN \"Lvl {0\"\nnot a line\nKEY_A \"second {0}\"\n");
    auto& registry = engine::messages();
    auto result = engine::register_catalogue_file(registry, path, "l10n/en/messages");
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.registered, 3u);
    EXPECT_EQ(result.errors, 2u);
    // The later registration of a key wins. A text whose placeholder is broken comes back as
    // written.
    EXPECT_EQ(registry.lookup("KEY_A", 1), "second 1");
    EXPECT_EQ(registry.lookup("KEY_BROKEN"), "Lvl {0");
    ASSERT_EQ(registry.registrations().size(), 3u);
    EXPECT_EQ(registry.registrations()[2].origin.line, 4);
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("l10n/en/messages:3: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("l10n/en/messages:2: KEY_BROKEN: ", 0), 0u) << errors[1];
}

TEST_F(catalogue_file_test, a_missing_file_is_reported_unless_optional) {
    auto& registry = engine::messages();
    auto result = engine::register_catalogue_file(registry, dir.path() / "none", "l10n/xx/messages");
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.errors, 1u);
    EXPECT_EQ(log_texts(engine::log_level::error),
              std::vector<std::string>{"l10n/xx/messages: cannot read the catalogue file"});
    result = engine::register_catalogue_file(registry, dir.path() / "none", "l10n/xx/messages", false);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.errors, 0u);
    // Drops the earlier message so that the comparison below sees only the two folder reports.
    engine::logs().clear_entries();
    // A folder in the file's place is said to be one, even where the file is optional.
    for (bool must_exist : {true, false}) {
        result = engine::register_catalogue_file(registry, dir.path(), "l10n/xx/messages", must_exist);
        EXPECT_FALSE(result.found);
        EXPECT_EQ(result.errors, 1u);
    }
    EXPECT_EQ(log_texts(engine::log_level::error),
              std::vector<std::string>(2, "l10n/xx/messages: is a folder, not a file"));
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(catalogue_file_test, a_file_cut_short_is_reported) {
    // The number is how many problems the content must cause.
    const std::pair<const char*, std::size_t> cases[] = {
        {"KEY_A \"a\"\nKEY_B \"b\"\n", 0},
        {"KEY_A \"a\"\nKEY_B \"b\"", 1},         // the last line parses, its line feed is missing
        {"KEY_A \"a\"\nKEY_B \"b", 2},            // ends inside a text: that line too
        {"", 0},                                  // empty: the start-up's catalogues report it
    };
    for (auto [content, problems] : cases) {
        engine::logs().clear_entries();
        // A new registry for each row keeps messages from one content out of the next.
        engine::message_registry registry;
        auto result = engine::register_catalogue_file(registry, write("messages", content), "l10n/en/messages");
        EXPECT_EQ(result.errors, problems) << content;
        auto logged = log_texts(engine::log_level::error);
        EXPECT_EQ(logged.size(), problems) << content;
        if (problems > 0) {
            // The cut-short report comes last, after the errors of single lines.
            EXPECT_EQ(logged.back(), "l10n/en/messages: the file does not end in a line feed; it may be cut short");
        }
    }
}

TEST_F(catalogue_file_test, a_garbage_file_logs_a_bounded_number_of_escaped_lines) {
    // Lines with escape codes, broken UTF-8 and stray characters, a few hundred thousand of them.
    constexpr std::size_t lines = 200000;
    std::string content;
    const std::string garbage[] = {"K\x1B[31m \"red\"", "KEY \"\xC3\x28\"", "\xFF\xFE junk"};
    for (std::size_t i = 0; i < lines; ++i) {
        // Three lines in four are garbage and the fourth registers with an unclosed placeholder.
        // Each line is thus exactly one problem: 200,000 errors, of which 50,000 lines are
        // registered all the same. The content ends in a line feed, so no cut-short report adds to
        // the count.
        if (i % 4 < 3) content += garbage[i % 4] + "\n";
        else content += "KEY_A \"{" + std::to_string(i) + "\"\n";  // registers, with a broken placeholder
    }
    auto& registry = engine::messages();
    auto result = engine::register_catalogue_file(registry, write("messages", content), "l10n/en/messages");
    EXPECT_EQ(result.errors, lines);  // every problem still counts
    EXPECT_EQ(result.registered, lines / 4);
    auto logged = log_texts(engine::log_level::error);
    // The log holds the first problems up to the limit plus one closing line that says how many
    // were held back, while the result above still counts them all.
    ASSERT_EQ(logged.size(), engine::max_logged_catalogue_errors + 1);
    EXPECT_EQ(logged.back(), "l10n/en/messages: " + std::to_string(lines - engine::max_logged_catalogue_errors) +
                                 " more problems not shown (" + std::to_string(lines) + " in all)");
    EXPECT_EQ(logged[0], "l10n/en/messages:1: unexpected character '\\x1B' in the key; line skipped");
    // Escaping an already escaped line must change nothing, which proves that no raw control or
    // broken byte is left in it.
    for (const auto& line : logged) EXPECT_EQ(engine::log_safe(line), line) << line;  // nothing raw left
}

}  // namespace
