/*
 * Checks the equipment data, where one file, items.json, fills the slots, the items, the effects
 * and the default stats. The first test loads the shipped files and follows the references from
 * each item to its slot type, name string, stats and effect levels. The second writes malformed
 * versions of the file and expects one error and empty databases. Both read global databases, so
 * they load before they look anything up.
 */
#include "native/db/items.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "tests/support/headless.hpp"

namespace {

class items_test : public velmora_test::headless {};

TEST_F(items_test, the_shipped_equipment_loads_and_agrees_with_the_other_databases) {
    auto report = velmora2::native::load_databases();
    ASSERT_TRUE(report.ok()) << report.errors.front();
    const auto& slots = velmora2::SlotsDatabase();
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots.get(0).get(), nullptr);
    EXPECT_EQ(slots.get(9).get(), nullptr);
    const auto& items = velmora2::ItemsDatabase();
    // select returns item ids, which getItem turns into items. The size check makes sure that the
    // loop covers the whole database and not just a part of it.
    auto all = items.select(0, 1000);
    ASSERT_EQ(all.size(), items.size());
    auto stats = velmora2::native::default_stats();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto item = items.getItem(all.at(i));
        ASSERT_TRUE(item);
        EXPECT_TRUE(slots.find_by_type(item->getSlotType())) << item->getId();
        EXPECT_FALSE(velmora2::StringsDatabase().get(item->getNameKey()).empty()) << item->getId();
        // Selling must bring in less than buying costs, or a player could earn money by trading an
        // item back and forth.
        EXPECT_LT(item->getSellPrice(), item->getPrice());
        // An effect's stat id is resolved twice: among the default stats, and in the effects
        // database, where the effect's level must exist as well.
        for (int e = 0; e < item->getEffectsCount(); ++e) {
            auto effect = item->getEffect(e);
            EXPECT_TRUE(stats->getStat(effect->getStatId())) << item->getId();
            auto fx = velmora2::EffectsDatabase().get(effect->getStatId());
            ASSERT_TRUE(fx) << item->getId();
            EXPECT_TRUE(fx->getLevel(effect->getLevel())) << item->getId();
        }
    }
    EXPECT_EQ(items.select(2, 2).size(), 2u);
    // An effect index past the end throws, unlike an unknown slot id, which gives an empty holder.
    EXPECT_THROW(items.getItem(1)->getEffect(5), std::logic_error);
    EXPECT_EQ(stats->getStat(23)->getType(), velmora2::StatTypeSafetyBonus);
    EXPECT_EQ(stats->getStat(23)->getKey(), 3);
}

TEST_F(items_test, a_malformed_file_leaves_the_equipment_and_the_stats_empty) {
    struct bad {
        const char* text;
        const char* expected;
    };
    // In order: slot ids that start at 2, an item for slot type 4 when the one slot has type 1, a
    // string where the item list belongs, and a slot type of 1.5, which is not whole.
    const bad cases[] = {
        {R"({"slots": [{"id": 2, "type": 1, "unlock_level": 1}], "stats": [], "effects": [], "items": []})", "count from 1"},
        {R"({"slots": [{"id": 1, "type": 1, "unlock_level": 1}], "stats": [], "effects": [],
             "items": [{"id": 1, "slot_type": 4, "level_required": 1, "price": 1, "sell_price": 1, "name_key": 1, "effects": []}]})",
         "no slot takes"},
        {R"({"slots": [], "stats": [], "effects": [], "items": "all"})", "\"items\" is not a list"},
        {R"({"slots": [{"id": 1, "type": 1.5, "unlock_level": 1}], "stats": [], "effects": [], "items": []})", "\"type\""},
    };
    for (const auto& c : cases) {
        velmora_test::temp_dir dir;
        // items.json is missing from this list because each case writes its own; the other files
        // are good, so the single error must come from it.
        for (auto name : {"strings.json", "levels.json", "balance_values.json", "skills.json", "in_app_purchases.json",
                          "gold_prices.json", "gold_conversion.json", "commodities.json", "premium_features.json"})
            std::filesystem::copy_file(velmora2::native::default_data_dir() / name, dir.path() / name);
        std::ofstream(dir.path() / "items.json") << c.text;
        auto report = velmora2::native::load_databases(dir.path());
        ASSERT_EQ(report.errors.size(), 1u) << c.text;
        EXPECT_NE(report.errors[0].find("items.json"), std::string::npos) << report.errors[0];
        EXPECT_NE(report.errors[0].find(c.expected), std::string::npos) << report.errors[0];
        // The second case has a valid slot, yet the slots must be empty too: an error in the items
        // rejects the whole file.
        EXPECT_EQ(velmora2::SlotsDatabase().size(), 0u);
        EXPECT_EQ(velmora2::ItemsDatabase().size(), 0u);
        EXPECT_EQ(velmora2::native::default_stats()->size(), 0u);
    }
}

}  // namespace
