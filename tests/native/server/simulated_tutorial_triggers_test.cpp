// The tutorials the simulated server names by itself (world.json's "tutorials"): each when its
// conditions first hold, in the answer that made them hold, one at a time, and never one the
// player has finished.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/core/player.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/network.hpp"
#include "native/network/tutorial_step.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"

namespace {

namespace net = velmora2::native::network;

class simulated_tutorial_triggers_test : public velmora_test::simulated_app {
protected:
    const velmora2::native::server_world::account& stored() const { return sim->world().accounts.front().second; }
    static std::string trigger() { return player().getActiveTrigger(); }
    // A finished runner whose collection brings `respect`, on an account with these figures.
    void account_with(std::int64_t level, std::int64_t respect_points, std::int64_t money, double heat, std::int64_t respect,
                      std::vector<std::string> finished = {}) {
        const double now = sim->now();
        edit_account([&](util::value& a) {
            a["active_trigger"] = "";
            util::value done = util::value::make_table();
            for (const auto& f : finished) done[f] = true;
            a["finished_tutorials"] = done;
            a["level"] = level;
            a["respect_points"] = respect_points;
            a["money"] = money;
            a["heat"] = heat;
            a["heat_time"] = now;
            a["couriers"] = util::table{{"1", util::table{{"state", 1}, {"end_time", now - 1}, {"commodity_id", 1},
                                                          {"items", 0}, {"money", 0}, {"respect", respect}}}};
        });
    }
    void collect() { EXPECT_EQ(send(net::complete_deal_request(1, net::deal_action_collect, nullptr)), 0); }
    void finish(const std::string& tutorial) {
        net::record_tutorial_step({tutorial, "1_done", true});
        run_network();
    }
};

// The game's rules: PASSIVE_TRADING at rank 3, CREW at rank 4 with the hire's 1500 cash, HEAT
// at a quarter of the heat. The answer in which a condition first holds carries the trigger: the
// collection that reached the rank, or the login that found the heat.
TEST_F(simulated_tutorial_triggers_test, a_rank_cash_or_heat_reached_names_its_tutorial_in_that_answer) {
    struct row {
        const char* why;
        std::int64_t level, respect_points, money;
        double heat;
        std::int64_t respect;
        std::string at_login, named;
    };
    const std::vector<std::string> passive = {"PASSIVE_TRADING"};
    const row rows[] = {
        {"rank 2 names nothing", 1, 90, 500, 0, 20, "", ""},
        {"rank 3 reached", 2, 290, 500, 0, 20, "", "PASSIVE_TRADING"},
        {"rank 4 without the hire's cash", 3, 690, 1499, 0, 20, "", ""},
        {"rank 4 with the hire's cash", 3, 690, 1500, 0, 20, "", "CREW"},
        {"heat under a quarter", 1, 0, 500, 24, 5, "", ""},
        {"heat at a quarter", 1, 0, 500, 26, 5, "HEAT", "HEAT"},
    };
    start_app();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // A player at rank 3 or above has had the rank-3 tutorial already.
        account_with(r.level, r.respect_points, r.money, r.heat, r.respect, r.level >= 3 ? passive : std::vector<std::string>{});
        EXPECT_EQ(trigger(), r.at_login);
        collect();
        EXPECT_EQ(trigger(), r.named) << "the collection's own answer carries it";
        EXPECT_EQ(stored().active_trigger, r.named) << "and the server keeps it";
    }
}

// One trigger at a time, in the rules' order; a finished tutorial is never named again.
TEST_F(simulated_tutorial_triggers_test, a_named_trigger_holds_the_others_back_and_a_finished_one_never_comes_again) {
    start_app();
    account_with(2, 690, 2000, 30, 20);  // the heat now, rank 4 and its cash with the collection
    EXPECT_EQ(trigger(), "HEAT") << "the login found the heat";
    finish("HEAT");
    EXPECT_EQ(trigger(), "") << "the ranks are not reached yet";
    collect();
    EXPECT_EQ(trigger(), "PASSIVE_TRADING") << "two are due now: the first of the list";
    finish("PASSIVE_TRADING");
    EXPECT_EQ(trigger(), "CREW") << "the answer that finished one names the next due";
    finish("CREW");
    EXPECT_EQ(trigger(), "");
    account_with(2, 690, 2000, 30, 20, {"HEAT", "PASSIVE_TRADING", "CREW"});
    collect();
    EXPECT_EQ(trigger(), "") << "all of them finished";
    EXPECT_EQ(stored().finished_tutorials.size(), 3u);
}

}  // namespace
