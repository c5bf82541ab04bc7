/*
 * Checks that requiring the pending items module also loads the upgrades tracker, and that adding
 * pending items leaves that tracker as it was. The fixture resets the process records around each
 * test, so that no module loaded by one test is still loaded in the next. The second test takes
 * copies of the tracker's records, saved file and new items, makes the calls and compares.
 */
#include "game/scripts/velmora2/pending_items_tracker.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/file_store.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/player.hpp"
#include "tests/support/session.hpp"

namespace {

namespace tracker = velmora2::upgrades_tracker;
namespace pending = velmora2::pending_items_tracker;

class pending_items_tracker_test : public velmora_test::session {
protected:
    void SetUp() override {
        session::SetUp();
        util::bootstrap();
        velmora2::reset_process_records();
    }
    void TearDown() override {
        velmora2::reset_process_records();
        session::TearDown();
    }
};

TEST_F(pending_items_tracker_test, loading_it_loads_the_upgrades_tracker) {
    // Both must start out unloaded, or the two checks after the require would pass without it.
    ASSERT_FALSE(util::module_loaded(pending::pending_items_tracker_module.path));
    ASSERT_FALSE(util::module_loaded(tracker::upgrades_tracker_module.path));
    util::require(pending::pending_items_tracker_module);
    EXPECT_TRUE(util::module_loaded(pending::pending_items_tracker_module.path));
    EXPECT_TRUE(util::module_loaded(tracker::upgrades_tracker_module.path));
}

TEST_F(pending_items_tracker_test, a_pending_item_changes_nothing_the_tracker_keeps_shows_or_saves) {
    log_in(login_reply("p1", "Rook", 5));
    tracker::init();
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "items", 3);
    const auto records = tracker::categories();
    const auto file = engine::files().read(tracker::file_path);
    // The file has to exist before the calls: two missing files would also compare equal below.
    ASSERT_TRUE(file.has_value());
    const auto fresh = tracker::new_items({5, std::nullopt, std::nullopt});
    int notified = 0;
    auto handle = tracker::list_updated().connect([&] { ++notified; });

    // Besides two plain ids this passes 0, a negative one and 999; the result must be the same for
    // each.
    for (int item_id : {5, 6, 0, -1, 999}) pending::add_pending_item(item_id);

    EXPECT_TRUE(util::module_loaded(pending::pending_items_tracker_module.path)) << "the call loads the module";
    EXPECT_EQ(tracker::categories(), records);
    EXPECT_EQ(tracker::new_items({5, std::nullopt, std::nullopt}), fresh);
    EXPECT_EQ(engine::files().read(tracker::file_path), file);
    EXPECT_EQ(notified, 0);
}

}  // namespace
