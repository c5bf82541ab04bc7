// A tap on a runner's pin: goods and cash collected with their drops and local edits (with and
// without the cash boost, at the vault limit, partly), the rent and vault dialogues, the boost
// for gold and the gold prompt, the three request bodies, and the holds on the player's updates
// released by completions, refusals and collected drops.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/rent_modal.hpp"
#include "game/scripts/ui/vault_warning.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;

using velmora_test::body_line;

class main_view_collect_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player(3, 40);
        // WALLET level 1: 2000 cash, 90 units of room; commodity 2's storage has 3 units of room.
        server_state([](velmora2::player_state& s) {
            s.skill_levels[3] = 1;
            s.money = 1910;
            s.max_money = 2000;
            s.respect_points = 0;
            s.storages = {{2, 97, 100}};
        });
        build();
    }

    // Runner 1 on a deal from start_time - 100 to `end` (boost price 10 at the start).
    static void runner(velmora2::CourierState state, double end, double money, std::int64_t items, std::int64_t rp = 10,
                       std::int64_t fame = 4) {
        server_state([&](velmora2::player_state& s) {
            auto& c = s.couriers.at(0);
            c.state = state;
            c.start_time = start_time - 100;
            c.end_time = end;
            c.commodity_id = 2;
            c.money = money;
            c.items_amount = items;
            c.respect_points = rp;
            c.fame_points = fame;
            c.boost_price = 10;
        });
    }
    static void boost(const char* type, double m) {
        server_state([&](velmora2::player_state& s) {
            s.bonuses.push_back({type, {{"x", m, start_time - 10, start_time + 600}}, start_time - 10, start_time + 600});
        });
    }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }
    static velmora2::CourierPtr courier() { return me().getCourier(1); }

    std::vector<std::string> drops() const {
        std::vector<std::string> out;
        for (const auto* l : view->ui.dealers_overlay->dropped_loot()) out.push_back(l->hint + " " + l->text);
        return out;
    }
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        const auto& all = server->requests();
        for (std::size_t i = seen; i < all.size(); ++i)
            if (all[i].wire.path != "/api/login.do") out.push_back(all[i].wire.path + " " + body_line(all[i].body));
        return out;
    }
    // Later `bodies()` start after the requests made so far.
    void mark() { seen = server->requests().size(); }
    std::size_t seen = 0;
    // Taps the pin with an answer queued for the request it may send.
    void tap() {
        for (auto p : {proto::complete_deal_path, proto::premium_complete_deal_path, proto::boost_path})
            if (!refused) server->reply(std::string(p));
        view->ui.dealers_overlay->DealSelected.notify(1);
    }
    bool refused = false;
    // Lets the requests complete, the drops fall and be collected and the pin end.
    void settle() {
        run_network();
        frames(120);
        run_network();
    }
};

TEST_F(main_view_collect_test, part_of_the_goods_fits_the_rest_stays_on_the_runner_with_its_fame) {
    runner(velmora2::CourierStatePurchasing, start_time, 0, 5);
    engine::sounds().clear_record();
    tap();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Loot.wav"}));
    // At the tap: goods into storage, the rest and the cleared respect on the runner.
    EXPECT_EQ(me().getStorage(2)->getUsage(), 100);
    EXPECT_EQ(courier()->getItemsAmount(), 2);
    EXPECT_EQ(courier()->getRespectPoints(), 0);
    EXPECT_EQ(courier()->getFamePoints(), 4);
    EXPECT_EQ(me().lock_count(), 2);  // the pin and the request
    EXPECT_TRUE(drops().empty());
    frames(13);  // the pin grows to 1.2 over 0.2 s, then the drops fall
    EXPECT_EQ(drops(), (std::vector<std::string>{"Pills +3", "Respect +10"}));
    EXPECT_EQ(me().lock_count(), 3);  // the pin and the two drops: the request has completed
    EXPECT_EQ(me().getRespectPoints(), 0);  // credited when collected
    settle();
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_EQ(me().getRespectPoints(), 10);
    EXPECT_TRUE(courier()->isBusy());
    EXPECT_TRUE(view->ui.dealers_overlay->has_courier(1));
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/completedeal.do request(action[COLLECT],courier(id=1))"}));

    // With room again the next tap frees the runner and drops its fame.
    server_state([](velmora2::player_state& s) { s.storages = {{2, 0, 100}}; });
    tap();
    frames(13);
    EXPECT_EQ(drops(), (std::vector<std::string>{"Pills +2", "Fame +4"}));
    settle();
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_FALSE(courier()->isBusy());
    EXPECT_FALSE(view->ui.dealers_overlay->has_courier(1));
}

TEST_F(main_view_collect_test, cash_is_split_by_the_boost_and_the_vault_and_credited_as_it_is_collected) {
    struct row {
        const char* name;
        double boost;
        double carried;
        std::vector<std::string> drops;
        std::int64_t money_after;
        double left_on_runner;
    };
    const std::vector<row> rows = {
        {"boost 0.5 against 90 of room", 0.5, 120, {"Cash +60", "Bonus +30", "Respect +10"}, 2000, 60},
        {"no boost, everything fits", 0, 50, {"Cash +50", "Respect +10", "Fame +4"}, 1960, 0},
        {"boost 0.1, everything fits", 0.1, 30, {"Cash +30", "Bonus +3", "Respect +10", "Fame +4"}, 1943, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        server_state([](velmora2::player_state& s) {
            s.money = 1910;
            s.bonuses.clear();
        });
        if (r.boost > 0) boost("CashBoostBonus", r.boost);
        runner(velmora2::CourierStateSelling, start_time - 1, r.carried, 0);
        engine::sounds().clear_record();
        tap();
        EXPECT_EQ(sounds().front(), "ui/SFX_Get_Money.wav");
        EXPECT_EQ(courier()->getMoney(), r.left_on_runner);
        frames(13);
        EXPECT_EQ(drops(), r.drops);
        EXPECT_EQ(me().getMoney(), 1910);
        settle();
        EXPECT_EQ(me().getMoney(), r.money_after);
        EXPECT_EQ(me().lock_count(), 0);
    }
}

TEST_F(main_view_collect_test, a_full_vault_opens_the_warning_with_the_boosted_ditch_amount_and_nothing_changes_on_cancel) {
    boost("CashBoostBonus", 1.0);
    server_state([](velmora2::player_state& s) { s.money = 1999; });
    runner(velmora2::CourierStateSelling, start_time - 1, 10, 0);
    tap();
    auto w = std::dynamic_pointer_cast<ui::vault_warning>(modal_views().back());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ditch_amount, 20);
    EXPECT_EQ(w->collected_amount, 0);
    EXPECT_EQ(w->rent_price, 1);
    EXPECT_EQ(sounds().back(), "ui/SFX_Notice.wav");
    w->back();
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
    EXPECT_EQ(courier()->getMoney(), 10);
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_TRUE(bodies().empty());

    // Rent with the gold: the whole load and its bonus, for the price.
    tap();
    w = std::dynamic_pointer_cast<ui::vault_warning>(modal_views().back());
    ASSERT_TRUE(w);
    w->done(ui::vault_warning::RESULT_RENT);
    frames(13);
    EXPECT_EQ(drops(), (std::vector<std::string>{"Cash +10", "Bonus +10", "Respect +10", "Fame +4"}));
    settle();
    EXPECT_EQ(me().getMoney(), 2019);
    EXPECT_FALSE(courier()->isBusy());
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/premiumCompleteDeal.do request(courier(id=1,completionCost=1))"}));
}

TEST_F(main_view_collect_test, a_full_storage_asks_for_rent_and_a_ditch_still_drops_respect_and_fame) {
    boost("RespectBoostBonus", 0.05);  // 10 x 0.05 rounds down to 0: a drop of 0 all the same
    server_state([](velmora2::player_state& s) { s.storages = {{2, 100, 100}}; });
    runner(velmora2::CourierStatePurchasing, start_time - 1, 0, 45);
    tap();
    auto m = std::dynamic_pointer_cast<ui::rent_modal>(modal_views().back());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->rent_price, 5);
    m->back();
    EXPECT_EQ(courier()->getItemsAmount(), 45);
    EXPECT_TRUE(view->ui.dealers_overlay->has_courier(1));

    tap();
    m = std::dynamic_pointer_cast<ui::rent_modal>(modal_views().back());
    m->done(ui::rent_modal::RESULT_DITCH);
    frames(13);
    EXPECT_EQ(drops(), (std::vector<std::string>{"Respect +10", "Bonus +0", "Fame +4"}));
    EXPECT_EQ(me().getStorage(2)->getUsage(), 100);
    settle();
    EXPECT_FALSE(courier()->isBusy());
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/completedeal.do request(action[DITCH],courier(id=1))"}));
}

TEST_F(main_view_collect_test, a_running_deal_is_boosted_with_enough_gold_and_prompts_when_short) {
    struct row {
        std::int64_t gold;
        bool boosted;
    };
    for (auto r : {row{5, true}, row{40, true}, row{4, false}}) {
        SCOPED_TRACE(r.gold);
        server_state([&](velmora2::player_state& s) { s.gold = r.gold; });
        runner(velmora2::CourierStateSelling, start_time + 100, 50, 0);  // half way: 5 gold
        mark();
        engine::sounds().clear_record();
        tap();
        if (r.boosted) {
            EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/UI_Click_05.wav", "ui/SFX_Premium_Purchase.wav"}));
            EXPECT_EQ(me().getGold(), r.gold - 5);
            EXPECT_EQ(courier()->getBoostPrice(courier()->getProgressValue(velmora2::server_time())), 0);
            EXPECT_EQ(me().lock_count(), 1);
            settle();
            EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/boost.do request(type=1,gold=5,id=1)"}));
            EXPECT_EQ(me().lock_count(), 0);
        } else {
            EXPECT_EQ(sounds().front(), "ui/SFX_Cash_Out.wav");
            auto prompt = std::dynamic_pointer_cast<ui::not_enough_gold>(modal_views().back());
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->gold_missing, 1);
            EXPECT_EQ(me().lock_count(), 0);
            EXPECT_TRUE(bodies().empty());
        }
    }
}

TEST_F(main_view_collect_test, refused_requests_release_their_holds) {
    refused = true;
    runner(velmora2::CourierStateSelling, start_time - 1, 50, 0);
    server->error(std::string(proto::complete_deal_path), 17, "no deal");
    tap();
    run_network();
    EXPECT_EQ(me().lock_count(), 1);  // only the pin's
    frames(120);
    EXPECT_EQ(me().lock_count(), 0);

    runner(velmora2::CourierStateSelling, start_time + 100, 50, 0);
    server->error(std::string(proto::boost_path), 13, "not enough gold");
    tap();
    EXPECT_EQ(me().lock_count(), 1);
    run_network();
    EXPECT_EQ(me().lock_count(), 0);
}

TEST_F(main_view_collect_test, taps_on_a_pin_being_collected_are_ignored_and_the_holds_stay_balanced) {
    runner(velmora2::CourierStateSelling, start_time - 1, 50, 0);
    auto pin = view->ui.dealers_overlay->marker_of_courier(1);
    ASSERT_TRUE(pin);
    mark();
    tap();
    // Taps on the pin all through its animations (0.2 s up, 0.2 s down).
    for (int i = 0; i < 30; ++i) {
        pin->touch_ended(pin->screen_rect().center(), true);
        frames(1);
    }
    settle();
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/completedeal.do request(action[COLLECT],courier(id=1))"})) << "collected once";
    EXPECT_FALSE(has_modal_views()) << "no refusal, no error screen";
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_FALSE(courier()->isBusy());
}

TEST_F(main_view_collect_test, removing_a_pin_during_its_collection_ends_the_animation_with_its_end_routine) {
    for (int at_frame : {0, 5, 14}) {  // growing, after the drops, shrinking
        SCOPED_TRACE(at_frame);
        server_state([](velmora2::player_state& s) { s.money = 1910; });  // room for the whole load
        runner(velmora2::CourierStateSelling, start_time - 1, 50, 0);
        ASSERT_TRUE(view->ui.dealers_overlay->has_courier(1));
        tap();
        frames(at_frame);
        view->ui.dealers_overlay->removeCourier(1);
        EXPECT_FALSE(courier()->isBusy()) << "the end routine freed the runner";
        settle();
        EXPECT_EQ(me().lock_count(), 0);
        EXPECT_TRUE(view->ui.dealers_overlay->dropped_loot().empty());
    }
}

TEST_F(main_view_collect_test, a_tap_while_drops_lie_on_the_map_collects_them_first) {
    runner(velmora2::CourierStatePurchasing, start_time - 1, 0, 5);
    tap();
    frames(13);
    ASSERT_EQ(drops().size(), 2u);
    EXPECT_EQ(me().getRespectPoints(), 0);
    tap();  // storage now full: the rent dialogue, after the drops were collected
    EXPECT_TRUE(drops().empty());
    EXPECT_EQ(me().getRespectPoints(), 10);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::rent_modal>(modal_views().back()));
    modal_views().back()->back();
    settle();
    EXPECT_EQ(me().lock_count(), 0);
}

}  // namespace
