// The files that hold what a player has, each with its owner as the app drives it: the
// settings, the credential store, the upgrades tracker, the equipment view state, the
// simulated server's world and the two purchase receipt queues. Whatever is found in a stored
// file's place is kept (moved aside, each damaged copy under its own name), and a kill inside
// any write loses nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/table_dump.hpp"
#include "engine/credentials/credential_store.hpp"
#include "game/scripts/android/play/cache.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/ios/inapp/cache.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/player.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/support/killed_write.hpp"
#include "tests/support/session.hpp"

namespace {

namespace fs = std::filesystem;
namespace evs = velmora2::equipment_view_state;
namespace tracker = velmora2::upgrades_tracker;

// The parameter of the suite: each test runs once for each owner. A new value needs a case in
// owner_name, path, start, change and held, and a place in the list at the end of the file.
enum class owner { settings, credentials, upgrades_tracker, equipment_view_state, world, app_store_cache, play_cache };

// The names also become the last part of the test names, where googletest takes only letters,
// digits and underscores.
const char* owner_name(owner o) {
    switch (o) {
    case owner::settings: return "settings";
    case owner::credentials: return "credentials";
    case owner::upgrades_tracker: return "upgrades_tracker";
    case owner::equipment_view_state: return "equipment_view_state";
    case owner::world: return "world";
    case owner::app_store_cache: return "app_store_cache";
    case owner::play_cache: return "play_cache";
    }
    return "?";
}

// Binary mode gives the bytes exactly as stored. A file that is missing reads as an empty string,
// so a caller that needs the file to exist has to check for that itself.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Googletest finds this by the type of its argument and prints the owner's name instead of its raw
// value.
void PrintTo(owner o, std::ostream* os) { *os << owner_name(o); }

class stored_files : public velmora_test::session, public ::testing::WithParamInterface<owner> {
protected:
    // The login comes last and is needed by all owners' tests alike: the equipment view state and
    // the world read the current player through a pointer they do not check.
    void SetUp() override {
        session::SetUp();
        velmora2::reset_process_records();
        log_in();
    }
    void TearDown() override {
        velmora2::reset_process_records();
        session::TearDown();
    }

    static std::string_view path() {
        switch (GetParam()) {
        case owner::settings: return velmora2::settings_path;
        case owner::credentials: return engine::credential_store_path;
        case owner::upgrades_tracker: return tracker::file_path;
        case owner::equipment_view_state: return evs::file_path;
        case owner::world: return velmora2::native::world_state_path;
        case owner::app_store_cache: return ios::inapp::cache::path;
        case owner::play_cache: return android::play::cache::path;
        }
        return {};
    }
    // The first character of the stored path is dropped before joining: with a leading slash the
    // path would be absolute, and the / operator would then throw data_dir() away. The suffix
    // names a copy beside the file, such as ".bad".
    fs::path on_disk(std::string_view suffix = "") const {
        return data_dir() / fs::path(std::string(path().substr(1)) + std::string(suffix));
    }

    // The app starts again: the owner takes its file afresh.
    void start() {
        engine::files().set_root(data_dir());
        // The records go before the owner is touched, so that what it answers next comes from the
        // disk and not from what the last start left in memory.
        velmora2::reset_process_records();
        switch (GetParam()) {
        case owner::settings: (void)velmora2::settings(); break;
        case owner::credentials: (void)engine::credentials().read("probe"); break;
        case owner::upgrades_tracker: tracker::init(); break;
        case owner::equipment_view_state: (void)evs::load_state(); break;
        case owner::world:
            // The new server has to be in place before the login, and the network has to run after
            // it, since held reads the nickname from the player that this login brings.
            world = std::make_shared<velmora2::native::simulated_server>(velmora2::native::default_data_dir());
            velmora2::native::network::set_server(world);
            velmora2::native::network::login({}, [] {});
            run_network();
            break;
        // For the two receipt queues, loading the module is the start; the reset above has
        // unloaded it, so this require does load it again.
        case owner::app_store_cache: util::require(ios::inapp::module); break;
        case owner::play_cache: util::require(android::play::module); break;
        }
    }

    // A change the owner writes at once; the n-th differs from every other.
    void change(int n) {
        const std::string mark = std::to_string(n);
        switch (GetParam()) {
        case owner::settings:
            velmora2::settings().set("last_app_suspend", 1000 + n);
            // Flushed here so that the write falls inside this call, which is where the kill test
            // needs it.
            velmora2::settings().flush();
            break;
        case owner::credentials: engine::credentials().write("probe", "secret " + mark); break;
        // The item id carries the mark: change(11) delivers item 111, which then shows up in the
        // text from held.
        case owner::upgrades_tracker: tracker::add_delivered_item("items", 1, 100 + n); break;
        case owner::equipment_view_state: evs::set_item_id(*velmora2::Player_GetInstance(), 3, 100 + n); break;
        case owner::world: {
            // The nickname is changed by a request, as a client would do it, and the network is
            // run before returning, so that the server has handled it by the time change ends.
            velmora2::online_request r;
            r.url = std::string(velmora2::native::protocol::change_profile_path);
            r.body = velmora2::xml_node::element("request", {velmora2::xml_node::leaf("nickname", "Name" + mark)});
            velmora2::native::network::push_back(std::move(r));
            run_network();
            break;
        }
        case owner::app_store_cache: ios::inapp::queue().add_tx("gold_" + mark, "receipt " + mark); break;
        case owner::play_cache: android::play::queue().add_tx("data " + mark, "signature " + mark, {{"gold", "o" + mark, 0}}); break;
        }
    }

    // What the owner holds now, as a text.
    std::string held() const {
        // All owners answer with a text, so that the tests can compare the state before and after
        // a start without knowing what kind of data it is.
        switch (GetParam()) {
        case owner::settings: return engine::write_table_dump(velmora2::settings().tree()).text;
        // The placeholder keeps a missing credential apart from one that is stored but empty.
        case owner::credentials: return engine::credentials().read("probe").value_or("<none>");
        case owner::upgrades_tracker: {
            std::string out;
            for (const auto& [category, records] : tracker::categories())
                for (const auto& [key, r] : records) {
                    out += category + " " + std::to_string(key) + " " + std::to_string(r.last_visitied_level);
                    // A record with no list of delivered items reads the same here as one with an
                    // empty list.
                    for (int id : r.freshly_delivered.value_or(std::vector<int>{})) out += " " + std::to_string(id);
                    out += "\n";
                }
            return out;
        }
        case owner::equipment_view_state: return std::to_string(evs::get_item_id(*velmora2::Player_GetInstance(), 3));
        case owner::world: return velmora2::Player_GetInstance()->getNickname();
        case owner::app_store_cache: {
            std::string out;
            for (const auto& [id, receipts] : ios::inapp::queue().state)
                for (const auto& r : receipts) out += id + " " + r + "\n";
            return out;
        }
        case owner::play_cache: {
            std::string out;
            for (const auto& tx : android::play::queue().state.transactions) out += tx.data + " " + tx.signature + "\n";
            return out;
        }
        }
        return {};
    }

    // The error lines that name the stored file.
    std::vector<std::string> lines_about_the_file() const {
        std::vector<std::string> out;
        // Only lines that contain the stored path count, so an error about something else does not
        // upset the counts in the tests.
        for (const auto& line : log_texts(engine::log_level::error))
            if (line.find(std::string(path())) != std::string::npos) out.push_back(line);
        return out;
    }

    // Used by the world owner alone and null for the others. Each start puts a new server here,
    // built over the same data directory.
    std::shared_ptr<velmora2::native::simulated_server> world;
};

// A second damaged file goes beside the first; neither is ever rewritten or removed.
TEST_P(stored_files, each_damaged_file_is_kept_under_its_own_name) {
    start();
    // What the owner holds with no file on the disk; a start over a damaged file has to come out
    // the same.
    const std::string fresh = held();
    // One text is a table cut short and the other no table at all. They differ so that the two
    // copies can be told apart afterwards.
    for (const char* garbage : {"return { [\"", "\x01\x02 not a dump"}) {
        fs::create_directories(on_disk().parent_path());
        // On the second pass the place is free again, since the start before it moved the first
        // file aside.
        std::ofstream(on_disk(), std::ios::binary) << garbage;
        start();
        EXPECT_EQ(held(), fresh) << "a clean start";
    }
    // The first copy takes ".bad"; the second finds that name in use and takes ".bad.1".
    EXPECT_EQ(read_bytes(on_disk(".bad")), "return { [\"");
    EXPECT_EQ(read_bytes(on_disk(".bad.1")), "\x01\x02 not a dump");
    EXPECT_EQ(lines_about_the_file().size(), 2u);
    // With both damaged copies lying beside it, the owner must still be able to write its file and
    // read it back, and the first copy must stay as it was.
    change(1);
    start();
    EXPECT_NE(held(), fresh) << "the file is written and taken again";
    EXPECT_EQ(read_bytes(on_disk(".bad")), "return { [\"");
}

// Each case: what is found in the stored file's place, and how the log line names it.
struct found_case {
    const char* name;
    // Puts the object at the path. This and the check below are plain function pointers, so the
    // lambdas in the table cannot capture and work from the path alone.
    void (*make)(const fs::path&);
    // Asked about the copy that was moved aside: whether it is still the same kind of object with
    // the same content.
    bool (*intact)(const fs::path&);
    // A part of the error line, not the whole of it; for the size case it stops before the bound
    // itself.
    const char* said;
};

// The checks on the link and the FIFO look at the object itself and do not follow or open it. So
// it does not matter whether the link's target exists, and the FIFO cannot block the test by
// waiting for a writer.
const found_case found_cases[] = {
    {"folder",
     [](const fs::path& p) {
         // The file inside shows that the folder was moved with its content and not replaced by an
         // empty one.
         fs::create_directories(p / "inside");
         std::ofstream(p / "inside" / "keep") << "kept";
     },
     [](const fs::path& p) { return read_bytes(p / "inside" / "keep") == "kept"; }, "is a folder, not a file"},
    {"link", [](const fs::path& p) { fs::create_symlink("/etc/hostname", p); },
     [](const fs::path& p) { return fs::is_symlink(p); }, "is a link, not a file"},
    {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }, "is a FIFO, not a file"},
    // Sparse: it takes no room on the disk, and must take none in memory either.
    {"larger_than_its_bound",
     [](const fs::path& p) {
         std::ofstream(p) << "return {";
         // Stretches the eight bytes just written to 2^40 bytes, which is 1 TiB, without writing
         // the rest.
         ASSERT_EQ(::truncate(p.c_str(), off_t(1) << 40), 0);
     },
     [](const fs::path& p) { return fs::file_size(p) == std::uintmax_t(1) << 40; }, "is larger than"},
};

TEST_P(stored_files, what_is_found_in_the_files_place_is_moved_aside_as_it_is) {
    start();
    const std::string fresh = held();
    for (const auto& c : found_cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(on_disk().parent_path());
        // Removes the file and whatever else starts with its name. Without this the copy from the
        // case before would still hold ".bad", and this case's copy would go to ".bad.1", where
        // the checks below do not look.
        for (const auto& e : fs::directory_iterator(on_disk().parent_path()))
            if (e.path().filename().string().starts_with(on_disk().filename().string())) fs::remove_all(e.path());
        // The count of one line below is for this case alone, so lines from earlier cases have to
        // go.
        engine::logs().clear_entries();
        c.make(on_disk());
        start();
        EXPECT_EQ(held(), fresh);
        EXPECT_TRUE(c.intact(on_disk(".bad")));
        auto lines = lines_about_the_file();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("moved aside to " + std::string(path()) + ".bad"), std::string::npos) << lines[0];
        change(2);
        // Looks at the entry itself: a link to a regular file would pass if the status followed
        // it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(on_disk()))) << "the owner writes its file again";
    }
}

// Killed at any point of a write, the app finds at its next start the file as it was before the
// write (or the new one once it was renamed into place), and takes it.
TEST_P(stored_files, a_kill_inside_a_write_loses_nothing) {
    start();
    // Makes sure that a file exists, so that the first killed write replaces something and has an
    // old content to lose.
    change(1);
    // Raised before each write, so the rounds use 11, 12 and so on. None repeats the 1 used above,
    // so a new state can be told from the old one.
    int mark = 10;
    for (auto point : velmora_test::every_write_point) {
        SCOPED_TRACE(velmora_test::write_point_name(point));
        // Each round goes on from what the last one left on the disk, be it the old file or the
        // new one.
        start();
        const std::string before = held();
        const std::string file_before = read_bytes(on_disk());
        // A missing file would read as empty both here and after the kill, and the comparison
        // below would then prove nothing.
        ASSERT_FALSE(file_before.empty());
        ++mark;
        EXPECT_TRUE(velmora_test::killed_inside_write(path(), point, [&] { change(mark); }));
        engine::logs().clear_entries();
        engine::files().set_root(data_dir());  // the next start, before its owner writes anything
        // Tells which of two outcomes is right at this point: the old file untouched, or the new
        // one already in its place.
        const bool replaced = velmora_test::write_done_at(point);
        if (!replaced) {
            EXPECT_EQ(read_bytes(on_disk()), file_before);
        }
        start();
        if (replaced) {
            EXPECT_NE(held(), before);
        } else {
            EXPECT_EQ(held(), before);
        }
        // Whichever file is found, it must be a whole one: a half-written file taken as damaged
        // would show up as an error line or as a ".bad" copy.
        EXPECT_TRUE(lines_about_the_file().empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(on_disk(".bad"))));
    }
}

// The generator gives readable test names, such as the ending "/world", in place of running
// numbers.
INSTANTIATE_TEST_SUITE_P(owners, stored_files,
                         ::testing::Values(owner::settings, owner::credentials, owner::upgrades_tracker,
                                           owner::equipment_view_state, owner::world, owner::app_store_cache,
                                           owner::play_cache),
                         [](const auto& info) { return std::string(owner_name(info.param)); });

}  // namespace
