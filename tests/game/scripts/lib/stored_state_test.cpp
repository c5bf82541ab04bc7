// A module's stored state file: nothing or only blanks is an empty state with no error; a dump
// its owner takes is handed over; anything else is set aside with one error line, kept as it
// was, and the state starts empty; what cannot even be moved aside is never written over.

#include "game/scripts/lib/stored_state.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace fs = std::filesystem;
using velmora2::stored_state_outcome;

// The loader puts this text at the end of its error line, after the place the file was moved to.
constexpr std::string_view then = "starting empty";

// Reads in binary so that rows with carriage returns compare byte for byte. A file that is missing
// or empty gives an empty string.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes a table whose `count` is a whole number; refuses anything else.
bool take_count(const util::value& v, std::string& why, std::optional<std::int64_t>& kept) {
    // The table test comes first, so get is called only on a table. A count of "3" is a string and
    // is refused, and the reason set here comes back in brackets in the error line.
    if (!v.is_table() || !v.get("count").is_integer()) {
        why = "no whole-number count";
        return false;
    }
    kept = v.get("count").as_integer();
    return true;
}

class stored_state_test : public velmora_test::headless {
protected:
    // The leading slash is cut off because joining a path with an absolute one would drop the data
    // folder: "/home/state" becomes "home/state" below it. The path given must therefore start
    // with a slash.
    fs::path on_disk(std::string_view game_path) const { return data_dir() / fs::path(std::string(game_path.substr(1))); }
};

TEST_F(stored_state_test, each_kind_of_file_gives_its_outcome_and_nothing_stored_is_lost) {
    enum class place { nothing, file, folder };
    struct row {
        const char* name;
        place what;
        std::string text;
        stored_state_outcome outcome;
        std::optional<std::int64_t> kept;  // what the reader kept
        const char* error;                 // a part of the one error line, or none
    };
    // The oversized row holds a dump that would be taken by its content: 20 characters plus 64
    // blanks make 84, over the limit of 64, so size alone sets it aside. The row with a function
    // call shows that a file is read as data and its code is not executed.
    const row rows[] = {
        {"missing file", place::nothing, "", stored_state_outcome::empty, std::nullopt, nullptr},
        {"empty file", place::file, "", stored_state_outcome::empty, std::nullopt, nullptr},
        {"blanks only", place::file, " \n\t\r\n  ", stored_state_outcome::empty, std::nullopt, nullptr},
        {"valid", place::file, "return { count = 3 }", stored_state_outcome::taken, 3, nullptr},
        {"valid after blanks", place::file, "\n\n return { count = 0 }\n", stored_state_outcome::taken, 0, nullptr},
        {"torn", place::file, "return { count = ", stored_state_outcome::set_aside, std::nullopt, "cannot be read ("},
        {"code, never run", place::file, "os.remove(\"/home\")", stored_state_outcome::set_aside, std::nullopt,
         "cannot be read ("},
        {"refused by its owner", place::file, "return { count = \"3\" }", stored_state_outcome::set_aside, std::nullopt,
         "cannot be read (no whole-number count)"},
        {"too large", place::file, "return { count = 1 }" + std::string(64, ' '), stored_state_outcome::set_aside,
         std::nullopt, "is larger than 64 bytes"},
        {"a folder in its place", place::folder, "", stored_state_outcome::set_aside, std::nullopt,
         "is a folder, not a file"},
    };
    // The path, the size limit in bytes and the name that opens the error line.
    constexpr engine::stored_file file{"/home/state/counter", 64, "counter"};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Removes the whole folder, so neither the file nor the ".bad" copy of the row before can
        // affect this one.
        fs::remove_all(on_disk("/home/state"));
        fs::create_directories(on_disk("/home/state"));
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the loader looks.
        if (r.what == place::file) std::ofstream(on_disk(file.path), std::ios::binary) << r.text;
        // The inner folder makes the place non-empty and later shows that the contents moved along
        // with it.
        if (r.what == place::folder) fs::create_directories(on_disk(file.path) / "inner");
        // Errors are counted per row, so entries left by the previous row have to go first.
        engine::logs().clear_entries();

        std::optional<std::int64_t> kept;
        int reads = 0;
        const auto loaded = velmora2::load_stored_state(file, then, [&](const util::value& v, std::string& why) {
            // Counts how often the loader hands a value to the owner; for an empty state it must
            // stay at 0.
            ++reads;
            return take_count(v, why, kept);
        });

        EXPECT_EQ(loaded.outcome, r.outcome);
        EXPECT_TRUE(loaded.writable) << "nothing that could not be taken is left in the way";
        EXPECT_EQ(kept, r.kept);
        const auto errors = log_texts(engine::log_level::error);
        if (!r.error) {
            EXPECT_TRUE(errors.empty());
            // Looks at the entry itself without following links, so even a dangling link under the
            // copy's name would be noticed.
            EXPECT_FALSE(fs::exists(fs::symlink_status(on_disk("/home/state/counter.bad"))));
            if (r.what == place::file) {
                EXPECT_EQ(read_bytes(on_disk(file.path)), r.text) << "left as it was";
            }
            if (r.outcome == stored_state_outcome::empty) {
                EXPECT_EQ(reads, 0) << "blanks are never parsed";
            }
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("counter: /home/state/counter "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(r.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("moved aside to /home/state/counter.bad, starting empty"), std::string::npos)
            << errors[0];
        EXPECT_FALSE(fs::exists(fs::symlink_status(on_disk(file.path))));
        if (r.what == place::file) {
            EXPECT_EQ(read_bytes(on_disk("/home/state/counter.bad")), r.text) << "kept as it was";
        } else {
            EXPECT_TRUE(fs::is_directory(on_disk("/home/state/counter.bad/inner")));
        }
    }
}

TEST_F(stored_state_test, what_cannot_be_moved_aside_stays_and_may_not_be_written_over) {
    // A name so long that the copy's name (".bad" added) cannot be made.
    const long name_max = ::pathconf(data_dir().c_str(), _PC_NAME_MAX);
    // Two characters below the longest name still fits, but the four of ".bad" take it two over:
    // with a limit of 255 the name has 253 and the copy would need 257.
    const std::string path = "/home/" + std::string(static_cast<std::size_t>(name_max) - 2, 'n');
    const engine::stored_file file{path, 64, "counter"};
    const char* rows[] = {"torn", "refused", "folder"};
    for (const char* name : rows) {
        SCOPED_TRACE(name);
        // The loader leaves the entry where it was in this test, so each round has to remove what
        // the one before left.
        fs::remove_all(on_disk(path));
        fs::create_directories(on_disk("/home"));
        // The torn text fails in parsing and the other one in the owner's check, so both ways to a
        // refusal meet the failing move. The folder round does not write the text.
        const std::string text = std::string(name) == "torn" ? "return { count = " : "return { count = \"x\" }";
        if (std::string(name) == "folder") fs::create_directories(on_disk(path));
        else std::ofstream(on_disk(path), std::ios::binary) << text;
        engine::logs().clear_entries();

        std::optional<std::int64_t> kept;
        const auto loaded = velmora2::load_stored_state(
            file, then, [&](const util::value& v, std::string& why) { return take_count(v, why, kept); });

        // The outcome is the same as after a successful move; only the writable flag tells a
        // caller that the old data is still there and must not be overwritten.
        EXPECT_EQ(loaded.outcome, stored_state_outcome::set_aside);
        EXPECT_FALSE(loaded.writable);
        EXPECT_FALSE(kept);
        const auto errors = log_texts(engine::log_level::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("it cannot be moved aside"), std::string::npos) << errors[0];
        if (std::string(name) == "folder") {
            EXPECT_TRUE(fs::is_directory(on_disk(path)));
        } else {
            EXPECT_EQ(read_bytes(on_disk(path)), text) << "left in place as it was";
        }
    }
    // The last round ends with its folder still in place, so it is removed here.
    fs::remove_all(on_disk(path));
}

}  // namespace
