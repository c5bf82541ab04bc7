// The rules of the notifications left behind when the player leaves the app.

#include "game/scripts/lifecycle/leave_plan.hpp"

#include <gtest/gtest.h>

#include "game/scripts/ui/format.hpp"
#include "native/core/player.hpp"
#include "tests/game/scripts/lifecycle/busy_world.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::leave_world;
using velmora2::runner_deal;
using velmora2::timed_delivery;

// The two clocks are far apart on purpose. An end time is given in server time and has to be
// turned into a device time by its distance from now: `server_now + 900` becomes `device_now +
// 900`, which is 5'900.
constexpr double server_now = 1'700'000'000;
constexpr double device_now = 5'000;

class leave_plan_test : public velmora_test::dialog_fixture {};

struct expected_notification {
    std::string name;
    std::string text;
    double time;
};

// Builds the full notifications from the parts that differ between cases, so a comparison also
// covers the prefixed identifier and the title.
std::vector<engine::local_notification> expected(const std::vector<expected_notification>& list) {
    std::vector<engine::local_notification> out;
    for (const auto& e : list)
        out.push_back({velmora2::notification_identifier(e.name), "Velmora", e.text, e.time});
    return out;
}

TEST_F(leave_plan_test, identifiers_carry_the_app_prefix) {
    // Written out in full, because `expected` builds its identifiers with the same function and
    // would not notice a changed prefix.
    EXPECT_EQ(velmora2::notification_identifier(velmora2::COME_BACK_1), "com.korvath.velmora2.intent.COME_BACK_1");
}

TEST_F(leave_plan_test, an_empty_world_gets_the_three_come_backs_only) {
    // The fields in order are the two clocks, items, crew, heat cooldown and runners. Empty lists
    // and a cooldown of 0 add nothing to the three come-backs.
    leave_world w{server_now, device_now, {}, {}, 0, {}};
    EXPECT_EQ(velmora2::leave_notifications(w),
              expected({{"COME_BACK_1", text("KEY_COME_BACK_1_NOTIFICATION"), device_now + 86'400},
                        {"COME_BACK_2", text("KEY_COME_BACK_2_NOTIFICATION"), device_now + 259'200},
                        {"COME_BACK_3", text("KEY_COME_BACK_3_NOTIFICATION"), device_now + 604'800}}));
}

TEST_F(leave_plan_test, a_busy_world_names_the_last_arrivals_the_heat_and_the_first_deal) {
    leave_world w;
    w.server_now = server_now;
    w.device_now = device_now;
    // Items in 1 h, 3 h and one already arrived: the 3 h one is named.
    w.pending_items = {{"Burner Phone", server_now + 3'600}, {"Armored Van", server_now + 10'800},
                       {"Old Radio", server_now - 5}};
    // Crew: equal latest times keep the first found.
    w.pending_skills = {{"Accountant", server_now + 600}, {"Lookout", server_now + 900}, {"Driver", server_now + 900}};
    // A duration in seconds and not a point in time, so it is added to the device clock directly:
    // 5'000 + 1'234.5 gives 6'234.5.
    w.heat_cooldown = 1'234.5;
    // Runners: idle, ends in 5 min (selling), passed and not collected, ends in 2 min (buying).
    w.runners = {{velmora2::CourierStateNotOccupied, server_now + 10, "", 0, 0},
                 {velmora2::CourierStateSelling, server_now + 300, "", 0, 1'250},
                 {velmora2::CourierStatePurchasing, server_now - 1, "Weed", 3, 0},
                 {velmora2::CourierStatePurchasing, server_now + 120, "Weed", 12, 0}};
    const auto m = [&](std::string_view key, auto... args) { return engine::messages().lookup(key, args...); };
    // The deliveries take the latest arrival and the deal takes the earliest end. Of the runners,
    // the idle one at +10 s and the passed one at -1 s are left out, so +120 s wins over +300 s
    // and the text names 12 Weed instead of the money.
    EXPECT_EQ(velmora2::leave_notifications(w),
              expected({{"COME_BACK_1", text("KEY_COME_BACK_1_NOTIFICATION"), device_now + 86'400},
                        {"COME_BACK_2", text("KEY_COME_BACK_2_NOTIFICATION"), device_now + 259'200},
                        {"COME_BACK_3", text("KEY_COME_BACK_3_NOTIFICATION"), device_now + 604'800},
                        {"EQUIPMENT_DELIVERY", m("KEY_EQUIPMENT_DELIVERY_NOTIFICATION", "Armored Van"),
                         device_now + 10'800},
                        {"SKILL_DELIVERY", m("KEY_SKILL_DELIVERY_NOTIFICATION", "Lookout"), device_now + 900},
                        {"HEAT_DROP", text("KEY_POLICE_SAFE_NOTIFICATION"), device_now + 1'234.5},
                        {"DEAL_FINISHED", "12 Weed delivered, boss!", device_now + 120}}));
}

// Covers which runners count as busy, which of them is named and whether the text speaks of goods
// or money. Items, crew and heat stay empty, so a fourth notification can come from nothing but
// the runners.
TEST_F(leave_plan_test, the_deal_notification_by_runner_state) {
    struct deal_case {
        const char* name;
        std::vector<runner_deal> runners;
        // Empty when the case must leave no deal notification.
        std::optional<expected_notification> deal;
    };
    const std::vector<deal_case> cases = {
        {"selling names the money",
         {{velmora2::CourierStateSelling, server_now + 60, "", 0, 1'250}},
         expected_notification{"DEAL_FINISHED", engine::messages().lookup("KEY_MONEY_DELIVERED_NOTIFICATION",
                                                                          ui::format::currency_string(1'250)),
                               device_now + 60}},
        {"equal end times keep the first",
         {{velmora2::CourierStatePurchasing, server_now + 60, "Weed", 2, 0},
          {velmora2::CourierStateSelling, server_now + 60, "", 0, 9}},
         expected_notification{"DEAL_FINISHED", "2 Weed delivered, boss!", device_now + 60}},
        {"a chased runner counts as busy, with its money",
         {{velmora2::CourierStateChased, server_now + 30, "", 0, 40}},
         expected_notification{"DEAL_FINISHED", engine::messages().lookup("KEY_MONEY_DELIVERED_NOTIFICATION",
                                                                          ui::format::currency_string(40)),
                               device_now + 30}},
        {"ending exactly now gives nothing", {{velmora2::CourierStateSelling, server_now, "", 0, 5}}, std::nullopt},
        {"idle runners give nothing", {{velmora2::CourierStateNotOccupied, server_now + 60, "", 0, 5}}, std::nullopt},
    };
    for (const auto& c : cases) {
        leave_world w{server_now, device_now, {}, {}, 0, c.runners};
        auto list = velmora2::leave_notifications(w);
        // The three come-backs are there in each case; stopping on a shorter list also keeps
        // `back()` below from reading an empty one.
        ASSERT_GE(list.size(), 3u) << c.name;
        if (!c.deal) {
            EXPECT_EQ(list.size(), 3u) << c.name;
            continue;
        }
        ASSERT_EQ(list.size(), 4u) << c.name;
        // The deal comes last in the list, after the come-backs.
        EXPECT_EQ(list.back(), expected({*c.deal}).front()) << c.name;
    }
}

TEST_F(leave_plan_test, nothing_after_the_now_schedules_no_delivery_and_no_cool_heat) {
    // The item arrives exactly at `server_now` and the crew member 100 s before it. Both count as
    // arrived, since a delivery must lie strictly after now to be announced.
    leave_world w{server_now, device_now, {{"Old Radio", server_now}}, {{"Driver", server_now - 100}}, 0, {}};
    EXPECT_EQ(velmora2::leave_notifications(w).size(), 3u);
    // A cooldown below zero is treated like 0, so no notification is scheduled in the past.
    w.heat_cooldown = -3;
    EXPECT_EQ(velmora2::leave_notifications(w).size(), 3u);
}

// The world as the player object holds it after the server's answer: two items in delivery,
// a crew member on the way, cooling heat and three runners, named through the databases.
class leave_world_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        // Starts the session but delivers no player state; a test that needs a player sends one
        // itself.
        start_session();
    }
};

TEST_F(leave_world_test, reads_the_player_and_names_through_the_databases) {
    // Arrival times in the player's state are server times, so the world is filled and read with
    // the same `now`. The device clock is just passed through to the result.
    const double now = velmora_test::native_session::start_time;
    velmora2::player_state st;
    st.id = "p1";
    velmora_test::fill_busy_world(st, now);
    velmora2::native::receive_player_state(st);

    auto w = velmora2::read_leave_world(now, device_now);
    ASSERT_EQ(w.pending_items.size(), 2u);
    // The state refers to items by id, and the reader has already put the display name in its
    // place, so the planning step needs no database.
    EXPECT_EQ(w.pending_items[1].name, "Street Jacket");
    EXPECT_DOUBLE_EQ(w.pending_items[1].time, now + 10'800);
    ASSERT_EQ(w.pending_skills.size(), 1u);
    // The name is that of the group skill 2 belongs to, looked up by its title key, and not a name
    // of the single skill.
    EXPECT_EQ(w.pending_skills[0].name,
              velmora2::StringsDatabase().get(velmora2::SkillsDatabase().findGroupBySkillId(2)->getTitleKey()));
    EXPECT_DOUBLE_EQ(w.heat_cooldown, 100);
    ASSERT_EQ(w.runners.size(), 3u);
    EXPECT_EQ(w.runners[1].commodity_name, "Weed");
    EXPECT_EQ(w.runners[0].money, 800);

    auto list = velmora2::leave_notifications(w);
    // With everything present the positions are fixed: 0 to 2 come-backs, 3 equipment, 4 crew, 5
    // heat and 6 deal. The checks below rely on these indexes.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[3].text, engine::messages().lookup("KEY_EQUIPMENT_DELIVERY_NOTIFICATION", "Street Jacket"));
    EXPECT_DOUBLE_EQ(list[3].time, device_now + 10'800);
    EXPECT_DOUBLE_EQ(list[5].time, device_now + 100);
    EXPECT_EQ(list[6].text, "12 Weed delivered, boss!");
    EXPECT_DOUBLE_EQ(list[6].time, device_now + 120);
}

// No player state has been received here, so the reader must cope with a missing player. A count
// of 3 also shows that the heat cooldown it returns is not above zero.
TEST_F(leave_world_test, without_a_player_only_the_clocks) {
    auto w = velmora2::read_leave_world(1, 2);
    EXPECT_TRUE(w.pending_items.empty() && w.pending_skills.empty() && w.runners.empty());
    EXPECT_EQ(velmora2::leave_notifications(w).size(), 3u);
}

}  // namespace
