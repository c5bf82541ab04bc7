/*
 * Checks that the blacklist keeps its entries in memory, saves them as one table and, on load,
 * takes the file's table in place of its own, unless the file is absent or does not hold a table.
 */
#include "game/scripts/velmora2/blacklist.hpp"

#include <gtest/gtest.h>

#include "engine/core/file_store.hpp"
#include "tests/support/headless.hpp"

namespace {

class blacklist_test : public velmora_test::headless {};

TEST_F(blacklist_test, a_map_that_is_saved_whole_and_read_back_as_data) {
    velmora2::blacklist b;
    b.load("/home/none.db");  // no file: the map stays
    EXPECT_TRUE(b.all().as_table().empty());
    b.set(41, true);
    b.set("name", "text");
    b.set(52, true);
    b.set(52);  // no value: removed
    EXPECT_EQ(b.get(41), util::value(true));
    EXPECT_TRUE(b.get(52).is_nil());
    ASSERT_TRUE(b.save("/home/b.db"));
    velmora2::blacklist again;
    // Key 7 is in no file, so a load that merged instead of replacing would fail the comparison
    // below.
    again.set(7, true);
    again.load("/home/b.db");
    EXPECT_EQ(again.all(), b.all()) << "the file's table replaces the map";
    ASSERT_TRUE(engine::files().write("/home/b.db", "return \"not a table\""));
    again.load("/home/b.db");
    EXPECT_EQ(again.all(), b.all()) << "a damaged file leaves the map as it was";
    EXPECT_TRUE(engine::files().exists("/home/b.db.bad"));
}

}  // namespace
