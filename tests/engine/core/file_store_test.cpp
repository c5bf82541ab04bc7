#include "engine/core/file_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace fs = std::filesystem;

class file_store : public velmora_test::headless {};

TEST_F(file_store, write_read_exists_remove) {
    auto& files = engine::files();
    EXPECT_FALSE(files.exists("/home/settings.sv"));
    EXPECT_FALSE(files.read("/home/settings.sv").has_value());
    ASSERT_TRUE(files.write("/home/settings.sv", "return {}\n"));
    EXPECT_TRUE(fs::exists(data_dir() / "home" / "settings.sv"));
    EXPECT_EQ(files.read("/home/settings.sv"), "return {}\n");
    ASSERT_TRUE(files.write("/home/messaging/a/b.db", "x"));
    EXPECT_TRUE(files.remove("/home/messaging"));
    EXPECT_FALSE(files.exists("/home/messaging/a/b.db"));
    EXPECT_TRUE(files.remove("/home/never-there"));
    EXPECT_EQ(files.writes(), (std::vector<std::string>{"/home/settings.sv", "/home/messaging/a/b.db"}));
}

TEST_F(file_store, paths_are_normalised) {
    auto& files = engine::files();
    ASSERT_TRUE(files.write("/public//ui/./state.sv", "1"));
    EXPECT_EQ(files.read("/public/ui/state.sv"), "1");
    EXPECT_EQ(files.read("public/x/../ui/state.sv"), "1");
    EXPECT_EQ(engine::normalise_game_path("/a/./b//c/../d"), "/a/b/d");
}

TEST_F(file_store, paths_leaving_the_data_folder_are_refused) {
    auto& files = engine::files();
    fs::path outside = data_dir().parent_path() / (data_dir().filename().string() + "-outside");
    const std::string with_nul("/home/a\0b", 9);
    for (std::string_view path : {std::string_view("/../escape"), std::string_view("/home/../../escape"),
                                  std::string_view(".."), std::string_view(with_nul)}) {
        EXPECT_FALSE(files.write(path, "x")) << path;
        EXPECT_FALSE(files.read(path).has_value()) << path;
    }
    EXPECT_FALSE(files.remove("/"));  // never the data folder itself
    EXPECT_FALSE(files.remove("/home/.."));
    EXPECT_TRUE(std::filesystem::exists(data_dir()));
    // A link inside the folder must not lead out of it.
    fs::create_directories(outside);
    fs::create_symlink(outside, data_dir() / "link");
    EXPECT_FALSE(files.write("/link/file", "x"));
    EXPECT_FALSE(fs::exists(outside / "file"));
    fs::remove_all(outside);
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
}

TEST_F(file_store, a_failed_write_leaves_the_old_file) {
    auto& files = engine::files();
    ASSERT_TRUE(files.write("/home/inbox.db", "old"));
    // A folder where the temporary file would go makes the write fail part way.
    fs::permissions(data_dir() / "home", fs::perms::owner_read | fs::perms::owner_exec);
    bool as_root = ::geteuid() == 0;
    bool ok = files.write("/home/inbox.db", "new");
    fs::permissions(data_dir() / "home", fs::perms::owner_all);
    if (!as_root) {
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(files.read("/home/inbox.db"), ok ? "new" : "old");
    // No temporary files are left behind either way.
    int count = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(data_dir() / "home")) ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(file_store, writing_over_a_folder_fails_and_keeps_it) {
    auto& files = engine::files();
    ASSERT_TRUE(files.write("/home/dir/inner", "keep"));
    EXPECT_FALSE(files.write("/home/dir", "x"));
    EXPECT_EQ(files.read("/home/dir/inner"), "keep");
}

}  // namespace

namespace {

// A first start: the data folder does not exist yet, and the first write makes it.
TEST_F(file_store, the_first_write_creates_a_missing_data_folder) {
    auto& files = engine::files();
    for (std::string root : {(data_dir() / "fresh" / "var").string(), (data_dir() / "slash").string() + "/"}) {
        files.set_root(root);
        EXPECT_FALSE(files.exists("/home/settings.sv")) << root;
        ASSERT_TRUE(files.write("/home/settings.sv", "x")) << root;
        EXPECT_EQ(files.read("/home/settings.sv"), "x") << root;
        EXPECT_FALSE(files.write("/../escape", "x")) << root;
    }
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 2u);  // only the two escapes
    EXPECT_NE(errors[0].find("path refused"), std::string::npos);
}

}  // namespace
