// The simulated game server offers timed quests from its own table and pays them out from its
// own state: a quest shows from its availability time, pays its stored reward while it runs,
// pays nothing once expired, is refused before it shows or once done, and comes again at a
// later login after it was completed.

#include <gtest/gtest.h>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/complete_quest.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;

class simulated_quests_test : public velmora_test::simulated_app {
protected:
    // The server's clock moves on by `seconds` (one frame).
    void wait(double seconds) { engine::frames().tick(seconds); }
    std::int64_t complete(const std::string& id) {
        std::optional<std::int64_t> seen;
        auto r = net::complete_quest_request(id, [&](const velmora2::xml_node&) { seen = 0; });
        r.on_server_error = [&](const velmora2::request_error& e) {
            seen = e.code;
            return true;
        };
        net::push_back(std::move(r));
        run_network();
        EXPECT_TRUE(seen.has_value());
        return seen.value_or(-99);
    }
    static velmora2::quests::QuestPtr quest_of(const std::string& offer) {
        auto list = player().getQuests();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list.at(i)->getId().rfind(offer + "-", 0) == 0) return list.at(i);
        return {};
    }
};

TEST_F(simulated_quests_test, a_login_offers_the_table_s_timed_quests_activated_from_their_availability_time) {
    start_app();
    const double t = sim->now();
    auto run = quest_of("street_run");
    auto night = quest_of("night_shift");
    ASSERT_TRUE(run && night);
    EXPECT_EQ(player().getQuests().size(), 2u);
    EXPECT_EQ(run->getClass().getName(), "TimedQuest");
    EXPECT_TRUE(run->isActivated());
    EXPECT_FALSE(run->isProgressStarted());
    EXPECT_TRUE(night->isProgressStarted());
    // From the login's moment (a frame before `t`), as the wire's figures give it.
    EXPECT_NEAR(run->getAvailableFrom(), t + 30, 0.1);
    EXPECT_NEAR(static_cast<const velmora2::quests::TimedQuest&>(*run).getExpiresAt(), t + 30 + 900, 0.1);
    EXPECT_EQ(run->getCharacter(), "Bouncer");
    EXPECT_EQ(run->getReward()->getCash(), 120);
    EXPECT_EQ(run->getReward()->getRespectPoints(), 15);
    EXPECT_EQ(run->getReward()->getCommoditiesAmount(), 5);
    EXPECT_EQ(run->getReward()->getCommodityId(), 1);
    // North and east of the player's place.
    EXPECT_NEAR(run->getLocation().latitude - player().getLocation().latitude, 0.002, 1e-9);
    EXPECT_NEAR(run->getLocation().longitude - player().getLocation().longitude, 0.003, 1e-9);

    // A second login offers nothing more while both are open.
    start_app();
    EXPECT_EQ(player().getQuests().size(), 2u);
}

TEST_F(simulated_quests_test, a_quest_pays_its_own_reward_while_it_runs_and_nothing_before_or_after) {
    start_app();  // 500 cash, respect 0, gold 10
    const std::string run = quest_of("street_run")->getId();
    const std::string night = quest_of("night_shift")->getId();
    EXPECT_EQ(complete(run), proto::error_no_quest);  // not on show yet
    EXPECT_EQ(complete("no-such-quest"), proto::error_no_quest);
    wait(31);
    auto held = quest_of("street_run");
    const std::int64_t stock = player().getStorage(1)->getUsage();  // a new player's starting stock
    EXPECT_EQ(complete(run), 0);
    EXPECT_EQ(player().getMoney(), 620);
    EXPECT_EQ(player().getRespectPoints(), 15);
    EXPECT_EQ(player().getStorage(1)->getUsage(), stock + 5);
    EXPECT_EQ(player().getGold(), 10);
    EXPECT_FALSE(quest_of("street_run"));
    EXPECT_TRUE(held->isCompleted());  // the holder still reads it
    EXPECT_EQ(complete(run), proto::error_no_quest);  // once only

    // The night shift expires 120 + 600 s after the login: completing it then pays nothing.
    wait(120 + 600);
    EXPECT_EQ(complete(night), 0);
    EXPECT_EQ(player().getGold(), 10);
    EXPECT_FALSE(quest_of("night_shift"));

    // A later login offers both again, under new ids.
    start_app();
    ASSERT_TRUE(quest_of("street_run") && quest_of("night_shift"));
    EXPECT_NE(quest_of("street_run")->getId(), run);
}

TEST_F(simulated_quests_test, the_cash_reward_stops_at_the_vault_s_capacity_and_the_goods_at_the_storage_s_room) {
    start_app();
    auto loaded = engine::load_table_dump_file(velmora2::native::world_state_path);
    ASSERT_TRUE(loaded.ok());
    for (auto& [k, v] : loaded.value["accounts"].as_table()) {
        v["money"] = 1950;
        v["storage"] = util::table{{"1", 98}};
    }
    ASSERT_TRUE(engine::save_table_dump_file(velmora2::native::world_state_path, loaded.value));
    start_app();
    wait(31);
    EXPECT_EQ(complete(quest_of("street_run")->getId()), 0);
    EXPECT_EQ(player().getMoney(), 2000);
    EXPECT_EQ(player().getStorage(1)->getUsage(), 100);
}

}  // namespace
