/*
 * Exercises the saved state that remembers which item in delivery each equipment slot shows,
 * together with the session's lists of unlocked slots and skills. The cases put deliveries into
 * the player's state, call the functions that assign or clear items, then compare the memory, the
 * orders given to fake widgets, the number of file writes and the file's content. Assigning an
 * item writes the whole state, while the session lists change in memory only and travel with the
 * next write. Dropping the process records stands for a restart, after which the state is read
 * from the file again.
 */
#include "game/scripts/velmora2/equipment_view_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/table_dump.hpp"
#include "game/scripts/lib/records.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "tests/support/session.hpp"

namespace {

namespace evs = velmora2::equipment_view_state;

// A slot widget that shows what it is told and records each order.
class fake_slot : public evs::delivering_slot_widget {
public:
    explicit fake_slot(int shown = -1) : shown(shown) {}
    int getDeliveringItemID() const override { return shown; }
    // Updates what is shown and keeps the order, so a case can tell a widget that was told the
    // same item again from one that was told nothing.
    void setDeliveringItem(int item_id) override {
        shown = item_id;
        told.push_back(item_id);
    }
    int shown;
    std::vector<int> told;
};

// Items of the shipped data by slot type: 1 and 2 (type 1), 3 and 4 (type 2), 5 and 6 (type 3),
// 7 and 8 (type 4); slot n takes type n, slots 1 and 2 unlock at level 2, slot 3 at 3.
class equipment_view_state_test : public velmora_test::session {
protected:
    // The records go before the login, so no state loaded by an earlier case is still in memory
    // when the player appears.
    void SetUp() override {
        session::SetUp();
        velmora2::reset_process_records();
        log_in();
    }
    void TearDown() override {
        velmora2::reset_process_records();
        session::TearDown();
    }

    static double now() { return velmora2::server_time(); }
    static velmora2::player& player() { return *velmora2::Player_GetInstance(); }

    // Items in delivery, each with its arrival as seconds from now.
    static void deliver(std::vector<std::pair<int, double>> items) {
        // Works on a copy of the player's state and hands it back whole, as a server answer would
        // arrive. Deliveries already there stay, because the new ones are appended.
        auto state = player().state();
        for (auto [id, in] : items) state.item_deliveries.push_back({id, now() + in});
        velmora2::native::receive_player_state(state);
    }

    static std::size_t writes() { return engine::files().writes().size(); }
    // A file that does not exist is read as empty text. The content goes through the table reader
    // and not through the state's own loader, so the cases see what was really written.
    static util::value file_value() {
        return engine::read_table_dump(engine::files().read(evs::file_path).value_or("")).value;
    }
};

TEST_F(equipment_view_state_test, a_fresh_state_is_written_whole_and_reads_back_after_a_restart) {
    // Reading a slot does not create the file, and neither do the two unlocks below; the first
    // write comes with set_item_id, which takes the unlocks along.
    EXPECT_EQ(evs::get_item_id(player(), 3), evs::no_item);
    EXPECT_FALSE(engine::files().exists(evs::file_path));
    evs::session::unlock_slots_for_level(2);
    evs::session::unlock_skill_level(4);
    evs::set_item_id(player(), 3, 5);
    auto v = file_value();
    EXPECT_EQ(v.get("delivering"), util::value(util::table{{3, 5}}));
    EXPECT_EQ(v.get("slots"), util::value::make_table());
    EXPECT_EQ(v.get("stats"), util::value::make_table());
    // Level 2 unlocks slots 1 and 2, and the list holds the slot ids in the order of unlocking.
    EXPECT_EQ(v.get("session").get("slots"), util::value(util::table{{1, 1}, {2, 2}}));
    EXPECT_EQ(v.get("session").get("skills"), util::value(util::table{{1, 4}}));

    auto before = evs::load_state();
    // Forgets the state in memory, so the next read has to load the file.
    velmora2::reset_process_records();
    EXPECT_FALSE(evs::loaded());
    EXPECT_EQ(evs::get_item_id(player(), 3), 5);
    EXPECT_EQ(evs::load_state(), before);
    EXPECT_EQ(evs::session::slot(2), 2);
    // The answer is the position in the list and not the id: skill 4 was the first one unlocked,
    // so it gives 1.
    EXPECT_EQ(evs::session::skill(4), 1);
}

TEST_F(equipment_view_state_test, the_session_lists_change_in_memory_and_reach_the_file_with_the_next_write) {
    // Writes the file once while both session lists are still empty; the check of the file further
    // down relies on that.
    evs::set_item_id(player(), 1, 1);
    evs::session::unlock_slots_for_level(2);
    EXPECT_EQ(evs::session::slot(1), 1);
    EXPECT_EQ(evs::session::slot(2), 2);
    EXPECT_EQ(evs::session::slot(3), 0);
    evs::session::unlock_slots_for_level(3);
    // Level 3 adds slot 3 behind slots 1 and 2, so its position is 3. An id that is not in the
    // list gives 0, as slot 3 did before.
    EXPECT_EQ(evs::session::slot(3), 3);
    EXPECT_EQ(evs::session::skill(6), 0);
    evs::session::unlock_skill_level(6);
    EXPECT_EQ(evs::session::skill(6), 1);

    auto count = writes();
    evs::session::clear("slots");
    EXPECT_EQ(evs::session::slot(1), 0);
    EXPECT_EQ(writes(), count);
    EXPECT_EQ(file_value().get("session").get("slots"), util::value::make_table());  // the last write had none
    evs::flush_state();
    EXPECT_EQ(file_value().get("session").get("skills"), util::value(util::table{{1, 6}}));

    // An unknown list name is logged and clears nothing, so skill 6 keeps its position.
    evs::session::clear("everything");
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 1u);
    EXPECT_EQ(evs::session::skill(6), 1);
}

TEST_F(equipment_view_state_test, update_slots_gives_a_free_slot_the_soonest_item_of_its_type) {
    // Items 5 and 6 both fit slot 3, and 6 wins because it arrives in 50 seconds against 100. Item
    // 3 arrives soonest of all but is of type 2, so it is no candidate for slot 3.
    deliver({{5, 100}, {6, 50}, {3, 10}});
    fake_slot slot3, slot2(4);  // slot 2 already shows item 4
    auto count = writes();
    evs::update_slots(player(), {{3, &slot3}, {2, &slot2}});
    EXPECT_EQ(evs::get_item_id(player(), 3), 6);
    EXPECT_EQ(slot3.told, std::vector<int>{6});
    // Slot 2 records nothing: it keeps showing what it showed, and item 3 is not given to it.
    EXPECT_EQ(evs::get_item_id(player(), 2), evs::no_item);
    EXPECT_TRUE(slot2.told.empty());
    // One write covers the whole call, however many slots were passed.
    EXPECT_EQ(writes(), count + 1);
    EXPECT_EQ(file_value().get("delivering"), util::value(util::table{{3, 6}}));
}

TEST_F(equipment_view_state_test, an_item_one_widget_shows_is_never_given_to_another) {
    deliver({{5, 100}});
    fake_slot slot1(5), slot3;  // slot 1 shows item 5 (of type 3)
    // Item 5 is of type 3 and the only candidate for slot 3, but slot 1 already shows it, so slot
    // 3 stays empty and its widget gets no order.
    evs::update_slots(player(), {{1, &slot1}, {3, &slot3}});
    EXPECT_EQ(evs::get_item_id(player(), 3), evs::no_item);
    EXPECT_TRUE(slot3.told.empty());
}

TEST_F(equipment_view_state_test, an_item_due_now_is_still_in_delivery_for_update_slots_and_arrived_for_reset_delivered) {
    // The two functions treat the exact moment of arrival differently. With 0 seconds left item 5
    // can still be assigned by update_slots, yet reset_delivered takes it as arrived, hands it to
    // the player and tells the widget -1.
    deliver({{5, 0}, {6, -1}});
    fake_slot slot3;
    evs::update_slots(player(), {{3, &slot3}});
    EXPECT_EQ(evs::get_item_id(player(), 3), 5);  // 6 has arrived already and is no candidate
    EXPECT_EQ(slot3.told, std::vector<int>{5});

    evs::reset_delivered(player(), {{3, &slot3}});
    EXPECT_EQ(evs::get_item_id(player(), 3), evs::no_item);
    EXPECT_EQ(slot3.told, (std::vector<int>{5, -1}));
    EXPECT_TRUE(player().ownsItem(5));
    // Only the item recorded for a slot is handed over; item 6 was never recorded, so it stays
    // pending although its time has passed.
    EXPECT_EQ(player().getPendingItems().size(), 1u);
}

TEST_F(equipment_view_state_test, reset_delivered_keeps_an_item_still_on_its_way_and_tells_the_widget) {
    deliver({{5, 1}});
    evs::set_item_id(player(), 3, 5);
    fake_slot slot3, slot1;
    // Counted after set_item_id, which writes by itself, so the one write expected below belongs
    // to reset_delivered.
    auto count = writes();
    evs::reset_delivered(player(), {{3, &slot3}, {1, &slot1}});
    EXPECT_EQ(evs::get_item_id(player(), 3), 5);
    EXPECT_EQ(slot3.told, std::vector<int>{5});
    EXPECT_EQ(slot1.told, std::vector<int>{-1});  // no item: told none, no delivery time asked
    EXPECT_EQ(writes(), count + 1);                // written whether or not anything changed
    EXPECT_FALSE(player().ownsItem(5));
}

TEST_F(equipment_view_state_test, reset_delivered_without_a_widget_changes_only_the_state_and_the_player) {
    deliver({{5, 10}});
    evs::set_item_id(player(), 3, 5);
    // Moves the clock to the very second of arrival, which already counts as delivered.
    velmora2::native::clock().set(now() + 10);
    // A null widget is allowed: the slot is cleared and the item handed over with nobody to tell.
    evs::reset_delivered(player(), {{3, nullptr}});
    EXPECT_EQ(evs::get_item_id(player(), 3), evs::no_item);
    EXPECT_TRUE(player().ownsItem(5));
    EXPECT_TRUE(file_value().get("delivering").as_table().empty());
}

struct best_case {
    const char* name;
    std::optional<int> entry;  // the slot's entry before, none: no entry
    // Seconds until items 5 and 6 arrive; item 6 is the one offered to the slot.
    double old_left, new_left;
    bool replaced;
};
void PrintTo(const best_case& c, std::ostream* os) { *os << c.name; }

class best_item : public equipment_view_state_test, public ::testing::WithParamInterface<best_case> {};

TEST_P(best_item, is_recorded_only_when_it_arrives_strictly_sooner) {
    const auto& c = GetParam();
    // Both items are in delivery in each case, so the outcome depends only on the slot's entry and
    // the two times.
    deliver({{5, c.old_left}, {6, c.new_left}});
    if (c.entry) evs::set_item_id(player(), 3, *c.entry);
    auto count = writes();
    evs::set_best_item_id(player(), 3, 6);
    // The entry is read only when no replacement is expected, so a case without an entry must have
    // replaced set to true.
    EXPECT_EQ(evs::get_item_id(player(), 3), c.replaced ? 6 : *c.entry);
    EXPECT_EQ(writes(), count + (c.replaced ? 1 : 0));
}

// An absent or negative entry loses even to a later item, 80 seconds against 50. A real entry
// gives way only to a strictly earlier one: 49 beats 50, while 50 against 50 keeps item 5 and
// writes nothing.
INSTANTIATE_TEST_SUITE_P(cases, best_item,
                         ::testing::Values(best_case{"no_entry", std::nullopt, 50, 80, true},
                                           best_case{"negative_entry", -1, 50, 80, true},
                                           best_case{"later", 5, 50, 80, false},
                                           best_case{"same_time", 5, 50, 50, false},
                                           best_case{"sooner", 5, 50, 49, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(equipment_view_state_test, mark_item_boosted_forgets_the_slot_that_shows_it_and_writes_only_then) {
    evs::set_item_id(player(), 3, 5);
    evs::set_item_id(player(), 4, 7);
    auto count = writes();
    // No slot holds item 9, so nothing changes and nothing is written.
    evs::mark_item_boosted(player(), 9);
    EXPECT_EQ(writes(), count);
    evs::mark_item_boosted(player(), 5);
    EXPECT_EQ(writes(), count + 1);
    EXPECT_EQ(evs::get_item_id(player(), 3), evs::no_item);
    EXPECT_EQ(evs::get_item_id(player(), 4), 7);
}

// Slot ids run from 1 to 8, and the case tries one just past each end. Each call logs one error
// and writes nothing, and reading slot 9 gives no item.
TEST_F(equipment_view_state_test, a_slot_id_outside_one_to_eight_is_logged_and_not_recorded) {
    auto count = writes();
    evs::set_item_id(player(), 9, 5);
    evs::set_best_item_id(player(), 0, 5);
    EXPECT_EQ(writes(), count);
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 2u);
    EXPECT_EQ(evs::get_item_id(player(), 9), evs::no_item);
}

// Empty text counts as having no state yet, not as damage, so the file is neither moved aside nor
// logged.
TEST_F(equipment_view_state_test, an_empty_file_is_a_fresh_state_and_stays) {
    ASSERT_TRUE(engine::files().write(evs::file_path, ""));
    EXPECT_EQ(evs::load_state(), evs::state{});
    EXPECT_TRUE(engine::files().exists(evs::file_path));
    EXPECT_TRUE(log_texts(engine::log_level::error).empty());
}

struct garbled_case {
    const char* name;
    const char* text;
};
void PrintTo(const garbled_case& c, std::ostream* os) { *os << c.name; }

class garbled_files : public equipment_view_state_test, public ::testing::WithParamInterface<garbled_case> {};

// A file that cannot be accepted is rejected as a whole: its text moves unchanged to the second
// path, one error names the file, and the state starts fresh. The assignment at the end shows that
// the next write creates a good file in the old place.
TEST_P(garbled_files, are_moved_aside_logged_and_read_as_a_fresh_state) {
    ASSERT_TRUE(engine::files().write(evs::file_path, GetParam().text));
    EXPECT_EQ(evs::load_state(), evs::state{});
    EXPECT_FALSE(engine::files().exists(evs::file_path));
    EXPECT_EQ(engine::files().read(evs::bad_file_path), std::string(GetParam().text));
    auto errors = log_texts(engine::log_level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/public/ui/equipment_view_state.lua"), std::string::npos) << errors[0];
    evs::set_item_id(player(), 2, 3);
    EXPECT_EQ(file_value().get("delivering"), util::value(util::table{{2, 3}}));
}

// Each text breaks one rule: a table cut short, a call where data belongs, or a wrong type or
// range in one entry. One bad entry is enough, as with the session slots 2 and 12, where 2 alone
// would pass.
INSTANTIATE_TEST_SUITE_P(
    cases, garbled_files,
    ::testing::Values(garbled_case{"truncated", "return { [\"delivering\"] = { [3] = 5"},
                      garbled_case{"code", "return dofile(\"/etc/passwd\")"},
                      garbled_case{"not_a_table", "return \"state\""},
                      garbled_case{"slot_zero", "return { [\"delivering\"] = { [0] = 5 } }"},
                      garbled_case{"slot_nine", "return { [\"delivering\"] = { [9] = 5 } }"},
                      garbled_case{"text_slot", "return { [\"delivering\"] = { [\"3\"] = 5 } }"},
                      garbled_case{"fractional_item", "return { [\"delivering\"] = { [3] = 5.5 } }"},
                      garbled_case{"text_item", "return { [\"delivering\"] = { [3] = \"5\" } }"},
                      garbled_case{"stats_not_a_table", "return { [\"stats\"] = 1 }"},
                      garbled_case{"session_not_a_table", "return { [\"session\"] = true }"},
                      garbled_case{"session_slot_out_of_range", "return { [\"session\"] = { [\"slots\"] = { 2, 12 } } }"},
                      garbled_case{"session_skill_text", "return { [\"session\"] = { [\"skills\"] = { \"x\" } } }"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(equipment_view_state_test, a_state_read_from_the_file_is_used_unchanged) {
    // This file leaves out stats and the session's skills, which come back as empty tables with
    // the next write. The -1 of slot 4 is kept as read, and so is the entry in slots that these
    // cases give no meaning to.
    ASSERT_TRUE(engine::files().write(evs::file_path, R"(return {
  ["delivering"] = { [3] = 5, [4] = -1 },
  ["slots"] = { ["kept"] = true },
  ["session"] = { ["slots"] = { 4 } },
})"));
    EXPECT_EQ(evs::get_item_id(player(), 3), 5);
    EXPECT_EQ(evs::get_item_id(player(), 4), -1);
    // Slot 4 is the only one in the session's list, so its position is 1.
    EXPECT_EQ(evs::session::slot(4), 1);
    evs::flush_state();
    auto v = file_value();
    EXPECT_EQ(v.get("slots").get("kept"), util::value(true));
    EXPECT_EQ(v.get("stats"), util::value::make_table());
    EXPECT_EQ(v.get("session").get("skills"), util::value::make_table());
}

}  // namespace
