// The simulated server's world as typed records: a world file saved before the records existed
// (data/world_saved_before_records.dump, written by the server of that time after a session
// with crew, items, own prices, a bust, a chased trip and passive deals) reads into the same
// player, writes back in the same form, and starts the server on the same game.

#include "native/server/simulated_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <sstream>

#include "engine/core/file_store.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace sw = velmora2::native::server_world;

// The path starts at the source directory, so the test does not depend on where it is run from.
// The text is returned as it stands, unparsed, so that one test can hand the server the old file
// itself.
std::string saved_before_records() {
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/native/server/data/world_saved_before_records.dump");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses the file anew at each call, so a caller may change its value without touching another's.
util::value saved_value() {
    auto parsed = engine::read_table_dump(saved_before_records());
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.value;
}

TEST(simulated_records, a_world_saved_before_the_records_reads_into_the_same_player) {
    auto read = sw::read_world(saved_value());
    // The result holds either a world or a problem text. The assert has to come before the
    // dereference below.
    ASSERT_TRUE(read.value) << read.problem;
    const sw::world& w = *read.value;
    EXPECT_EQ(w.players_made, 1);
    EXPECT_EQ(w.sessions_made, 2);
    EXPECT_EQ(w.deals_made, 1);
    EXPECT_EQ(w.runs_made, 1);
    EXPECT_EQ(w.passive_deals_made, 4);
    EXPECT_EQ(w.pending_made, 1);
    // A missing clock becomes 0 and fails the comparison, where a plain dereference would be
    // undefined.
    EXPECT_DOUBLE_EQ(w.clock.value_or(0), 1700007200.15);
    ASSERT_EQ(w.accounts.size(), 1u);
    // Accounts are kept under the identity that logs in, here the device; the player's own id,
    // "p1", is a field inside.
    EXPECT_EQ(w.accounts.front().first, "device:headless-device");

    const sw::account& a = w.accounts.front().second;
    EXPECT_EQ(a.id, "p1");
    EXPECT_EQ(a.nickname, "Hustler1");
    EXPECT_EQ(a.level, 5);
    EXPECT_EQ(a.money, 3186);
    EXPECT_EQ(a.max_money, 2000);
    EXPECT_EQ(a.gold, 43);
    EXPECT_EQ(a.fame, 0) << "absent: none earned yet";
    EXPECT_EQ(a.skills, (std::map<std::string, std::int64_t>{{"COURIERS", 1}, {"ITEM", 1}, {"WALLET", 1}}));
    EXPECT_EQ(a.storage, (std::map<std::int64_t, std::int64_t>{{1, 10}, {2, 10}}));
    // Both are optional and are read through just below, so the test must end here if either is
    // missing.
    ASSERT_TRUE(a.location && a.tile);
    EXPECT_DOUBLE_EQ(a.location->latitude, 52.52);
    EXPECT_EQ(a.tile->zoom, std::optional<int>(14));
    EXPECT_EQ(a.tile->x, 8802);
    EXPECT_EQ(a.tile->y, 5373);
    EXPECT_DOUBLE_EQ(a.heat, 2.14);
    EXPECT_TRUE(a.heat_time.has_value());
    EXPECT_TRUE(a.last_seen.has_value());

    // The quests are a list of id and record, not a map, because their order carries meaning and
    // has to survive the reading.
    ASSERT_EQ(a.quests.size(), 2u);
    EXPECT_EQ(a.quests[0].first, "street_run-1") << "in the order offered";
    EXPECT_EQ(a.quests[1].first, "night_shift-2");
    EXPECT_EQ(a.quests[0].second.cash, 120);
    EXPECT_TRUE(a.quests[1].second.progress_started);
    EXPECT_EQ(a.quests_made, 2);
    // Saved before quests had tasks: timed, activated at their offer, with nothing to do.
    EXPECT_EQ(a.quests[0].second.kind, "TimedQuest");
    EXPECT_TRUE(a.quests[0].second.activated);
    EXPECT_TRUE(a.quests[0].second.tasks.empty());

    // The count is asserted first, since at() throws for a missing key.
    ASSERT_EQ(a.couriers.count(1), 1u);
    const sw::runner_deal& trip = a.couriers.at(1);
    // A stored deal may or may not be a trip. trip_of gives the trip's details when the deal has
    // them and nothing otherwise, so the result is tested before use.
    auto run = sw::trip_of(trip);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->kind, velmora2::CourierStateSelling);
    EXPECT_TRUE(run->chase_at.has_value());
    EXPECT_FALSE(run->busted);
    EXPECT_EQ(run->shop_id, "shop-npc-14-8802-5373-5");
    EXPECT_EQ(trip.boost_gold, 4);
    EXPECT_EQ(trip.respect, 12);

    ASSERT_TRUE(a.bust);
    EXPECT_EQ(a.bust->slot, 1);
    EXPECT_EQ(a.bust->items, 1);
    EXPECT_TRUE(a.bust->fb_share);
    EXPECT_DOUBLE_EQ(a.bust->payoff_price, 1);
    EXPECT_FALSE(a.bust->on_the_house) << "absent: a bust saved before tutorials named any is paid";

    ASSERT_EQ(a.pending_skills.size(), 1u);
    EXPECT_EQ(a.pending_skills[0].level, 2);
    EXPECT_EQ(a.pending_skills[0].price, 3);
    ASSERT_EQ(a.item_deliveries.size(), 1u);
    EXPECT_EQ(a.item_deliveries[0].id, 2);
    EXPECT_EQ(a.owned_items, std::vector<std::int64_t>{1});
    EXPECT_EQ(a.equipped_items, (std::map<std::int64_t, std::int64_t>{{1, 1}}));
    // As with the couriers, this makes sure of the entry before at() is called on it.
    ASSERT_EQ(a.item_prices.count(1), 1u);
    EXPECT_DOUBLE_EQ(a.item_prices.at(1).sell_price, 40);
    EXPECT_DOUBLE_EQ(a.item_prices.at(1).purchase_price, 25);
    EXPECT_EQ(a.share_claims, std::set<std::string>{"levelUp:5"});
    // The size is fixed before the entry at index 1 is read.
    ASSERT_EQ(a.passive_deals.size(), 4u);
    EXPECT_EQ(a.passive_deals[1].deal_type, "BUYING");
    EXPECT_EQ(a.passive_deals[1].dealer.nickname, "Corner Lab");
    EXPECT_FALSE(a.passive_deals[1].dealer.is_player);
    EXPECT_EQ(a.passive_deals[1].count, 8);
}

// Writes the world to text and reads it back, with one quest changed so that the fields the old
// file lacks are filled too.
TEST(simulated_records, the_stored_form_reads_back_equal) {
    auto first = sw::read_world(saved_value());
    ASSERT_TRUE(first.value) << first.problem;
    // With a quest of this day's records too.
    auto& quest = first.value->accounts.front().second.quests.front().second;
    quest.kind = "Quest";
    quest.activated = false;
    quest.duration = 600;
    quest.character_name = "Big Tony";
    quest.brief = "Bring it.";
    // The two tasks differ in kind, amounts and flag, so a field that is dropped, swapped or given
    // a default shows up in the comparison.
    quest.tasks = {{"BringCommoditiesTask", 1, 3, 1, false, 6}, {"EarnCashTask", 0, 300, 0, true, 6}};
    // Goes through the text form and not just the table, so the writing and parsing of numbers and
    // strings are covered as well.
    auto written = engine::write_table_dump(sw::stored_world(*first.value));
    ASSERT_TRUE(written.ok()) << written.error;
    auto again = sw::read_world(engine::read_table_dump(written.text).value);
    ASSERT_TRUE(again.value) << again.problem;
    // Compares the worlds as a whole, so the fields left as the old file had them are checked
    // along with the changed quest.
    EXPECT_EQ(*again.value, *first.value);
}

// The boosts of each kind and the loan are stored and read back as they were.
TEST(simulated_records, boosts_and_the_loan_read_back_equal) {
    auto first = sw::read_world(saved_value());
    ASSERT_TRUE(first.value) << first.problem;
    auto& a = first.value->accounts.front().second;
    // The saved world serves as the base, and the parts it is tried with here are set by hand,
    // with start and end figures that differ so that a swap would show.
    a.respect_boosts = {{1.0, 100, 200}};
    a.protection = sw::protection_span{150, 250};
    a.loan = sw::loan_state{750, 1250, 250, 9000};
    // Here the table goes straight back to read_world, without the text form in between.
    auto again = sw::read_world(sw::stored_world(*first.value));
    ASSERT_TRUE(again.value) << again.problem;
    EXPECT_EQ(*again.value, *first.value);
    // A loan's debt below 0 is a damaged world.
    auto v = sw::stored_world(*first.value);
    // The same stored form has just read back well, so the debt of -5 is the one thing that can
    // make this world unreadable.
    v["accounts"].as_table().begin()->second["loan"]["debt"] = -5;
    EXPECT_FALSE(sw::read_world(v).value);
}

// Fields an older world lacks take the meaning they always had.
TEST(simulated_records, absent_fields_keep_their_old_meaning) {
    // A world cut down to one account with money and one deal: no level, skills, counters or
    // clock, so the reader has to supply what is missing.
    util::value v = util::table{
        {"accounts",
         util::table{{"device:d",
                      util::table{{"money", 5},
                                  {"couriers", util::table{{"2", util::table{{"state", 2}, {"end_time", 10}, {"money", 120}}}}}}}}}};
    auto read = sw::read_world(v);
    ASSERT_TRUE(read.value) << read.problem;
    const auto& a = read.value->accounts.front().second;
    EXPECT_EQ(a.level, 1);
    // Empty is not the same as a crew without skills: it marks that nothing was stored, so that a
    // new player's crew can be given.
    EXPECT_FALSE(a.skills) << "a profile without crew takes a new player's";
    EXPECT_FALSE(a.heat_time) << "heat without a time keeps its points";
    // The deal itself is kept, and its money is read on the next line; only its reading as a trip
    // gives nothing.
    EXPECT_FALSE(sw::trip_of(a.couriers.at(2))) << "a deal without a start is no trip";
    EXPECT_DOUBLE_EQ(a.couriers.at(2).money, 120);
    EXPECT_FALSE(read.value->clock);
    EXPECT_FALSE(read.value->saved_at) << "a world saved without the real time of its save";
    EXPECT_EQ(a.loan, sw::loan_state{}) << "no loan open";
    EXPECT_FALSE(a.protection);
}

// A stored figure of the wrong kind or out of its range makes the world unreadable, named.
TEST(simulated_records, a_figure_out_of_its_range_or_of_the_wrong_kind_makes_the_world_unreadable) {
    // One way to damage an account. spoil changes the parsed account in place, and field is the
    // path, below the account, that the problem text has to name.
    struct case_t {
        const char* name;
        std::function<void(util::value& account)> spoil;
        const char* field;
    };
    const std::string at = "accounts/device:headless-device/";
    // Most cases change a single figure; the task case adds a whole task table. 1e300 does not fit
    // a 64-bit integer, so it must be refused before any conversion. The smallest integer has no
    // positive counterpart, which would break a check that takes the absolute value first. One
    // above max_figure tries the edge of the bound. The flags must not pass as the numbers 0 or 1.
    const case_t cases[] = {
        {"money as a text", [](util::value& a) { a["money"] = "lots"; }, "money"},
        {"money of 1e300", [](util::value& a) { a["money"] = 1e300; }, "money"},
        {"money the smallest whole number", [](util::value& a) { a["money"] = std::numeric_limits<std::int64_t>::min(); }, "money"},
        {"money above the bound", [](util::value& a) { a["money"] = velmora2::native::protocol::max_figure + 1; }, "money"},
        {"gold below 0", [](util::value& a) { a["gold"] = -1; }, "gold"},
        {"level 0", [](util::value& a) { a["level"] = 0; }, "level"},
        {"level past the table", [](util::value& a) { a["level"] = 13; }, "level"},
        {"goods below 0", [](util::value& a) { a["storage"]["2"] = -3; }, "storage/2"},
        {"a runner's load below 0", [](util::value& a) { a["couriers"]["1"]["items"] = -1; }, "couriers/1/items"},
        {"a runner's cash not finite", [](util::value& a) { a["couriers"]["1"]["money"] = HUGE_VAL; }, "couriers/1/money"},
        {"a bribe as a flag", [](util::value& a) { a["pending_bust"]["payoff_price"] = true; }, "pending_bust/payoff_price"},
        {"a quest's cash below 0", [](util::value& a) { a["quests"]["street_run-1"]["cash"] = -120; }, "quests/street_run-1/cash"},
        {"a quest's task amount below 0",
         [](util::value& a) { a["quests"]["street_run-1"]["tasks"] = util::table{{1, util::table{{"amount", -3}}}}; },
         "quests/street_run-1/tasks/1/amount"},
        {"a passive deal's count below 0", [](util::value& a) { a["passive_deals"][2]["count"] = -8; }, "passive_deals/2/count"},
        {"crew as a number", [](util::value& a) { a["skills"] = 5; }, "skills"},
        {"a trigger as a number", [](util::value& a) { a["active_trigger"] = 3; }, "active_trigger"},
        {"a tutorial step as a flag", [](util::value& a) { a["tutorial_steps"]["CREW"] = true; }, "tutorial_steps/CREW"},
        {"tutorial steps as a text", [](util::value& a) { a["tutorial_steps"] = "all"; }, "tutorial_steps"},
    };
    // No app is started in this test, so the databases are loaded by hand; the case of a level
    // past the table needs the levels.
    velmora2::native::load_databases();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh value for each case, so the damage of one does not carry over and the path named
        // belongs to this case alone.
        auto v = saved_value();
        c.spoil(v["accounts"]["device:headless-device"]);
        auto read = sw::read_world(v);
        EXPECT_FALSE(read.value);
        // rfind with position 0 matches only at the start, so this asks whether the problem begins
        // with the path. The space added after the field closes it: "storage/2 " does not match a
        // problem at "storage/25".
        EXPECT_EQ(read.problem.rfind(at + c.field + " ", 0), 0u) << read.problem;
    }
}

// A suite of its own for tests that put a world file in place before the app starts.
class simulated_records_app : public velmora_test::simulated_app {};

TEST_F(simulated_records_app, a_world_with_a_figure_out_of_range_is_set_aside_and_the_world_starts_afresh) {
    // The file has to be written before start_app, whose server reads it at its start. The
    // services are reset first and the root set after that, so the file goes into this test's data
    // directory.
    engine::reset_services();
    engine::files().set_root(data_dir());
    auto v = saved_value();
    // The value is a whole number and the file parses well. It is the check of the range that must
    // turn the world down, not a broken file.
    v["accounts"]["device:headless-device"]["money"] = std::numeric_limits<std::int64_t>::max();
    ASSERT_TRUE(engine::save_table_dump_file(velmora2::native::world_state_path, v));
    start_app();
    // The refused world is kept under the other path and not lost when the new one starts.
    EXPECT_TRUE(engine::files().exists(velmora2::native::world_state_bad_path));
    ASSERT_TRUE(velmora2::Player_IsCreated());
    EXPECT_EQ(player().getNickname(), "Hustler1");
    // The nickname does not tell the two players apart, as the counting starts again and the saved
    // one was "Hustler1" too. The money does: 500 against the damaged figure.
    EXPECT_EQ(player().getMoney(), 500) << "a new player's";
}

TEST_F(simulated_records_app, the_server_goes_on_with_a_world_saved_before_the_records) {
    engine::reset_services();
    engine::files().set_root(data_dir());
    // Writes the old text byte for byte. Saving a parsed value would already have passed it
    // through today's writer.
    ASSERT_TRUE(engine::files().write(velmora2::native::world_state_path, saved_before_records()));
    start_app();
    // No world set aside means that the old file was accepted as it is.
    EXPECT_FALSE(engine::files().exists(velmora2::native::world_state_bad_path));
    ASSERT_TRUE(velmora2::Player_IsCreated());
    EXPECT_EQ(player().id(), "p1");
    EXPECT_EQ(player().getNickname(), "Hustler1");
    EXPECT_EQ(player().getLevel(), 5);
    EXPECT_EQ(player().getGold(), 43);
    // The same 3186 as in the file: the start and the login neither pay out nor charge anything.
    EXPECT_EQ(player().getMoney(), 3186);
    EXPECT_EQ(player().getStorage(1)->getUsage(), 10);
    // The file holds 2 sessions, and this login made the third. A fresh world would have started
    // from none.
    EXPECT_EQ(sim->world().sessions_made, 3) << "the login went on counting";
    EXPECT_EQ(sim->world().accounts.size(), 1u) << "the same account, not a new player";
}

}  // namespace
