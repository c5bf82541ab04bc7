/*
 * Checks how a stored file is taken back at start: text within its size bound is returned, a
 * missing file gives nothing and logs nothing, and whatever cannot be used is moved to a ".bad"
 * name with one error line. The tests put something on disk directly, call the reader or the move
 * aside, and then look at the folder and at the logged errors. The last test stops a move aside at
 * each of its renames in turn and compares the copies that are left.
 */
#include "engine/core/stored_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/killed_write.hpp"

namespace {

namespace fs = std::filesystem;

// The bound of 64 bytes is small enough for a text of 65 to break it. The last field is the word
// that opens each log line about this file.
constexpr engine::stored_file tracker_file{"/home/tracker.sv", 64, "tracker"};
// Closes the log line, after the name the file was moved to.
constexpr std::string_view then = "starting fresh";

class stored_file_test : public velmora_test::headless {
protected:
    // A store path such as "/home/tracker.sv" lies at home/tracker.sv under the data folder. The
    // name must be relative, because joining an absolute path would replace the folder.
    fs::path at(std::string_view name = "tracker.sv") const { return data_dir() / "home" / fs::path(name); }
    // Reads the raw bytes without going through the store. A file that cannot be opened gives an
    // empty text, so a missing copy shows up as a failed comparison.
    static std::string content(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Writes around the store and replaces what was there. The temporary stream closes at the end
    // of the statement, so the bytes are in the file before the next read.
    void put(std::string_view text) const {
        fs::create_directories(at().parent_path());
        std::ofstream(at(), std::ios::binary) << text;
    }
};

TEST_F(stored_file_test, a_file_within_its_bound_is_read_and_no_file_is_a_quiet_first_start) {
    // Nothing is at the path yet; the check of the log at the end covers this read as well as the
    // one after it.
    EXPECT_FALSE(engine::read_stored_file(tracker_file, then));
    put("return {}");
    EXPECT_EQ(engine::read_stored_file(tracker_file, then), "return {}");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

// Each case: what is in the file's place, and the words the one log line has for it.
struct kept_case {
    const char* name;
    // A plain function pointer, so the lambdas that fill it cannot capture anything.
    void (*make)(const fs::path&);
    // The words between the path and "; moved aside to" in the log line.
    const char* said;
};
// googletest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const kept_case& c, std::ostream* os) { *os << c.name; }

class set_aside : public stored_file_test, public ::testing::WithParamInterface<kept_case> {};

TEST_P(set_aside, what_cannot_be_taken_is_moved_aside_with_one_line) {
    const auto& c = GetParam();
    fs::create_directories(at().parent_path());
    c.make(at());
    EXPECT_FALSE(engine::read_stored_file(tracker_file, then));
    // symlink_status looks at the entry itself. In the link case a plain exists() would follow the
    // link and answer for its target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(at())));
    EXPECT_TRUE(fs::exists(fs::symlink_status(at("tracker.sv.bad"))));
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "tracker: /home/tracker.sv " + std::string(c.said) +
                             "; moved aside to /home/tracker.sv.bad, starting fresh");
}

// 65 bytes is one more than the bound. The folder has something inside, so it has to be moved
// whole. The FIFO has no writer, so a plain blocking open for reading would hang the test instead
// of failing it.
INSTANTIATE_TEST_SUITE_P(
    kinds, set_aside,
    ::testing::Values(
        kept_case{"too_large", [](const fs::path& p) { std::ofstream(p) << std::string(65, 'x'); },
                  "is larger than 64 bytes"},
        kept_case{"folder", [](const fs::path& p) { fs::create_directories(p / "inner"); },
                  "is a folder, not a file"},
        kept_case{"link", [](const fs::path& p) { fs::create_symlink("/etc/passwd", p); }, "is a link, not a file"},
        kept_case{"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                  "is a FIFO, not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader accepts both texts; it is the caller who refuses them and gives the reason, which the
// log line shows in brackets. The first copy keeps ".bad" and the second gets ".bad.1".
TEST_F(stored_file_test, a_refused_text_is_moved_aside_and_a_second_one_does_not_overwrite_the_first) {
    put("first");
    ASSERT_EQ(engine::read_stored_file(tracker_file, then), "first");
    engine::set_aside_stored_file(tracker_file, "it holds no record", then);
    put("second");
    engine::set_aside_stored_file(tracker_file, "it holds no record", then);
    EXPECT_EQ(content(at("tracker.sv.bad")), "first");
    EXPECT_EQ(content(at("tracker.sv.bad.1")), "second");
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "tracker: /home/tracker.sv cannot be read (it holds no record); moved aside to "
                         "/home/tracker.sv.bad.1, starting fresh");
}

TEST_F(stored_file_test, a_file_that_cannot_be_moved_stays_and_the_line_says_so) {
    const long name_max = ::pathconf(data_dir().c_str(), _PC_NAME_MAX);
    // The name itself fits but has no room for ".bad": with a limit of 255 it is 253 long, and the
    // suffix would make it 257.
    const std::string name(static_cast<std::size_t>(name_max) - 2, 'n');
    const std::string path = "/home/" + name;
    const engine::stored_file long_named{path, 64, "tracker"};
    fs::create_directories(at(name));  // a folder in the file's place
    EXPECT_FALSE(engine::read_stored_file(long_named, then));
    EXPECT_TRUE(fs::is_directory(at(name)));
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is a folder, not a file; it cannot be moved aside (File name too long) and is left in place"),
              std::string::npos)
        << errors[0];
}

// The text is within its bound and can be read, but it does not parse, so it is the dump reader
// that refuses it. The move frees the name, and a good file put there next loads normally.
TEST_F(stored_file_test, a_garbled_dump_is_moved_aside) {
    put("return { 1, ");
    EXPECT_FALSE(engine::load_stored_dump(tracker_file, then));
    EXPECT_EQ(content(at("tracker.sv.bad")), "return { 1, ");
    put("return { 1 }");
    EXPECT_EQ(engine::load_stored_dump(tracker_file, then), util::value(util::table{{1, 1}}));
}

// A kill inside any rename of a move aside loses no copy: each is at one of the names, and the
// file set aside is either still in place or the newest copy.
TEST_F(stored_file_test, a_kill_inside_a_move_aside_loses_no_copy) {
    // The index picks the rename at which the move is stopped, counted from 1.
    for (int rename_index = 1; rename_index <= engine::kept_aside + 1; ++rename_index) {
        SCOPED_TRACE(rename_index);
        // A stopped move leaves the names half shifted, so each round starts with an empty folder.
        fs::remove_all(data_dir() / "home");
        // Fills every aside name, so that the move under test has to shift copies and drop one.
        for (int i = 0; i < engine::kept_aside; ++i) {
            put("copy " + std::to_string(i));
            ASSERT_TRUE(engine::files().move_aside(tracker_file.path).moved_to);
        }
        put("newest");
        EXPECT_TRUE(velmora_test::killed_inside_write(
            "", engine::write_point::aside_renamed, [] { engine::files().move_aside(tracker_file.path); }, rename_index));
        // Contents are compared rather than names, because the names depend on where the move
        // stopped. Sorting is needed since a folder is listed in no set order. Copies 0 to 4 and
        // the newest make six, and dropping copy 0 leaves five.
        std::vector<std::string> kept;
        for (auto& e : fs::directory_iterator(data_dir() / "home")) kept.push_back(content(e.path()));
        std::sort(kept.begin(), kept.end());
        // The oldest copy is the one dropped to make room (the first step); nothing else is gone.
        EXPECT_EQ(kept, (std::vector<std::string>{"copy 1", "copy 2", "copy 3", "copy 4", "newest"}));
    }
}

}  // namespace
