// The simulated game server keeps the player's quests from its own table: it offers them with
// their givers, stories, tasks and rewards, not yet activated; activates one on show (a timed
// one then expires at its time); counts the player's trades from the activation on; skips a
// task for its own price; takes goods into a bring task; pays the reward once when every task is
// done (nothing for an unfinished or expired quest); and offers a completed quest's offer again
// at a later login.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_store.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/service.hpp"
#include "engine/core/table_dump.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/core/shops.hpp"
#include "native/db/databases.hpp"
#include "native/network/complete_quest.hpp"
#include "native/network/deal_requests.hpp"
#include "native/network/network.hpp"
#include "native/network/quest_requests.hpp"
#include "native/server/quest_rules.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/native/server/simulated_app_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

namespace net = velmora2::native::network;
namespace proto = velmora2::native::protocol;
namespace q = velmora2::quests;

// The tests take quests from offer to payout through the simulated app: log in, let the clock pass
// the offer's delay, activate, then sell, give goods or skip, and complete. The helpers send each
// request and return the server's code, 0 for success, after which the tests read the player's own
// quest objects. The order matters, as activation is refused before the quest is on show, work is
// refused before activation, and completion ends the quest whether or not it pays. Some tests hold
// quest and task pointers across requests and expect those same objects to change. The last test
// calls the quest rules directly.
class simulated_quests_test : public velmora_test::simulated_app {
protected:
    // The server's clock moves on by `seconds` (one frame).
    void wait(double seconds) { engine::frames().tick(seconds); }
    std::int64_t complete(const std::string& id) { return send(net::complete_quest_request(id, nullptr)); }
    std::int64_t activate(const std::string& id) { return send(net::activate_quest_request(id, nullptr, nullptr)); }
    // A task request as the core writes it, answered 0 or with the refusal's code.
    std::int64_t task_request(std::string_view path, const std::string& quest_id, int task_id, std::string_view figure,
                              std::int64_t value) {
        velmora2::online_request r;
        r.url = std::string(path);
        // Skipping and giving share this body and differ only in the path and in the name of the
        // last leaf, which carries a price for one and an amount for the other.
        r.body = velmora2::xml_node::element(std::string(proto::request_root),
                                             {velmora2::xml_node::leaf(std::string(proto::quest_id), quest_id),
                                              velmora2::xml_node::leaf(std::string(proto::task_id), task_id),
                                              velmora2::xml_node::leaf(std::string(figure), value)});
        return send(std::move(r));
    }
    std::int64_t skip(const std::string& quest_id, int task_id, std::int64_t price) {
        return task_request(proto::skip_quest_task_path, quest_id, task_id, proto::task_price, price);
    }
    std::int64_t give(const std::string& quest_id, int task_id, std::int64_t amount) {
        return task_request(proto::update_quest_task_path, quest_id, task_id, proto::task_amount, amount);
    }
    // A quest's id starts with its offer's name and a hyphen, so the lookup matches that prefix
    // and needs no knowledge of the rest. The hyphen keeps apart two offers where one name begins
    // with the other. An empty pointer means the quest is not listed, which the tests use to check
    // that it is gone.
    static q::QuestPtr quest_of(const std::string& offer) {
        auto list = player().getQuests();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list.at(i)->getId().rfind(offer + "-", 0) == 0) return list.at(i);
        return {};
    }
    static q::QuestTaskPtr task_of(const q::QuestPtr& quest, std::size_t index) { return quest->getTasks().at(index); }
    // The cast is unchecked, so this may be called only for a timed quest; of the two offers that
    // is street_run.
    static double expiry(const q::QuestPtr& quest) { return static_cast<const q::TimedQuest&>(*quest).getExpiresAt(); }

    // One unit of a commodity sold to the first dealer of the tile who buys it now, with a
    // runner.
    std::int64_t sell_one(int commodity_id, int runner) {
        net::request_state({});  // the market as it is now
        run_network();
        auto model = velmora2::Shops().get(commodity_id);
        EXPECT_TRUE(model && !model->orders().empty());
        // EXPECT_TRUE records a failure but carries on, so this return keeps front() from being
        // called on an empty list. The -1 is no success code, so the caller's check for 0 fails
        // too.
        if (!model || model->orders().empty()) return -1;
        const auto& row = model->orders().front();
        net::deal_params p;
        p.purchase = false;
        p.dealer_id = row.owner_id;
        p.dealer_is_player = row.is_player;
        p.commodity_id = commodity_id;
        p.amount = 1;
        // The player sells here, so the price that applies is the one at which the dealer buys.
        p.unit_price = row.purchase_price;
        p.courier_id = runner;
        return send(net::deal_request(p));
    }
    // The world's offers with the police kept away from every deal.
    void no_police(nlohmann::json& world) { world["trades"]["chase_chance"] = 0, world["trades"]["chase_chance_heat"] = 0; }
};

TEST_F(simulated_quests_test, a_login_offers_the_table_s_quests_with_their_givers_tasks_and_rewards_not_yet_activated) {
    start_app();
    const double t = sim->now();
    auto run = quest_of("street_run");
    auto night = quest_of("night_shift");
    ASSERT_TRUE(run && night);
    // Both offers are listed from the login on, although neither can be activated until its own
    // delay of 30 or 120 seconds has passed.
    EXPECT_EQ(player().getQuests().size(), 2u);
    EXPECT_EQ(run->getClass().getName(), "TimedQuest");
    EXPECT_EQ(run->getClass().getScopedName(), "velmora2::quests::TimedQuest");
    EXPECT_EQ(night->getClass().getName(), "Quest");
    for (const auto& quest : {run, night}) {
        EXPECT_FALSE(quest->isActivated());
        EXPECT_FALSE(quest->isCompleted());
        EXPECT_FALSE(quest->isProgressStarted());
    }
    // From the login's moment (a frame before `t`), as the wire's figures give it.
    EXPECT_NEAR(run->getAvailableFrom(), t + 30, 0.1);
    EXPECT_NEAR(night->getAvailableFrom(), t + 120, 0.1);
    EXPECT_EQ(run->getCharacter(), "Bouncer");
    EXPECT_EQ(run->getStory()->getCharacterId(), "Bouncer");
    EXPECT_EQ(run->getStory()->getCharacterName(), "Big Tony");
    EXPECT_NE(run->getStory()->getQuestBriefText(), "");
    EXPECT_NE(run->getStory()->getQuestCompletedText(), run->getStory()->getQuestBriefText());
    EXPECT_NE(run->getStory()->getQuestFailedText(), "");
    EXPECT_EQ(run->getReward()->getCash(), 120);
    EXPECT_EQ(run->getReward()->getRespectPoints(), 15);
    EXPECT_EQ(run->getReward()->getCommoditiesAmount(), 5);
    EXPECT_EQ(run->getReward()->getCommodityId(), 1);
    // North and east of the player's place.
    EXPECT_NEAR(run->getLocation().latitude - player().getLocation().latitude, 0.002, 1e-9);
    EXPECT_NEAR(run->getLocation().longitude - player().getLocation().longitude, 0.003, 1e-9);

    struct row {
        q::QuestPtr quest;
        std::size_t index;
        const char* scoped;
        int commodity;
        std::int64_t amount, skip_price;
    };
    ASSERT_EQ(run->getTasks().size(), 1u);
    ASSERT_EQ(night->getTasks().size(), 2u);
    for (const auto& r : {row{run, 0, "velmora2::quests::BringCommoditiesTask", 1, 3, 6},
                          row{night, 0, "velmora2::quests::SellCommoditiesTask", 2, 10, 8},
                          row{night, 1, "velmora2::quests::EarnCashTask", 0, 300, 6}}) {
        auto task = task_of(r.quest, r.index);
        SCOPED_TRACE(r.scoped);
        // Task ids count from 1 while the list counts from 0, so a request for task 1 means the
        // task at index 0.
        EXPECT_EQ(task->getId(), static_cast<int>(r.index) + 1);
        EXPECT_EQ(task->getClass().getScopedName(), r.scoped);
        EXPECT_EQ(task->getCommodityId(), r.commodity);
        EXPECT_EQ(task->getAmount(), r.amount);
        // Nothing is achieved yet, so this is the full price, from which the price of a partly
        // done task is later worked out.
        EXPECT_EQ(task->getSkipPrice(), r.skip_price);
        EXPECT_FALSE(task->isCompleted());
    }

    // A second login offers nothing more while both are open.
    start_app();
    EXPECT_EQ(player().getQuests().size(), 2u);
}

TEST_F(simulated_quests_test, a_quest_on_show_activates_once_and_a_timed_one_expires_from_then) {
    start_app();
    const std::string run = quest_of("street_run")->getId();
    EXPECT_EQ(activate(run), proto::error_no_quest);  // not on show yet
    EXPECT_EQ(activate("no-such-quest"), proto::error_no_quest);
    EXPECT_FALSE(quest_of("street_run")->isActivated());
    // Past the 30 seconds after which street_run goes on show.
    wait(40);
    const double at = sim->now();
    EXPECT_EQ(activate(run), 0);
    auto held = quest_of("street_run");
    EXPECT_TRUE(held->isActivated());
    EXPECT_NEAR(expiry(held), at + 900, 0.1);
    wait(100);
    // A repeated activation is answered with 0 like the first. If it restarted the time, the
    // expiry would now be near at + 1000.
    EXPECT_EQ(activate(run), 0);
    EXPECT_NEAR(expiry(held), at + 900, 0.1) << "activated once: the expiry stays";

    // Expired unfinished: no more work, and its completion pays nothing.
    wait(800);
    const auto gold = player().getGold();
    // One unit, and below it a price of 6, are figures an open and untouched task would accept, so
    // the closed quest is what refuses them.
    EXPECT_EQ(give(run, 1, 1), proto::error_quest_closed);
    EXPECT_EQ(skip(run, 1, 6), proto::error_quest_closed);
    EXPECT_EQ(player().getGold(), gold);
    EXPECT_TRUE(quest_of("street_run")) << "an expired quest stays listed until it is completed";
    const auto money = player().getMoney();
    // The code is 0 although nothing is paid, so only the comparison of the cash before and after
    // shows that the reward was withheld.
    EXPECT_EQ(complete(run), 0);
    EXPECT_EQ(player().getMoney(), money);
    EXPECT_FALSE(quest_of("street_run"));
    EXPECT_TRUE(held->isCompleted());  // the holder still reads it, gone from the list
}

TEST_F(simulated_quests_test, trades_count_from_the_activation_until_the_tasks_complete_and_the_reward_is_paid_once) {
    // The rules are changed before the login, because the login draws up the offers from them.
    // With both chase chances at 0 no sale can be lost to the police, and targets of 2 units and 1
    // cash let two sales finish the quest.
    use_world_rules([this](nlohmann::json& world) {
        no_police(world);
        auto& night = world["quests"]["offers"][1];
        night["tasks"][0]["amount"] = 2;
        night["tasks"][1]["amount"] = 1;
    });
    start_app();
    const std::string night = quest_of("night_shift")->getId();
    wait(121);
    const auto sold = player().getStorage(2)->getUsage();
    // The test sells one unit before the activation and up to two after it, so it needs three in
    // stock.
    ASSERT_GE(sold, 3);
    // A sale before the activation counts nothing.
    ASSERT_EQ(sell_one(2, 1), 0);
    auto held = quest_of("night_shift");
    EXPECT_EQ(static_cast<const q::SellCommoditiesTask&>(*task_of(held, 0)).getSoldAmount(), 0);
    ASSERT_EQ(activate(night), 0);
    EXPECT_EQ(complete(night), 0) << "an unfinished quest's completion pays nothing and ends it";
    EXPECT_FALSE(quest_of("night_shift"));

    // The next login offers it again (the runner of that sale back home); this time it is
    // traded through.
    edit_account([](util::value& v) { v["couriers"] = util::value::make_table(); });
    // The earlier pointer belongs to the quest that was ended, so the new offer is looked up again
    // and its id is read from it.
    held = quest_of("night_shift");
    ASSERT_TRUE(held);
    // The delay of 120 seconds runs anew from the login that made this offer.
    wait(121);
    ASSERT_EQ(activate(held->getId()), 0);
    auto sale = task_of(held, 0);
    auto cash = task_of(held, 1);
    // These references point into objects held by the two task pointers above, which must stay in
    // scope as long as the references are used.
    const auto& sell_task = static_cast<const q::SellCommoditiesTask&>(*sale);
    const auto& cash_task = static_cast<const q::EarnCashTask&>(*cash);
    // Each sale goes out with a different runner, as the one before is still busy. The loop stops
    // once the quest is complete, or after two sales if it never gets there, and the checks below
    // then fail.
    for (int runner = 1; !held->isCompleted() && runner <= 2; ++runner) {
        SCOPED_TRACE(runner);
        const auto before = sell_task.getSoldAmount();
        ASSERT_EQ(sell_one(2, runner), 0);
        EXPECT_EQ(sell_task.getSoldAmount(), before + 1) << "the task object in the holder moved";
        EXPECT_TRUE(held->isProgressStarted());
        EXPECT_GT(cash_task.getEarnedAmount(), 0);
        // The cash target is 1, so the first sale already meets it, while the sale task needs the
        // second one and keeps the quest open.
        EXPECT_TRUE(cash->isCompleted());
    }
    EXPECT_TRUE(sale->isCompleted());
    EXPECT_TRUE(held->isCompleted());
    EXPECT_EQ(sale->getSkipPrice(), 0);
    // A done task costs 0 to skip, so the price sent is right and the refusal comes from the
    // completed quest.
    EXPECT_EQ(skip(held->getId(), 1, 0), proto::error_quest_closed) << "a completed quest takes no more work";

    const auto gold = player().getGold();
    const auto rp = player().getRespectPoints();
    EXPECT_EQ(complete(held->getId()), 0);
    EXPECT_EQ(player().getGold(), gold + 2);
    EXPECT_EQ(player().getRespectPoints(), rp + 10);
    // The first completion took the quest off the list, so a second one no longer finds it, and
    // the gold checked below stays as it was.
    EXPECT_EQ(complete(held->getId()), proto::error_no_quest) << "paid once";
    EXPECT_EQ(player().getGold(), gold + 2);
}

TEST_F(simulated_quests_test, a_task_is_skipped_for_the_server_s_own_price_and_a_bring_task_takes_goods_it_still_needs) {
    start_app();  // 10 gold, 10 units of commodity 1
    const std::string run = quest_of("street_run")->getId();
    const std::string night = quest_of("night_shift")->getId();
    wait(121);
    // The price of 6 is the right one for the untouched task, so only the missing activation
    // stands in the way.
    EXPECT_EQ(skip(run, 1, 6), proto::error_quest_closed) << "not activated";
    ASSERT_EQ(activate(run), 0);
    ASSERT_EQ(activate(night), 0);
    auto quest = quest_of("street_run");
    auto bring = task_of(quest, 0);
    const auto& brought = static_cast<const q::BringCommoditiesTask&>(*bring);

    // The last two figures are the totals expected after the step, not the change it makes.
    struct step {
        const char* name;
        bool is_skip;
        int task;
        std::int64_t figure;
        std::int64_t code;
        std::int64_t brought, storage;
    };
    const std::int64_t stock = player().getStorage(1)->getUsage();
    // The steps run in order and each starts from what the one before left, so moving a row
    // changes the figures of those after it. The amount asked for is held against the stock before
    // it is cut to the need: 11 units are refused with 10 in store although the task needs only 3.
    // Asking for 5 with 9 in store and 2 still needed passes and takes just 2.
    const step steps[] = {
        {"more than the storage holds", false, 1, stock + 1, proto::error_not_enough_goods, 0, stock},
        {"no such task", false, 2, 1, proto::error_bad_request, 0, stock},
        {"none at all", false, 1, 0, proto::error_bad_request, 0, stock},
        {"one unit", false, 1, 1, 0, 1, stock - 1},
        // Two of three still missing: 6 gold x 2/3.
        {"the whole task's price", true, 1, 6, proto::error_price_changed, 1, stock - 1},
        {"five units, two still needed", false, 1, 5, 0, 3, stock - 3},
        {"a done task", false, 1, 1, proto::error_quest_closed, 3, stock - 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.is_skip) {
            // This fits only a point where one of the three units has been brought; a skip step
            // placed elsewhere in the table would need another price.
            EXPECT_EQ(bring->getSkipPrice(), 4);
        }
        EXPECT_EQ(s.is_skip ? skip(run, s.task, s.figure) : give(run, s.task, s.figure), s.code);
        EXPECT_EQ(brought.getBroughtAmount(), s.brought);
        EXPECT_EQ(player().getStorage(1)->getUsage(), s.storage);
    }
    // Its only task is done with goods alone, which completes the quest, and the refused skip has
    // left all 10 gold in place.
    EXPECT_TRUE(quest->isCompleted());
    EXPECT_EQ(player().getGold(), 10);

    // The night shift's sale task for its whole price, then one more than the gold left.
    auto sale = task_of(quest_of("night_shift"), 0);
    EXPECT_EQ(give(night, 1, 1), proto::error_bad_request) << "a sale task takes no goods";
    EXPECT_EQ(skip(night, 1, 7), proto::error_price_changed);
    // Nothing has been sold, so the full price of 8 is due, which leaves 2 of the 10 gold.
    EXPECT_EQ(skip(night, 1, 8), 0);
    EXPECT_TRUE(sale->isCompleted());
    EXPECT_EQ(player().getGold(), 2);
    // The price of 6 is right for the untouched cash task, so the refusal is about the 2 gold
    // left.
    EXPECT_EQ(skip(night, 2, 6), proto::error_not_enough_gold);
    EXPECT_EQ(player().getGold(), 2);
    // One of two tasks is done, which counts as progress but does not complete the quest.
    EXPECT_FALSE(quest_of("night_shift")->isCompleted());
    EXPECT_TRUE(quest_of("night_shift")->isProgressStarted());
}

TEST_F(simulated_quests_test, the_cash_reward_stops_at_the_vault_s_capacity_and_the_goods_at_the_storage_s_room) {
    start_app();
    edit_account([](util::value& v) {
        v["money"] = 1950;
        v["storage"] = util::table{{"1", 98}};
    });
    // Just past street_run's delay of 30 seconds.
    wait(31);
    const std::string run = quest_of("street_run")->getId();
    ASSERT_EQ(activate(run), 0);
    // Skipping pays with gold and leaves the goods alone, so the storage still holds 98 when the
    // reward arrives.
    ASSERT_EQ(skip(run, 1, 6), 0);
    EXPECT_EQ(complete(run), 0);
    // Of the 120 cash only 50 fits: 1950 + 120 would be 2070. The completion still succeeds.
    EXPECT_EQ(player().getMoney(), 2000);
    // Of the 5 units only 2 fit on top of the 98.
    EXPECT_EQ(player().getStorage(1)->getUsage(), 100);
}

TEST(quest_rules, a_task_is_done_at_its_target_and_costs_its_missing_share_to_skip) {
    using velmora2::native::server_world::quest_task;
    namespace rules = velmora2::native::quest_rules;
    struct row {
        quest_task task;
        bool done;
        std::int64_t price;
    };
    // The figures after the kind are the commodity, the target, the amount achieved, whether the
    // task was skipped, and the full price. The price is the full one times the missing share:
    // with 1 of 3 brought, 6 x 2/3 = 4. With 9 of 10 sold, 1 x 1/10 is raised to 1. The quest
    // checks below pick rows 0 and 4 by index, as an unfinished and a done task, so new rows
    // belong at the end.
    const row rows[] = {
        {{"BringCommoditiesTask", 1, 3, 0, false, 6}, false, 6},
        {{"BringCommoditiesTask", 1, 3, 1, false, 6}, false, 4},
        {{"BringCommoditiesTask", 1, 3, 2, false, 6}, false, 2},
        {{"SellCommoditiesTask", 2, 10, 9, false, 1}, false, 1},  // at least 1 while not done
        {{"EarnCashTask", 0, 300, 450, false, 6}, true, 0},        // over the target
        {{"EarnCashTask", 0, 0, 0, false, 6}, true, 0},            // a target of 0
        {{"SellCommoditiesTask", 2, 10, 0, true, 8}, true, 0},     // skipped
    };
    for (const auto& r : rows) {
        EXPECT_EQ(rules::task_done(r.task), r.done) << r.task.kind << " " << r.task.achieved;
        EXPECT_EQ(rules::skip_price(r.task), r.price) << r.task.kind << " " << r.task.achieved;
    }
    velmora2::native::server_world::quest timed;
    timed.kind = "TimedQuest";
    timed.activated = true;
    timed.expires_at = 100;
    timed.tasks = {rows[0].task};
    EXPECT_FALSE(rules::expired(timed, 99.5));
    // The limit is inclusive: a quest that expires at 100 is already expired at 100.
    EXPECT_TRUE(rules::expired(timed, 100));
    // The quest is activated and its task unfinished, so the expiry alone closes it.
    EXPECT_FALSE(rules::open_for_work(timed, 100));
    timed.tasks = {rows[4].task};
    EXPECT_TRUE(rules::completed(timed));
    EXPECT_FALSE(rules::expired(timed, 100)) << "a completed quest does not expire";
    timed.kind = "Quest";
    timed.tasks = {rows[0].task};
    // The expiry time is still 100, but it has no effect on a quest of the plain kind.
    EXPECT_FALSE(rules::expired(timed, 1e12));
}

}  // namespace
