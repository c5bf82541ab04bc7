#include "engine/core/file_store.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/core/log.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/killed_write.hpp"

namespace {

namespace fs = std::filesystem;

class file_store : public velmora_test::headless {};

void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Everything below a folder, links not followed: relative path -> "file:<content>", "folder" or
// "link:<target>".
std::map<std::string, std::string> snapshot(const fs::path& top) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(top)) {
        std::string rel = fs::relative(e.path(), top).string();
        if (e.is_symlink()) {
            out[rel] = "link:" + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            out[rel] = "folder";
        } else {
            out[rel] = "file:" + content(e.path());
        }
    }
    return out;
}

bool is_temporary(const fs::path& p) { return p.filename().string().starts_with(".velmora-temp."); }

int temporaries_below(const fs::path& top) {
    int count = 0;
    for (auto& e : fs::recursive_directory_iterator(top)) count += is_temporary(e.path());
    return count;
}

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

namespace {

// A second thread swaps a folder of the data folder with a link to a folder outside, over and
// over, while the store reads, writes and removes below it. The outside folder holds the same
// names, so anything the store did by following the link would show there.
TEST_F(file_store, a_folder_swapped_for_a_link_leads_nowhere_outside) {
    constexpr int operations = 100;   // rounds of the store's operations per way of walking
    constexpr int max_swaps = 200000;  // the swapping thread stops at this many, or when the store is done
    velmora_test::temp_dir outside;
    put(outside.path() / "f", "outside");
    put(outside.path() / "g" / "h", "outside");
    put(outside.path() / "keep" / "x", "outside");
    const auto before = snapshot(outside.path());
    auto& files = engine::files();
    for (bool kernel_resolve : {true, false}) {
        files.set_kernel_resolve(kernel_resolve);
        fs::remove_all(data_dir() / "sub");
        fs::remove_all(data_dir() / "link");
        put(data_dir() / "sub" / "f", "inside");
        fs::create_symlink(outside.path(), data_dir() / "link");
        const std::string sub = (data_dir() / "sub").string();
        const std::string link = (data_dir() / "link").string();
        std::atomic<bool> done{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            for (int i = 0; i < max_swaps && !done.load(std::memory_order_relaxed); ++i) {
                if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
            }
        });
        int outside_reads = 0;
        for (int i = 0; i < operations; ++i) {
            for (const char* path : {"/sub/f", "/sub/keep/x", "/sub/g/h"}) {
                auto text = files.read(path);
                outside_reads += text == "outside";
            }
            files.exists("/sub/keep/x");
            files.write("/sub/f", "inside");
            files.write("/sub/g/h", "inside");
            files.remove("/sub/g");
            files.remove("/sub/keep/x");
            files.remove("/sub/keep");
        }
        done = true;
        swapper.join();
        EXPECT_GT(swaps.load(), 0) << kernel_resolve;
        EXPECT_EQ(outside_reads, 0) << kernel_resolve;
        EXPECT_EQ(snapshot(outside.path()), before) << kernel_resolve;
        EXPECT_EQ(temporaries_below(data_dir()), 0) << kernel_resolve;
    }
}

// Links in the data folder are never followed, wherever they point; a removal takes away the
// link itself and never the data folder, however it is named.
TEST_F(file_store, links_are_never_followed) {
    velmora_test::temp_dir outside;
    put(outside.path() / "secret", "outside");
    put(outside.path() / "data" / "f", "outside");
    auto& files = engine::files();
    const std::string data_name = data_dir().filename().string();
    const fs::path d = data_dir();
    struct row {
        std::string path;
        bool removed;  // what remove answers
    };
    const row rows[] = {
        {"/up/" + data_name, false},          // the data folder through a link to the one above
        {"/up/" + data_name + "/home", false},
        {"/self/home", false},                // through a link to the data folder itself
        {"/out/secret", false},               // through a link to the outside
        {"/home/alias/settings.sv", false},   // through a link that stays inside
        {"/self", true},                      // the link itself
        {"/up", true},
        {"/out", true},
        {"/home/to_secret", true},
        {"/links", true},                     // a folder holding links: the links go, not their targets
    };
    for (bool kernel_resolve : {true, false}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(kernel_resolve ? "kernel walk" : "own walk");
            files.set_kernel_resolve(kernel_resolve);
            fs::remove_all(d / "home");
            fs::remove_all(d / "links");
            for (const char* name : {"up", "self", "out"}) fs::remove(d / name);
            put(d / "home" / "settings.sv", "inside");
            fs::create_symlink("..", d / "up");
            fs::create_symlink(".", d / "self");
            fs::create_symlink(outside.path(), d / "out");
            fs::create_symlink(".", d / "home" / "alias");
            fs::create_symlink(outside.path() / "secret", d / "home" / "to_secret");
            fs::create_directories(d / "links");
            fs::create_symlink(outside.path(), d / "links" / "out");
            fs::create_symlink("../..", d / "links" / "up");
            fs::create_symlink(d, d / "links" / "data");
            const auto outside_before = snapshot(outside.path());

            EXPECT_EQ(files.remove(r.path), r.removed) << r.path;
            EXPECT_EQ(content(d / "home" / "settings.sv"), "inside") << r.path;
            EXPECT_EQ(snapshot(outside.path()), outside_before) << r.path;
            if (r.removed) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(d / fs::path(r.path.substr(1))))) << r.path;
            } else {
                EXPECT_FALSE(files.resolve(r.path).has_value()) << r.path;
                EXPECT_FALSE(files.exists(r.path)) << r.path;
                EXPECT_FALSE(files.read(r.path).has_value()) << r.path;
                EXPECT_FALSE(files.write(r.path + "/new", "x")) << r.path;
                EXPECT_EQ(snapshot(outside.path()), outside_before) << r.path;
            }
        }
    }
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
}

TEST_F(file_store, a_link_as_the_last_name_is_not_read_and_is_replaced_by_a_write) {
    velmora_test::temp_dir outside;
    put(outside.path() / "secret", "outside");
    auto& files = engine::files();
    fs::create_directories(data_dir() / "home");
    fs::create_symlink(outside.path() / "secret", data_dir() / "home" / "settings.sv");
    EXPECT_FALSE(files.exists("/home/settings.sv"));
    EXPECT_FALSE(files.read("/home/settings.sv").has_value());
    EXPECT_FALSE(files.resolve("/home/settings.sv").has_value());
    ASSERT_TRUE(files.write("/home/settings.sv", "inside"));
    EXPECT_FALSE(fs::is_symlink(data_dir() / "home" / "settings.sv"));
    EXPECT_EQ(files.read("/home/settings.sv"), "inside");
    EXPECT_EQ(content(outside.path() / "secret"), "outside");
}

TEST_F(file_store, a_pipe_in_place_of_a_file_reads_as_nothing) {
    fs::create_directories(data_dir() / "home");
    ASSERT_EQ(::mkfifo((data_dir() / "home" / "inbox.db").c_str(), 0600), 0);
    EXPECT_FALSE(engine::files().read("/home/inbox.db").has_value());
}

// The temporary name does not grow with the target's, so every name the system allows can be
// written.
TEST_F(file_store, names_up_to_the_system_limit_can_be_written) {
    auto& files = engine::files();
    const long name_max = ::pathconf(data_dir().c_str(), _PC_NAME_MAX);
    ASSERT_GE(name_max, 255);
    for (std::size_t length : {245u, 250u, 254u, 255u}) {
        const std::string path = "/home/" + std::string(length, 'n');
        ASSERT_TRUE(files.write(path, "long")) << length;
        EXPECT_EQ(files.read(path), "long") << length;
        ASSERT_TRUE(files.write(path, "longer")) << length;
        EXPECT_EQ(files.read(path), "longer") << length;
        EXPECT_TRUE(files.remove(path)) << length;
        EXPECT_FALSE(files.exists(path)) << length;
    }
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
    // Past the limit the write fails, says so, and leaves nothing behind.
    EXPECT_FALSE(files.write("/home/" + std::string(static_cast<std::size_t>(name_max) + 1, 'n'), "x"));
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
    EXPECT_EQ(temporaries_below(data_dir()), 0);
}

// Temporary files of interrupted writes are removed when the data folder is set, anywhere in
// it; nothing else is, and nothing through a link.
TEST_F(file_store, temporaries_of_interrupted_writes_are_removed_at_start) {
    velmora_test::temp_dir outside;
    const fs::path d = data_dir();
    const std::string stale[] = {
        "home/.velmora-temp.0123456789abcdef",
        "home/messaging/deep/.velmora-temp.fedcba9876543210",
        ".velmora-temp.00000000000000ff",
    };
    const std::string kept[] = {
        "home/settings.sv",
        "home/settings.sv.tmp-Ab12Cd",              // not the store's pattern
        "home/.velmora-temp.0123",                  // too short
        "home/.velmora-temp.0123456789ABCDEF",      // not its digits
        "home/.velmora-temp.0123456789abcdef0",     // too long
        "home/velmora-temp.0123456789abcdef",
    };
    for (const auto& p : stale) put(d / p, std::string(1024, 't'));
    for (const auto& p : kept) put(d / p, "kept");
    fs::create_directories(d / "home" / ".velmora-temp.aaaaaaaaaaaaaaaa");  // a folder is no temporary
    put(outside.path() / ".velmora-temp.bbbbbbbbbbbbbbbb", "outside");
    fs::create_symlink(outside.path(), d / "out");
    fs::create_symlink(outside.path() / ".velmora-temp.bbbbbbbbbbbbbbbb", d / "home" / ".velmora-temp.cccccccccccccccc");

    engine::files().set_root(d);
    for (const auto& p : stale) EXPECT_FALSE(fs::exists(d / p)) << p;
    for (const auto& p : kept) EXPECT_EQ(content(d / p), "kept") << p;
    EXPECT_TRUE(fs::is_directory(d / "home" / ".velmora-temp.aaaaaaaaaaaaaaaa"));
    EXPECT_TRUE(fs::is_symlink(d / "home" / ".velmora-temp.cccccccccccccccc"));
    EXPECT_EQ(content(outside.path() / ".velmora-temp.bbbbbbbbbbbbbbbb"), "outside");
    auto infos = log_texts(engine::log_level::info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(infos[0].find("removed 3 temporary files"), std::string::npos) << infos[0];
}

// A game file can never carry a temporary's name, so the clean-up at start cannot take one.
TEST_F(file_store, names_kept_for_temporaries_are_refused) {
    auto& files = engine::files();
    for (std::string_view path : {"/home/.velmora-temp.0123456789abcdef", "/.velmora-temp.x/settings.sv",
                                  "/home/.velmora-temp."}) {
        EXPECT_FALSE(files.write(path, "x")) << path;
        EXPECT_FALSE(files.read(path).has_value()) << path;
        EXPECT_FALSE(files.remove(path)) << path;
    }
    EXPECT_FALSE(fs::exists(data_dir() / "home"));
    EXPECT_TRUE(files.write("/home/velmora-temp.0123456789abcdef", "x"));
}

}  // namespace

namespace {

// One kind of thing found where a file should be, made by the test.
struct found_case {
    const char* name;
    engine::file_kind kind;
    void (*make)(const fs::path&);
    bool (*intact)(const fs::path&);  // the same thing, wherever it is now
};
void PrintTo(const found_case& c, std::ostream* os) { *os << c.name; }

void make_socket(const fs::path& p) {
    fs::create_directories(p.parent_path());
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof a.sun_path);
    std::strcpy(a.sun_path, p.c_str());
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(s);
}

const found_case found_cases[] = {
    {"file", engine::file_kind::file, [](const fs::path& p) { put(p, "damaged"); },
     [](const fs::path& p) { return fs::is_regular_file(fs::symlink_status(p)) && content(p) == "damaged"; }},
    {"folder", engine::file_kind::folder, [](const fs::path& p) { put(p / "deep" / "inner", "kept"); },
     [](const fs::path& p) { return content(p / "deep" / "inner") == "kept"; }},
    {"link", engine::file_kind::link,
     [](const fs::path& p) {
         fs::create_directories(p.parent_path());
         fs::create_symlink("/nowhere/at/all", p);
     },
     [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/nowhere/at/all"; }},
    {"fifo", engine::file_kind::fifo,
     [](const fs::path& p) {
         fs::create_directories(p.parent_path());
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
     },
     [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
    {"socket", engine::file_kind::other, make_socket,
     [](const fs::path& p) { return fs::is_socket(fs::symlink_status(p)); }},
};

class found_in_place : public file_store, public ::testing::WithParamInterface<found_case> {};

// Whatever is in a file's place is renamed aside, as it is: never read, copied or removed.
TEST_P(found_in_place, is_told_apart_and_moved_aside_as_it_is) {
    const auto& c = GetParam();
    auto& files = engine::files();
    const fs::path at = data_dir() / "home" / "settings.sv";
    c.make(at);
    struct stat before {};
    ASSERT_EQ(::lstat(at.c_str(), &before), 0);
    EXPECT_EQ(files.kind("/home/settings.sv"), c.kind);
    auto r = files.read_within("/home/settings.sv", 1024);
    EXPECT_EQ(r.found, c.kind);
    EXPECT_EQ(r.text.has_value(), c.kind == engine::file_kind::file);

    auto aside = files.move_aside("/home/settings.sv");
    ASSERT_EQ(aside.moved_to, "/home/settings.sv.bad") << std::strerror(aside.error);
    EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
    const fs::path copy = data_dir() / "home" / "settings.sv.bad";
    EXPECT_TRUE(c.intact(copy));
    struct stat after {};
    ASSERT_EQ(::lstat(copy.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "renamed, not copied";
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << "the caller says what it does";
}

INSTANTIATE_TEST_SUITE_P(kinds, found_in_place, ::testing::ValuesIn(found_cases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> aside_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each damaged copy keeps its own name; past the bound the oldest goes and the others move
// down, so the newest always has the highest name.
TEST_F(file_store, each_copy_set_aside_keeps_its_own_name_and_the_oldest_goes_first) {
    auto& files = engine::files();
    const fs::path home = data_dir() / "home";
    for (int i = 1; i <= engine::kept_aside + 2; ++i) {
        put(home / "world.dump", "damaged " + std::to_string(i));
        auto aside = files.move_aside("/home/world.dump");
        ASSERT_TRUE(aside.moved_to) << i;
        const int slot = std::min(i, engine::kept_aside) - 1;
        EXPECT_EQ(*aside.moved_to, slot == 0 ? "/home/world.dump.bad" : "/home/world.dump.bad." + std::to_string(slot));
    }
    EXPECT_EQ(aside_names(home), (std::vector<std::string>{"world.dump.bad", "world.dump.bad.1", "world.dump.bad.2",
                                                            "world.dump.bad.3", "world.dump.bad.4"}));
    EXPECT_EQ(content(home / "world.dump.bad"), "damaged 3");
    EXPECT_EQ(content(home / "world.dump.bad.4"), "damaged 7");

    // A copy taken away leaves a gap that no newer one fills: the order stays.
    fs::remove(home / "world.dump.bad.1");
    put(home / "world.dump", "damaged 8");
    EXPECT_EQ(files.move_aside("/home/world.dump").moved_to, "/home/world.dump.bad.4");
    EXPECT_EQ(content(home / "world.dump.bad"), "damaged 3");
    EXPECT_EQ(content(home / "world.dump.bad.1"), "damaged 5");
    EXPECT_EQ(content(home / "world.dump.bad.3"), "damaged 7");
    EXPECT_EQ(content(home / "world.dump.bad.4"), "damaged 8");
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

// What cannot be renamed stays where it is, and the answer says why.
TEST_F(file_store, what_cannot_be_moved_aside_stays_in_place) {
    auto& files = engine::files();
    const long name_max = ::pathconf(data_dir().c_str(), _PC_NAME_MAX);
    const std::string name(static_cast<std::size_t>(name_max) - 2, 'n');  // no room for ".bad"
    put(data_dir() / "home" / name, "damaged");
    auto aside = files.move_aside("/home/" + name);
    EXPECT_FALSE(aside.moved_to);
    EXPECT_EQ(aside.error, ENAMETOOLONG);
    EXPECT_EQ(content(data_dir() / "home" / name), "damaged");

    auto missing = files.move_aside("/home/never-there");
    EXPECT_FALSE(missing.moved_to);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(files.move_aside("/").moved_to) << "never the data folder itself";
    EXPECT_TRUE(fs::exists(data_dir() / "home"));
}

// The bound is kept whatever the file claims: a huge sparse file is not read, and no memory is
// taken for its size.
TEST_F(file_store, a_file_over_the_bound_is_not_read) {
    auto& files = engine::files();
    put(data_dir() / "home" / "settings.sv", "");
    ASSERT_EQ(::truncate((data_dir() / "home" / "settings.sv").c_str(), off_t(1) << 40), 0);  // 1 TiB, sparse
    auto r = files.read_within("/home/settings.sv", 4 << 20);
    EXPECT_TRUE(r.too_large);
    EXPECT_EQ(r.found, engine::file_kind::file);
    EXPECT_FALSE(r.text);
    EXPECT_FALSE(files.read("/home/settings.sv").has_value());
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("larger than"), std::string::npos) << errors[0];

    put(data_dir() / "home" / "exact", std::string(1000, 'x'));
    EXPECT_EQ(files.read_within("/home/exact", 1000).text, std::string(1000, 'x'));
    EXPECT_TRUE(files.read_within("/home/exact", 999).too_large);
}

// A folder moves with everything in it, its missing folders on the way made; what is at the new
// place is never replaced; a move through a link is refused.
TEST_F(file_store, a_folder_is_renamed_inside_the_data_folder_and_replaces_nothing) {
    auto& files = engine::files();
    put(data_dir() / "home" / "cache" / "tiles" / "1" / "2.png", "tile");
    ASSERT_TRUE(files.rename("/home/cache/tiles", "/public/cache/tiles"));
    EXPECT_EQ(content(data_dir() / "public" / "cache" / "tiles" / "1" / "2.png"), "tile");
    EXPECT_FALSE(fs::exists(data_dir() / "home" / "cache" / "tiles"));
    EXPECT_EQ(files.moves(), (std::vector<std::string>{"/home/cache/tiles -> /public/cache/tiles"}));

    put(data_dir() / "home" / "cache" / "tiles" / "old", "old");
    EXPECT_FALSE(files.rename("/home/cache/tiles", "/public/cache/tiles"));
    EXPECT_EQ(content(data_dir() / "home" / "cache" / "tiles" / "old"), "old");
    EXPECT_EQ(content(data_dir() / "public" / "cache" / "tiles" / "1" / "2.png"), "tile");

    velmora_test::temp_dir outside;
    fs::create_symlink(outside.path(), data_dir() / "out");
    put(outside.path() / "x", "outside");
    EXPECT_FALSE(files.rename("/home/cache/tiles", "/out/tiles"));
    EXPECT_FALSE(files.rename("/out/x", "/home/x"));
    EXPECT_EQ(aside_names(outside.path()), std::vector<std::string>{"x"});
    EXPECT_EQ(content(data_dir() / "home" / "cache" / "tiles" / "old"), "old");
    EXPECT_FALSE(files.rename("/missing", "/elsewhere"));
    EXPECT_FALSE(files.rename("/", "/elsewhere"));
}

// The points of a write come in order, each once; `move_aside` tells each rename.
TEST_F(file_store, the_write_hook_sees_every_point_of_a_write) {
    auto& files = engine::files();
    std::vector<std::string> seen;
    files.set_write_hook([&](engine::write_point point, std::string_view path) {
        seen.push_back(std::to_string(int(point)) + " " + std::string(path));
    });
    ASSERT_TRUE(files.write("/home/a", "text"));
    ASSERT_TRUE(files.move_aside("/home/a").moved_to);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 /home/a", "1 /home/a", "2 /home/a", "3 /home/a", "4 /home/a",
                                              "5 /home/a"}));
}

// A process killed at any point of a write leaves the old file whole, or the new one; the next
// start removes what the write left behind.
TEST_F(file_store, a_kill_inside_a_write_leaves_the_old_file_or_the_new_one) {
    auto& files = engine::files();
    const std::string old_text(100000, 'o');
    const std::string new_text(150000, 'n');
    for (auto point : velmora_test::every_write_point) {
        SCOPED_TRACE(velmora_test::write_point_name(point));
        ASSERT_TRUE(files.write("/home/settings.sv", old_text));
        EXPECT_TRUE(velmora_test::killed_inside_write("/home/settings.sv", point,
                                                      [&] { files.write("/home/settings.sv", new_text); }));
        files.set_root(data_dir());  // the next start
        EXPECT_EQ(files.read("/home/settings.sv"), velmora_test::write_done_at(point) ? new_text : old_text);
        EXPECT_EQ(temporaries_below(data_dir()), 0);
    }
}

}  // namespace
