/*
 * Feeds a player through the two ways its data can arrive, a login reply built from nodes and a
 * state handed over directly, and reads the result back through the player's getters. The getters
 * that depend on time take the moment as an argument, so cooling and expiry are checked without
 * moving a clock. A bad field must stop the login before a player exists, and listeners hear of
 * runners when the runners themselves changed. The heat levels and the skills database are checked
 * on their own, without a player.
 */
#include <gtest/gtest.h>

#include "native/core/player.hpp"
#include "tests/support/signal_spy.hpp"
#include "tests/support/session.hpp"

namespace {

using velmora2::xml_node;
namespace p = velmora2::native::protocol;

class player_parts_test : public velmora_test::session {
protected:
    static xml_node leaf(std::string_view n, util::value v) { return xml_node::leaf(std::string(n), std::move(v)); }
    static xml_node el(std::string_view n, std::vector<xml_node> c) { return xml_node::element(std::string(n), std::move(c)); }

    // A login reply whose player carries the optional parts.
    static std::vector<xml_node> reply_with(std::vector<xml_node> parts) {
        // The player node is the last of the reply; parts added anywhere else would not belong to
        // the player.
        auto reply = login_reply();
        for (auto& part : parts) reply.back().children.push_back(std::move(part));
        return reply;
    }
};

TEST_F(player_parts_test, a_login_reply_fills_runners_crew_boosts_and_heat) {
    log_in(reply_with(
        {el(p::couriers, {el(p::courier, {leaf(p::id, 1), leaf(p::courier_tag, 3), leaf(p::courier_state, 1), leaf(p::end_time, start_time + 60)}),
                          el(p::courier, {leaf(p::id, 2), leaf(p::courier_tag, 4), leaf(p::courier_state, 0), leaf(p::end_time, 0)})}),
         el(p::skills, {el(p::skill, {leaf(p::id, 3), leaf(p::skill_level, 2)})}),
         el(p::bonuses,
            {el(p::bonus, {leaf(p::bonus_type, "CashBoostBonus"), leaf(p::start_time, 0), leaf(p::end_time, 0),
                           el(p::modifiers, {el(p::modifier, {leaf(p::modifier_name, "x1.5"), leaf(p::modifier_value, 0.5),
                                                              leaf(p::start_time, start_time - 1),
                                                              leaf(p::end_time, start_time + 100)})})})}),
         el(p::police_exposure, {leaf(p::exposure_points, 50), leaf(p::exposure_max_points, 100),
                                 leaf(p::exposure_cooldown_rate, 0.5), leaf(p::exposure_time, start_time),
                                 leaf(p::exposure_price_per_point, 0.2)})}));
    auto pl = velmora2::Player_GetInstance();
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->getCouriersCount(), 2);
    EXPECT_EQ(pl->getBusyCouriersCount(), 1);
    EXPECT_EQ(pl->getCourierAt(0)->getEndTime(), start_time + 60);
    // The argument is a position, not an id: two runners fill positions 0 and 1, so 2 is past the
    // end and gives null.
    EXPECT_EQ(pl->getCourierAt(2).get(), nullptr);
    EXPECT_EQ(pl->getSkillLevel(3), 2);
    EXPECT_EQ(pl->getSkillLevel(1), 0);
    auto* boost = dynamic_cast<const velmora2::ModifierBonus*>(pl->getBonus("CashBoostBonus").get());
    ASSERT_NE(boost, nullptr);
    // The bonus itself was sent with zero start and end times, so the value and the end time come
    // from its modifier.
    EXPECT_DOUBLE_EQ(boost->getCurrentModifierValue(start_time), 0.5);
    EXPECT_EQ(boost->getClosestModifierEndTime(start_time), start_time + 100);
    EXPECT_DOUBLE_EQ(boost->getEndTime(1.5), start_time + 100);
    EXPECT_DOUBLE_EQ(boost->getCurrentModifierValue(start_time + 100), 0);  // end excluded
    // With no modifier running there is no closest end, so the optional is empty instead of
    // holding a time gone by.
    EXPECT_FALSE(boost->getClosestModifierEndTime(start_time + 100).has_value());
    EXPECT_EQ(pl->getBonus("RespectBoostBonus").get(), nullptr);
    auto heat = pl->getPoliceExposure();
    // Heat cools with time: 50 points less 20 * 0.5 leaves 40, and 40 of 100 is 0.4. At a rate of
    // 0.5 those 40 points need another 80. Long after that the value stays at 0 and does not turn
    // negative.
    EXPECT_DOUBLE_EQ(heat->getHeatValue(start_time + 20), 0.4);
    EXPECT_DOUBLE_EQ(heat->getCooldownTime(start_time + 20), 80);
    EXPECT_DOUBLE_EQ(heat->getHeatValue(start_time + 1000), 0);
}

TEST_F(player_parts_test, a_part_with_a_bad_field_is_an_incomplete_reply) {
    // State 9 is not an accepted runner state. One such field fails the whole login, and the
    // reported error names the path to it.
    log_in(reply_with({el(p::couriers, {el(p::courier, {leaf(p::id, 1), leaf(p::courier_tag, 3), leaf(p::courier_state, 9), leaf(p::end_time, 0)})})}));
    EXPECT_FALSE(velmora2::Player_IsCreated());
    ASSERT_EQ(callbacks->calls.size(), 1u);
    EXPECT_NE(callbacks->calls[0].find("couriers/courier/state"), std::string::npos) << callbacks->calls[0];
}

TEST_F(player_parts_test, the_courier_signal_runs_only_when_the_runners_change) {
    velmora2::player_state s;
    s.id = "p1";
    s.couriers = {{1, velmora2::CourierStateNotOccupied, 0}};
    velmora2::native::receive_player_state(s);
    auto pl = velmora2::Player_GetInstance();
    int courier_calls = 0;
    auto c = velmora2::native::connect_scoped(pl->getCourierStateChangedSignalProxy(), [&] { ++courier_calls; });
    // Only the money differs from the state before, so the runners' signal must stay quiet.
    s.money = 10;
    velmora2::native::receive_player_state(s);
    EXPECT_EQ(courier_calls, 0);
    s.couriers[0].state = velmora2::CourierStateSelling;
    // While updates are locked the new state is held back; unlocking applies it and sends the
    // signal once.
    pl->lockUpdates();
    velmora2::native::receive_player_state(s);
    EXPECT_EQ(courier_calls, 0);
    pl->unlockUpdates();
    EXPECT_EQ(courier_calls, 1);
    EXPECT_EQ(pl->getBusyCouriersCount(), 1);
}

// A quarter's lower edge belongs to the higher level, so 0.249 is still level 1 and 0.25 is level
// 2. Full heat would start a fifth quarter and is held at 4.
TEST_F(player_parts_test, heat_levels_by_quarter) {
    struct {
        double heat;
        int level;
    } cases[] = {{0, 1}, {0.249, 1}, {0.25, 2}, {0.5, 3}, {0.75, 4}, {1, 4}};
    for (const auto& c : cases) EXPECT_EQ(velmora2::PoliceExposure::getHeatLevel(c.heat), c.level) << c.heat;
}

TEST_F(player_parts_test, the_wallet_skill_of_the_skills_database) {
    auto group = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP");
    ASSERT_TRUE(group);
    auto wallet = group->getSkill("WALLET");
    ASSERT_TRUE(wallet);
    EXPECT_DOUBLE_EQ(wallet->getLevel(1)->getValue(), 2000);
    EXPECT_DOUBLE_EQ(wallet->getLevel(9)->getValue(), 1000000);
    // Levels count from 1 and the wallet ends at 9. A level past the end gives null, as unknown
    // skill and group names do.
    EXPECT_EQ(wallet->getLevel(10).get(), nullptr);
    EXPECT_EQ(velmora2::SkillsDatabase().findGroupBySkillId(wallet->getId()), group);
    EXPECT_EQ(group->getSkill("NONE").get(), nullptr);
    EXPECT_EQ(velmora2::SkillsDatabase().getGroup("NONE").get(), nullptr);
}

}  // namespace
