/*
 * Table-driven checks of how outside bytes are made printable for the log, and of how reading a
 * data file reports content, a folder in its place or an absent path.
 */
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/data_file.hpp"
#include "tests/support/headless.hpp"

namespace {

TEST(log_safe, outside_bytes_are_escaped) {
    // Valid UTF-8 passes unchanged, while control bytes and broken sequences become \xNN byte by
    // byte. In "\xC3\x28", C3 lacks its continuation byte, so it alone is escaped and 28 stays as
    // "(".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain text, \"quoted\" and 'apostrophes'", "plain text, \"quoted\" and 'apostrophes'"},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        {"one\ntwo\r\tthree", "one\\x0Atwo\\x0D\\x09three"},
        {std::string_view("nul\0here", 8), "nul\\x00here"},
        {"del\x7F", "del\\x7F"},
        {"\xC3\x28 broken", "\\xC3( broken"},
        {"\xE2\x82 cut", "\\xE2\\x82 cut"},
        {"\xC2\x9B" "csi", "\\xC2\\x9Bcsi"},  // U+009B, a terminal control code
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
        {"already \\x1B escaped", "already \\x1B escaped"},
    };
    for (auto [raw, safe] : cases) {
        EXPECT_EQ(engine::log_safe(raw), safe) << raw;
        // Escaping twice must equal escaping once, which holds because a backslash is itself left
        // alone.
        EXPECT_EQ(engine::log_safe(engine::log_safe(raw)), safe) << raw;
    }
}

TEST(data_file, tells_a_folder_from_a_file) {
    velmora_test::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    { std::ofstream(dir.path() / "file", std::ios::binary) << "content"; }
    { std::ofstream(dir.path() / "empty", std::ios::binary); }
    auto file = engine::read_data_file(dir.path() / "file");
    EXPECT_EQ(file.content, "content");
    // An empty file still yields content, an empty string, unlike a refusal, where content is
    // unset.
    EXPECT_EQ(engine::read_data_file(dir.path() / "empty").content, "");
    const std::pair<const char*, const char*> refused[] = {{"folder", "is a folder, not a file"},
                                                           {"none", "does not exist"}};
    for (auto [name, problem] : refused) {
        auto r = engine::read_data_file(dir.path() / name);
        EXPECT_FALSE(r.content) << name;
        EXPECT_EQ(r.problem, problem) << name;
        // A folder is refused too, but only the absent path sets missing.
        EXPECT_EQ(r.missing, std::string_view(name) == "none");
    }
}

}  // namespace
