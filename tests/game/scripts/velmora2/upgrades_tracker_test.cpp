/*
 * Checks which items and crew skill levels count as new for a player, and how that state is kept
 * on disk. A test logs a player in, calls init, which joins the shipped data with the records in
 * the save file, and then asks at a given level either for the new ids with their count or for a
 * yes or no badge. Visits and deliveries change a record, write the file and notify listeners.
 * Something is new by level when its required level lies above the last visited level and not
 * above the level asked for; deliveries are added on top. The tracker's records belong to the
 * process, so the fixture resets them around each test.
 */
#include "game/scripts/velmora2/upgrades_tracker.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "engine/core/file_store.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/core/player.hpp"
#include "tests/support/session.hpp"

namespace {

namespace tracker = velmora2::upgrades_tracker;
using ids = std::set<int>;

// The shipped data: items (id: slot type, required level) 1: 1, 2 · 2: 1, 4 · 3: 2, 2 ·
// 4: 2, 5 · 5: 3, 3 · 6: 3, 6 · 7: 4, 4 · 8: 4, 7 · 9: 5, 5 · 10: 5, 8 · 11: 6, 6 · 12: 6, 9 ·
// 13: 7, 8 · 14: 7, 11 · 15: 8, 10 · 16: 8, 12; slot n takes type n, unlocking at 2, 2, 3, 4,
// 5, 6, 8, 10. Crew skills (id: required levels of level ids 1, 2...): COURIERS 1: 1 2 4 6 8
// 10; ITEM 2: 1 3 5 7 9 11; WALLET 3: 1 2 3 4 6 7 8 10 12.
class upgrades_tracker_test : public velmora_test::session {
protected:
    void SetUp() override {
        session::SetUp();
        velmora2::reset_process_records();
    }
    // The reverse of the set-up: the game's records go while the session they were made in still
    // stands.
    void TearDown() override {
        velmora2::reset_process_records();
        session::TearDown();
    }

    // Calling it again within a test serves as a level-up, since the tracker's records stay as
    // they are.
    void log_in_at(int level) { log_in(login_reply("p1", "Rook", level)); }

    // A query without a category covers items and skills together, and one without a subcategory
    // covers the whole category.
    static tracker::query q(int level, std::optional<std::string> category = std::nullopt,
                            std::optional<int> subcategory = std::nullopt) {
        return {level, std::move(category), subcategory};
    }

    // What a restart of the app does: the game's records go, the files stay.
    static void restart() { velmora2::reset_process_records(); }

    // A missing file reads as empty text, so a test that needs one has to check for a table before
    // it looks inside.
    static std::string file_text() { return engine::files().read(tracker::file_path).value_or(""); }
    static util::value file_value() { return engine::read_table_dump(file_text()).value; }
};

TEST_F(upgrades_tracker_test, before_the_first_init_nothing_is_new) {
    // The player is at level 5, where plenty would be new, so the empty answers come from the
    // missing init and not from the level.
    log_in_at(5);
    EXPECT_FALSE(tracker::initialised());
    EXPECT_FALSE(tracker::has_new_items(q(5)));
    EXPECT_EQ(tracker::new_items(q(5)), std::make_pair(ids{}, 0));
}

TEST_F(upgrades_tracker_test, init_needs_no_player_and_writes_nothing) {
    ASSERT_FALSE(velmora2::Player_IsCreated());
    tracker::init();
    EXPECT_TRUE(tracker::initialised());
    EXPECT_FALSE(engine::files().exists(tracker::file_path));
    EXPECT_EQ(tracker::categories().at("items").size(), 8u);
    EXPECT_EQ(tracker::categories().at("skills").size(), 3u);
    // The cache goes from category to subcategory to required level to ids: type 3 holds item 6 at
    // level 6, and crew skill 3 reaches its level id 2 at player level 2.
    EXPECT_EQ(tracker::cache().at("items").at(3).at(6), std::vector<int>{6});
    EXPECT_EQ(tracker::cache().at("skills").at(3).at(2), std::vector<int>{2});
}

TEST_F(upgrades_tracker_test, a_first_start_at_level_five_makes_required_levels_two_to_five_new) {
    log_in_at(5);
    tracker::init();
    // Items 1 and 3 ask for level 2, item 5 for 3, items 2 and 7 for 4, items 4 and 9 for 5: seven
    // in all. Item 6 asks for 6 and stays out.
    EXPECT_EQ(tracker::new_items(q(5, "items")), std::make_pair(ids{1, 2, 3, 4, 5, 7, 9}, 7));
    // Level ids of the three skills fall together in the set; the count counts each.
    EXPECT_EQ(tracker::new_items(q(5, "skills")), std::make_pair(ids{2, 3, 4}, 7));
    // Skill 2 asks for levels 3 and 5 within the range, which are its level ids 2 and 3. Skill 1
    // gives two as well and skill 3 gives three, which makes the seven above.
    EXPECT_EQ(tracker::new_items(q(5, "skills", 2)), std::make_pair(ids{2, 3}, 2));
    EXPECT_EQ(tracker::new_items(q(5)).second, 14);
    // Required levels 0 and 1 are never new by level.
    EXPECT_EQ(tracker::new_items(q(1)), std::make_pair(ids{}, 0));
}

// The level serves both for the login and for the query, so a case describes a player looking at
// their own badges.
struct badge_case {
    const char* name;
    int level;
    std::optional<std::string> category;
    std::optional<int> subcategory;
    bool expected;
};
// Lets the test framework print a failing case by its name instead of its raw bytes.
void PrintTo(const badge_case& c, std::ostream* os) { *os << c.name; }

class badges : public upgrades_tracker_test, public ::testing::WithParamInterface<badge_case> {};

TEST_P(badges, follow_the_level_and_the_slots_unlocked_at_it) {
    const auto& c = GetParam();
    log_in_at(c.level);
    tracker::init();
    EXPECT_EQ(tracker::has_new_items(q(c.level, c.category, c.subcategory)), c.expected);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores. The unknown subcategory and category are asked for at level 12, where
// everything known is unlocked, and still have to answer false without failing.
INSTANTIATE_TEST_SUITE_P(
    by_level, badges,
    ::testing::Values(badge_case{"level_1_nothing", 1, std::nullopt, std::nullopt, false},
                      badge_case{"level_1_items", 1, "items", std::nullopt, false},
                      badge_case{"level_2_items", 2, "items", std::nullopt, true},
                      badge_case{"level_2_skills", 2, "skills", std::nullopt, true},
                      badge_case{"level_2_slot_type_3_not_reached", 2, "items", 3, false},
                      badge_case{"level_3_slot_type_3", 3, "items", 3, true},
                      // Item 13 asks for level 8, and so does its slot: both fall on the same level.
                      badge_case{"level_7_slot_type_7_locked", 7, "items", 7, false},
                      badge_case{"level_8_slot_type_7", 8, "items", 7, true},
                      badge_case{"level_2_item_crew_level_2_needs_3", 2, "skills", 2, false},
                      badge_case{"level_3_item_crew", 3, "skills", 2, true},
                      badge_case{"unknown_subcategory", 12, "items", 42, false},
                      badge_case{"unknown_category", 12, "quests", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(upgrades_tracker_test, a_delivered_item_of_a_locked_slot_is_listed_but_not_badged) {
    log_in_at(5);
    tracker::init();
    tracker::add_delivered_item("items", 7, 13);  // slot 7 unlocks at level 8
    // The badge asks whether the slot is unlocked and the list does not. Item 13 therefore counts
    // in new_items at level 5 while has_new_items stays false.
    EXPECT_FALSE(tracker::has_new_items(q(5, "items", 7)));
    EXPECT_EQ(tracker::new_items(q(5, "items", 7)), std::make_pair(ids{13}, 1));
}

TEST_F(upgrades_tracker_test, a_delivered_crew_level_is_badged_without_a_slot_test) {
    log_in_at(1);  // slot 3 would unlock only at level 3; crew skill 3 needs no slot
    tracker::init();
    EXPECT_FALSE(tracker::has_new_items(q(1, "skills", 3)));
    // Level id 1 asks for player level 1, which is not new by level, so the badge can come from
    // the delivery alone.
    tracker::add_delivered_item("skills", 3, 1);
    EXPECT_TRUE(tracker::has_new_items(q(1, "skills", 3)));
    EXPECT_TRUE(tracker::has_new_items(q(1)));
    // New by level and freshly delivered counts twice.
    tracker::add_delivered_item("skills", 3, 2);
    // At level 2, level id 2 is new by level, which gives one, and the deliveries of 1 and 2 give
    // two more: a count of three over a set of two. The player is still logged in at level 1, so
    // the level comes from the query.
    EXPECT_EQ(tracker::new_items(q(2, "skills", 3)), std::make_pair(ids{1, 2}, 3));
}

TEST_F(upgrades_tracker_test, a_visit_stops_what_it_saw_from_being_new_and_a_level_up_brings_only_the_new_level) {
    log_in_at(5);
    tracker::init();
    // The visit stores the player's level, 5, as the last visited one, so from here on type 3
    // offers only what asks for more than 5.
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "items", 3);
    EXPECT_EQ(tracker::categories().at("items").at(3).last_visitied_level, 5);
    EXPECT_EQ(tracker::new_items(q(5, "items", 3)), std::make_pair(ids{}, 0));
    EXPECT_FALSE(tracker::has_new_items(q(5, "items", 3)));
    log_in_at(6);
    // Item 5 asks for level 3 and was covered by the visit; item 6 asks for 6 and is the one thing
    // the new level brings.
    EXPECT_EQ(tracker::new_items(q(6, "items", 3)), std::make_pair(ids{6}, 1));
    EXPECT_TRUE(tracker::has_new_items(q(6, "items", 3)));
    // A level below the last visit gives nothing by level.
    EXPECT_EQ(tracker::new_items(q(4, "items", 3)), std::make_pair(ids{}, 0));
    // The other types are untouched.
    EXPECT_EQ(tracker::new_items(q(6, "items", 1)), std::make_pair(ids{1, 2}, 2));
}

TEST_F(upgrades_tracker_test, visits_and_deliveries_save_and_notify_and_read_back_after_a_restart) {
    log_in_at(5);
    tracker::init();
    int notified = 0;
    auto handle = tracker::list_updated().connect([&] { ++notified; });
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "skills", 1);
    EXPECT_EQ(notified, 1);

    // The first visit writes every record of the cache, not only the visited one.
    auto v = file_value();
    ASSERT_TRUE(v.is_table());
    EXPECT_EQ(v.get("items").as_table().size(), 8u);
    EXPECT_EQ(v.get("skills").as_table().size(), 3u);
    EXPECT_EQ(v.get("skills").get(1).get("last_visitied_level"), util::value(5));
    // A record that was not visited is written with its starting level 1, and an empty delivery
    // list is left out of the file altogether.
    EXPECT_EQ(v.get("items").get(4).get("last_visitied_level"), util::value(1));
    EXPECT_TRUE(v.get("items").get(4).get("freshly_delivered").is_nil());

    tracker::add_delivered_item("items", 2, 4);
    EXPECT_EQ(notified, 2);
    // The list is stored as a table counted from 1, so the key is the position and 4 is the item
    // id.
    EXPECT_EQ(file_value().get("items").get(2).get("freshly_delivered"), util::value(util::table{{1, 4}}));

    // Taken as a copy, because the restart drops the records it is compared with.
    auto before = tracker::categories();
    restart();
    EXPECT_FALSE(tracker::initialised());
    tracker::init();
    EXPECT_EQ(tracker::categories(), before);
    EXPECT_EQ(tracker::new_items(q(5, "skills", 1)), std::make_pair(ids{}, 0));
    // Items 3 and 4 are both new by level, and the delivery of 4, read back from the file, counts
    // once more: two ids, a count of three.
    EXPECT_EQ(tracker::new_items(q(5, "items", 2)), std::make_pair(ids{3, 4}, 3));
}

TEST_F(upgrades_tracker_test, records_the_databases_do_not_know_are_kept_and_written_back) {
    // Written before init, which is when the file is read. It holds three unknown things:
    // subcategory 99, the field seen_at and the category crates.
    ASSERT_TRUE(engine::files().write(tracker::file_path, R"(return {
  ["items"] = { [99] = { ["last_visitied_level"] = 3, ["freshly_delivered"] = { 42 }, ["seen_at"] = "noon" } },
  ["crates"] = { [1] = { ["last_visitied_level"] = 2 } },
})"));
    log_in_at(5);
    tracker::init();
    // The databases list nothing under 99, so the delivered id is all there is to find, whatever
    // the level.
    EXPECT_EQ(tracker::new_items(q(5, "items", 99)), std::make_pair(ids{42}, 1));
    EXPECT_EQ(tracker::categories().at("items").size(), 9u);
    // A visit to another subcategory saves the whole state, so anything dropped on reading would
    // now be missing from the file.
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "items", 1);
    auto v = file_value();
    EXPECT_EQ(v.get("items").get(99).get("seen_at"), util::value("noon"));
    EXPECT_EQ(v.get("items").get(99).get("freshly_delivered"), util::value(util::table{{1, 42}}));
    EXPECT_EQ(v.get("crates").get(1).get("last_visitied_level"), util::value(2));
}

TEST_F(upgrades_tracker_test, a_visit_without_a_stored_record_stores_one_and_an_unknown_category_is_ignored) {
    log_in_at(4);
    tracker::init();
    int notified = 0;
    auto handle = tracker::list_updated().connect([&] { ++notified; });
    // No slot type 42 exists, but the category is known, and that is enough for a record to be
    // made at the player's level, saved and announced.
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "items", 42);
    EXPECT_EQ(tracker::categories().at("items").at(42).last_visitied_level, 4);
    EXPECT_EQ(file_value().get("items").get(42).get("last_visitied_level"), util::value(4));
    EXPECT_EQ(notified, 1);

    // The number of writes is compared because the file would look the same if it had been saved
    // again unchanged.
    auto writes = engine::files().writes().size();
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "quests", 1);
    EXPECT_EQ(engine::files().writes().size(), writes);
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(tracker::categories().count("quests"));
}

TEST_F(upgrades_tracker_test, the_reset_keeps_the_records_and_the_signal_goes_with_the_game) {
    log_in_at(5);
    tracker::init();
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "items", 1);
    int notified = 0;
    auto handle = tracker::list_updated().connect([&] { ++notified; });
    // A session reset is the smaller one: the visited levels survive it, while the listeners are
    // let go. The delivery below changes a record as usual, but the counter stays at 0 although
    // the handle still exists.
    velmora2::reset_session_records();
    EXPECT_TRUE(tracker::initialised());
    EXPECT_EQ(tracker::categories().at("items").at(1).last_visitied_level, 5);
    tracker::add_delivered_item("items", 1, 2);
    EXPECT_EQ(notified, 0);
}

// The name labels the case, and the text is the whole content of the save file.
struct garbled_case {
    const char* name;
    const char* text;
};
void PrintTo(const garbled_case& c, std::ostream* os) { *os << c.name; }

class garbled_files : public upgrades_tracker_test, public ::testing::WithParamInterface<garbled_case> {};

TEST_P(garbled_files, are_moved_aside_logged_and_read_as_a_fresh_state) {
    ASSERT_TRUE(engine::files().write(tracker::file_path, GetParam().text));
    log_in_at(5);
    tracker::init();
    EXPECT_FALSE(engine::files().exists(tracker::file_path));
    // The text is moved unchanged, so what could not be read is still there to be looked at.
    EXPECT_EQ(engine::files().read(tracker::bad_file_path), std::string(GetParam().text));
    auto errors = log_texts(engine::log_level::error);
    // Stops the test here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/home/upgrades_tracker.sv"), std::string::npos) << errors[0];
    // One bad value discards the whole file and not just its own record: every record has to be
    // back at its starting state.
    for (const auto& [category, records] : tracker::categories())
        for (const auto& [key, r] : records) EXPECT_EQ(r, tracker::visit_record{}) << category << " " << key;
    // The same seven as on a first start at level 5, so the broken file has no say in what is new.
    EXPECT_EQ(tracker::new_items(q(5, "items")).second, 7);
    // The next save writes a good file again.
    tracker::visited_subcategory(*velmora2::Player_GetInstance(), "items", 1);
    EXPECT_TRUE(engine::read_table_dump(file_text()).ok());
}

// The cases go from the outside in: text that is not a plain returned table, then a wrong shape
// for a category, key or record, then a level or delivered id of the wrong kind or range. A list
// with one good id and one bad one, { 1, "x" }, is refused as a whole.
INSTANTIATE_TEST_SUITE_P(
    cases, garbled_files,
    ::testing::Values(
        garbled_case{"truncated", "return { [\"items\"] = { [1] = { [\"last_visitied_level\"] = 3"},
        garbled_case{"code", "os.execute(\"rm -rf /\") return {}"},
        garbled_case{"not_a_table", "return 5"},
        garbled_case{"category_not_a_table", "return { [\"items\"] = \"all\" }"},
        garbled_case{"text_subcategory", "return { [\"items\"] = { [\"one\"] = { [\"last_visitied_level\"] = 2 } } }"},
        garbled_case{"record_not_a_table", "return { [\"items\"] = { [1] = 3 } }"},
        garbled_case{"fractional_level", "return { [\"items\"] = { [1] = { [\"last_visitied_level\"] = 2.5 } } }"},
        garbled_case{"level_out_of_range", "return { [\"items\"] = { [1] = { [\"last_visitied_level\"] = 5000 } } }"},
        garbled_case{"text_level", "return { [\"skills\"] = { [1] = { [\"last_visitied_level\"] = \"5\" } } }"},
        garbled_case{"delivered_not_a_list", "return { [\"items\"] = { [1] = { [\"freshly_delivered\"] = 4 } } }"},
        garbled_case{"delivered_text_id", "return { [\"items\"] = { [1] = { [\"freshly_delivered\"] = { 1, \"x\" } } } }"},
        garbled_case{"delivered_negative_id", "return { [\"items\"] = { [1] = { [\"freshly_delivered\"] = { -3 } } } }"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
