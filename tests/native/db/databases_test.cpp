/*
 * Loads the game's JSON data into the global databases and checks both the shipped files and
 * damaged copies of them. The shipped set is checked across files, for instance that levels and
 * commodities have name strings and that WALLET levels have a rent coefficient. The damaged cases
 * build a temporary directory of good files, spoil one and expect a single logged error that names
 * it. The last tests check how goods get their names by way of commodity ids and name keys. The
 * databases are shared state, so each test loads them before reading.
 */
#include "native/db/databases.hpp"
#include "native/db/premium_features.hpp"
#include "native/db/prices.hpp"
#include "native/db/trade.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "native/core/player.hpp"
#include "tests/support/headless.hpp"

namespace {

class databases_test : public velmora_test::headless {};

TEST_F(databases_test, the_shipped_data_files_load_and_agree_with_each_other) {
    auto report = velmora2::native::load_databases();
    // The message is evaluated on failure alone, so front() is not called on the empty error list
    // of a good load.
    ASSERT_TRUE(report.ok()) << report.errors.front();
    const auto& levels = velmora2::LevelsDatabase();
    ASSERT_GE(levels.size(), 10u);
    // Ids count from 1. Id 0 and the id just past the last level give an empty holder instead of
    // throwing, so callers have to test the holder before they use it.
    EXPECT_EQ(levels.get(1)->getRespectPoints(), 0);
    EXPECT_EQ(levels.get(0).get(), nullptr);
    EXPECT_EQ(levels.get(static_cast<int>(levels.size()) + 1).get(), nullptr);
    for (int id = 1; id <= static_cast<int>(levels.size()); ++id) {
        auto l = levels.get(id);
        EXPECT_FALSE(velmora2::StringsDatabase().get(l->getNameKey()).empty()) << "level " << id << " has a rank name";
        // Level 1 has no level below it to compare with. From level 2 on the points must rise
        // strictly, so no two levels begin at the same number.
        if (id > 1) {
            EXPECT_GT(l->getRespectPoints(), levels.get(id - 1)->getRespectPoints());
        }
    }
    EXPECT_EQ(velmora2::BalanceValuesDatabase().get("crewShareReward", 0), 5);
    EXPECT_EQ(velmora2::BalanceValuesDatabase().get("equipmentUnlockLevel", 0), 2);
    EXPECT_EQ(velmora2::BalanceValuesDatabase().get("crewUnlockLevel", 0), 4);
    // The second argument is what a missing key returns. The lookups above pass 0, which differs
    // from each value they expect, so a key lost from the file makes them fail.
    EXPECT_EQ(velmora2::BalanceValuesDatabase().get("noSuchValue", 7), 7);
    // Points exactly equal to a level's threshold already count as that level.
    EXPECT_EQ(velmora2::native::level_for_points(levels.get(3)->getRespectPoints()), 3);
    // Cash priced in gold: nothing for nothing, the first step that reaches the amount, and the
    // last step's rate beyond it; a rent coefficient for every WALLET level.
    const auto& gold = velmora2::BalanceSettingsGoldDatabase();
    EXPECT_EQ(gold.get(0), 0);
    EXPECT_EQ(gold.get(-5), 0);
    EXPECT_EQ(gold.get(1), 1);
    // A step includes its own amount: 1000 still costs 2 gold, while 1001 moves on to the next
    // step and costs 4.
    EXPECT_EQ(gold.get(1000), 2);
    EXPECT_EQ(gold.get(1001), 4);
    EXPECT_EQ(gold.get(2'000'000), 1400);
    // The eight commodities of the market, each with a name.
    const auto& commodities = velmora2::CommoditiesDatabase();
    // A hard stop, because the loop below dereferences the holders of ids 1 to 8.
    ASSERT_EQ(commodities.size(), 8u);
    EXPECT_EQ(commodities.get(0).get(), nullptr);
    EXPECT_EQ(commodities.get(9).get(), nullptr);
    for (int id = 1; id <= 8; ++id) {
        EXPECT_EQ(commodities.get(id)->getId(), id);
        EXPECT_FALSE(velmora2::StringsDatabase().get(commodities.get(id)->getNameKey()).empty()) << "commodity " << id;
    }
    // The five premium features, one of each class, in the store's order.
    const auto& features = velmora2::premium::FeaturesDatabase().getFeatures();
    ASSERT_EQ(features.size(), 5u);
    namespace premium = velmora2::premium;
    std::vector<std::string_view> classes;
    for (const auto& f : features) classes.push_back(f->getClass().getScopedName());
    EXPECT_EQ(classes, (std::vector<std::string_view>{premium::cash_boost_class, premium::respect_boost_class,
                                                      premium::police_protection_class, premium::change_id_class,
                                                      premium::change_avatar_class}));
    // Features can be looked up by id or by class name; an unknown id gives an empty holder.
    EXPECT_EQ(premium::FeaturesDatabase().find("CASH_BOOST")->getModifier(), 1.0);
    EXPECT_GT(premium::FeaturesDatabase().find_class(premium::police_protection_class)->getDuration(), 0);
    EXPECT_FALSE(premium::FeaturesDatabase().find("NO_SUCH"));
    auto wallet = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkill("WALLET");
    // Ties the two databases together: a WALLET level added to the skills without a matching gold
    // conversion entry fails here.
    for (int id = 1; id <= static_cast<int>(wallet->getLevelsCount()); ++id)
        EXPECT_NE(velmora2::GoldConversionDatabase().get(id).get(), nullptr) << "WALLET level " << id;
}

// One data file and the way it is spoiled; the other files in the directory stay good copies.
struct bad_file_case {
    const char* name;
    const char* file;
    const char* text;  // null: the file is missing
    // A fragment of the error message, searched for in it, so the full wording may change around
    // it.
    const char* expected;
};

// Shows the case's name in test output instead of the bytes of its pointers.
void PrintTo(const bad_file_case& c, std::ostream* os) { *os << c.name; }

class bad_data_files : public databases_test, public ::testing::WithParamInterface<bad_file_case> {};

TEST_P(bad_data_files, are_an_error_naming_the_file_and_leave_that_database_empty) {
    const auto& c = GetParam();
    velmora_test::temp_dir dir;
    // The full set is copied because a missing file is an error of its own, and the test expects
    // exactly one error.
    for (auto name : {"strings.json", "levels.json", "balance_values.json", "skills.json", "items.json",
                      "in_app_purchases.json", "gold_prices.json", "gold_conversion.json", "commodities.json",
                      "premium_features.json"})
        std::filesystem::copy_file(velmora2::native::default_data_dir() / name, dir.path() / name);
    // Removing the good copy first covers both kinds of case: with a null text the file stays
    // missing, otherwise it is written anew with the bad text.
    std::filesystem::remove(dir.path() / c.file);
    if (c.text) std::ofstream(dir.path() / c.file) << c.text;

    auto report = velmora2::native::load_databases(dir.path());
    // One bad file gives one error. Missing levels or strings, for example, must not set off
    // further errors in the databases that loaded well.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find(c.file), std::string::npos) << report.errors[0];
    EXPECT_NE(report.errors[0].find(c.expected), std::string::npos) << report.errors[0];
    // The report and the error log carry the same texts in the same order.
    EXPECT_EQ(log_texts(engine::log_level::error), report.errors);
    // The databases are global, so these checks also show that a failed load leaves no earlier
    // data behind. Files without a branch here are checked through the report alone.
    if (std::string(c.file) == "levels.json") {
        EXPECT_EQ(velmora2::LevelsDatabase().get(1).get(), nullptr);
    }
    // In the case with ids 1 and 3 the first row is good, but the database still ends up empty: a
    // file is taken whole or not at all.
    if (std::string(c.file) == "commodities.json") {
        EXPECT_EQ(velmora2::CommoditiesDatabase().size(), 0u);
    }
    if (std::string(c.file) == "premium_features.json") {
        EXPECT_TRUE(velmora2::premium::FeaturesDatabase().getFeatures().empty());
    }
    if (std::string(c.file) == "strings.json") {
        EXPECT_EQ(velmora2::StringsDatabase().get(1001), "");
    }
    if (std::string(c.file) == "commodities.json") {
        EXPECT_EQ(velmora2::CommoditiesDatabase().size(), 0u);
    }
}

// Each text breaks one rule. Level 2 with 50 points falls below level 1 with 100, a cash step of 5
// follows one of 10, commodity ids jump from 1 to 3, and a price of 1.5 is not a whole number. The
// remaining fields are filled in so that the intended rule is the one that fails.
INSTANTIATE_TEST_SUITE_P(
    cases, bad_data_files,
    ::testing::Values(bad_file_case{"missing", "levels.json", nullptr, "missing"},
                      bad_file_case{"not_json", "strings.json", "{ \"strings\": ", "not valid JSON"},
                      bad_file_case{"ids_skip", "levels.json",
                                    R"({"levels":[{"id":2,"respect_points":0,"name_key":1,"sharing_reward":1}]})",
                                    "ids count from 1"},
                      bad_file_case{"text_points", "levels.json",
                                    R"({"levels":[{"id":1,"respect_points":"x","name_key":1,"sharing_reward":1}]})",
                                    "respect_points"},
                      bad_file_case{"points_fall", "levels.json",
                                    R"({"levels":[{"id":1,"respect_points":100,"name_key":1,"sharing_reward":1},)"
                                    R"({"id":2,"respect_points":50,"name_key":2,"sharing_reward":1}]})",
                                    "fewer respect points"},
                      bad_file_case{"value_not_number", "balance_values.json", R"({"values":{"a":"b"}})",
                                    "number"},
                      bad_file_case{"gold_steps_not_ascending", "gold_prices.json",
                                    R"({"prices":[{"cash":10,"gold":1},{"cash":5,"gold":2}]})", "above the step before"},
                      bad_file_case{"rent_level_ids_skip", "gold_conversion.json",
                                    R"({"levels":[{"id":2,"rent_price_coeff":0.1}]})", "needs the id 1"},
                      bad_file_case{"commodity_ids_skip", "commodities.json",
                                    R"({"commodities":[{"id":1,"name_key":4001},{"id":3,"name_key":4003}]})",
                                    "ids count from 1"},
                      bad_file_case{"commodity_name_not_whole", "commodities.json",
                                    R"({"commodities":[{"id":1,"name_key":"Weed"}]})", "name_key"},
                      bad_file_case{"premium_price_not_whole", "premium_features.json",
                                    R"({"features":[{"id":"A","class":"c","title":"t","description":"d","splash":"s",)"
                                    R"("price":1.5,"required_level":1}]})",
                                    "price"},
                      bad_file_case{"premium_without_title", "premium_features.json",
                                    R"({"features":[{"id":"A","class":"c","description":"d","splash":"s","price":1,)"
                                    R"("required_level":1}]})",
                                    "\"title\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every screen that names goods reads the same table: each commodity of the commodities
// database with the game string of its own name key, whatever number that key has.
TEST_F(databases_test, the_goods_table_follows_the_commodities_and_their_name_keys) {
    velmora_test::temp_dir dir;
    // commodities.json is left out of the copy because the test writes its own below.
    for (auto name : {"strings.json", "levels.json", "balance_values.json", "skills.json", "items.json",
                      "in_app_purchases.json", "gold_prices.json", "gold_conversion.json", "premium_features.json"})
        std::filesystem::copy_file(velmora2::native::default_data_dir() / name, dir.path() / name);
    // The keys of ids 1 and 2 are crossed on purpose: id 1 must read "Pills" through key 4002. A
    // table that worked the key out from the id would swap the two names and fail.
    std::ofstream(dir.path() / "commodities.json")
        << R"({"commodities":[{"id":1,"name_key":4002},{"id":2,"name_key":4001},{"id":3,"name_key":99999}]})";
    // Key 99999 has no string, and the load still succeeds: name keys are not checked against the
    // strings at this point.
    ASSERT_TRUE(velmora2::native::load_databases(dir.path()).ok());

    auto goods = velmora2::items();
    ASSERT_EQ(goods.size(), 3u);
    EXPECT_EQ(goods.at(1).name, "Pills");
    EXPECT_EQ(goods.at(2).name, "Weed");
    EXPECT_EQ(goods.at(3).name, "");  // a name key without a game string names nothing
    EXPECT_EQ(velmora2::item_name(1), "Pills");
    EXPECT_EQ(velmora2::item_name(2), "Weed");
    // Checked before the unknown ids are asked for, since the count below covers the errors of the
    // whole test. It also shows that a known commodity with an empty name is not logged.
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());

    // An id the database lacks has no entry and no name; asking for its name is logged.
    EXPECT_EQ(goods.count(4), 0u);
    // Three unknown ids, one below the range, one just above it and one negative, give three
    // errors.
    for (int id : {0, 4, -1}) EXPECT_EQ(velmora2::item_name(id), "") << id;
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 3u);
}

TEST_F(databases_test, commodities_name_the_goods_of_a_deal) {
    velmora2::native::load_databases();
    // Commodity 1 leads to its name in two steps, from the id to the name key and from the key to
    // the game string.
    auto weed = velmora2::CommoditiesDatabase().get(1);
    ASSERT_TRUE(weed.get());
    EXPECT_EQ(velmora2::StringsDatabase().get(weed->getNameKey()), "Weed");
    EXPECT_FALSE(velmora2::CommoditiesDatabase().get(0).get());
    EXPECT_FALSE(velmora2::CommoditiesDatabase().get(9).get());
}

}  // namespace
