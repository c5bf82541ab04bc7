/*
 * Runs the game's entry over a file store with old data and checks what is migrated before the
 * login module loads. The build number in the stored settings decides: when it differs from the
 * current one the update screen opens, its steps run over the following ticks, and the new number
 * is written at the finish. A test therefore lays out files and settings first, then calls
 * run_entry, then ticks, and reads the outcome from the file store and the update events.
 */
#include "game/scripts/updater.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/build_info.hpp"
#include "engine/core/file_store.hpp"
#include "engine/views/update_screen.hpp"
#include "tests/game/scripts/shell_fixture.hpp"

namespace {

class updater_test : public velmora_test::shell_fixture {
protected:
    // Every path a migration removes, present before the entry runs.
    static void leave_old_data() {
        for (auto p : {"/home/cache/tiles/1/2.png", "/home/inbox.db", "/home/db/profiles.db", "/home/profiles/a",
                       "/home/cache/avatars/b", "/public/db/commodities.db"})
            ASSERT_TRUE(engine::files().write(p, "x"));
    }
    // Counts the events that begin with "step"; rfind with position 0 can match only at the start
    // of the text.
    static std::size_t steps_run() {
        const auto& e = engine::updates().events();
        return std::size_t(std::count_if(e.begin(), e.end(), [](const std::string& s) { return s.rfind("step", 0) == 0; }));
    }
    static bool opened() {
        const auto& e = engine::updates().events();
        return std::find(e.begin(), e.end(), "open") != e.end();
    }
};

TEST_F(updater_test, migrations_run_by_the_stored_build_number) {
    struct row {
        std::optional<std::int64_t> stored;  // none: a settings file without "version"
        bool opens;
        std::size_t steps;
        bool tiles_in_home;   // "/home/cache/tiles" still there
        bool inbox;           // "/home/inbox.db" still there
        bool commodities;     // "/public/db/commodities.db" still there
    };
    // An absent number counts as 0 and runs six steps, 1000 runs five, 1368 one and 2246 none. The
    // one left at 1368 removes the commodities database, so that row loses it but keeps the tiles
    // and the inbox. The screen opens for any number here other than 2400, so 3000 opens it as
    // well, with no step to run.
    const row rows[] = {
        {2400, false, 0, true, true, true},
        {std::nullopt, true, 6, false, false, false},
        {1000, true, 5, false, false, false},
        {1368, true, 1, true, true, false},
        {2246, true, 0, true, true, true},
        {3000, true, 0, true, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored ? std::to_string(*r.stored) : "absent");
        // The rows share one test body, so each gets a fresh fixture by hand. TearDown comes first
        // because gtest has already called SetUp; gtest's own TearDown then matches the last SetUp
        // of the loop.
        TearDown();
        SetUp();
        leave_old_data();
        util::value tree = util::value::make_table();
        if (r.stored) tree["version"] = *r.stored;
        store_settings(tree);
        velmora2::run_entry();
        EXPECT_EQ(velmora2::login_module_loaded(), !r.opens) << "the game waits for the update screen";
        // Ten frames are enough for the longest row, six steps, to finish and let the game start.
        tick(1.0 / 60, 10);
        EXPECT_EQ(opened(), r.opens);
        EXPECT_EQ(steps_run(), r.steps);
        EXPECT_TRUE(velmora2::login_module_loaded());
        EXPECT_EQ(engine::files().exists("/home/cache/tiles"), r.tiles_in_home);
        EXPECT_EQ(engine::files().exists("/home/inbox.db"), r.inbox);
        EXPECT_EQ(engine::files().exists("/public/db/commodities.db"), r.commodities);
        auto stored = engine::load_table_dump_file(velmora2::settings_path);
        ASSERT_TRUE(stored.ok());
        if (r.opens) {
            EXPECT_EQ(stored.value.get("version"), util::value(std::int64_t(2400))) << "written before the game starts";
        }
        auto logs = log_texts(engine::log_level::debug);
        bool logged = std::find(logs.begin(), logs.end(),
                                "Running updater cur: 2400; prev: " + std::to_string(r.stored.value_or(0))) != logs.end();
        EXPECT_EQ(logged, r.opens);
    }
}

TEST_F(updater_test, a_first_start_runs_no_migration_and_writes_nothing_before_the_first_flush) {
    // Nothing is stored here, not even a settings file. That differs from the absent row above,
    // where a file without a version does open the update screen.
    velmora2::run_entry();
    tick(1.0 / 60, 3);
    EXPECT_FALSE(opened());
    EXPECT_TRUE(velmora2::login_module_loaded());
    EXPECT_FALSE(engine::files().exists(velmora2::settings_path));
}

TEST_F(updater_test, the_tile_cache_moves_and_a_process_stopped_mid_update_runs_the_steps_again) {
    leave_old_data();
    util::value tree = util::value::make_table();
    tree["version"] = std::int64_t(1000);
    store_settings(tree);
    velmora2::run_entry();
    tick(1.0 / 60, 2);  // the inbox removal and the tile move, not the rest
    EXPECT_TRUE(engine::files().exists("/public/cache/tiles/1/2.png"));
    // Moved by the file store, which follows no link on the way.
    EXPECT_EQ(engine::files().moves(), (std::vector<std::string>{"/home/cache/tiles -> /public/cache/tiles"}));
    // The next start would read 1000 again and begin from the first step, so a step must cope with
    // work that is already done.
    auto stored = engine::load_table_dump_file(velmora2::settings_path);
    EXPECT_EQ(stored.value.get("version"), util::value(std::int64_t(1000))) << "the old number stays until the finish";
}

// A cache already at the new place wins: the old one is removed, nothing is moved over it.
TEST_F(updater_test, a_tile_cache_already_at_its_new_place_stays) {
    leave_old_data();
    ASSERT_TRUE(engine::files().write("/public/cache/tiles/9.png", "new"));
    util::value tree = util::value::make_table();
    tree["version"] = std::int64_t(1000);
    store_settings(tree);
    velmora2::run_entry();
    tick(1.0 / 60, 2);
    EXPECT_EQ(engine::files().read("/public/cache/tiles/9.png"), "new");
    EXPECT_FALSE(engine::files().exists("/public/cache/tiles/1/2.png"));
    // The old folder goes with its contents: 1/2.png is dropped, not merged into the new cache.
    EXPECT_FALSE(engine::files().exists("/home/cache/tiles"));
    EXPECT_TRUE(engine::files().moves().empty());
}

}  // namespace
