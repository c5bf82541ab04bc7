// The shared collection rules: the cash split (free and premium, with and without a cash boost,
// at the vault limit), the vault level and its rent, the decision of a tap, and the rent and
// vault dialogues with the caller's differences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/ui/deal_collection.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/rent_modal.hpp"
#include "game/scripts/ui/vault_warning.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

using velmora2::CourierStatePurchasing;
using velmora2::CourierStateSelling;

TEST(free_cash_split, takes_what_fits_in_whole_units_and_everything_when_it_fits) {
    // Input and expected split: `carried` is the cash brought, `room` the space left in the vault
    // and `m` the boost's factor on top of the cash.
    struct row {
        double carried, room, m, cash, bonus;
    };
    // When not everything fits, the cash is the room divided by 1 + m, rounded down, and the bonus
    // is m times that, rounded down too. For 10 carried, 7 of room and 0.5, 7 / 1.5 = 4.67 gives 4
    // and a bonus of 2; one unit of cash more would need 7.5.
    const row rows[] = {
        {120, 90, 0.5, 60, 30},    // the runner keeps 60
        {10, 7, 0.5, 4, 2},
        {10, 1, 1.0, 0, 0},
        {10, 3, 0, 3, 0},          // no boost: min(room, carried)
        {10, 30, 0, 10, 0},
        {10, 11, 0.1, 10, 1},      // everything fits: no unit lost to 0.1's rounding
        {30, 33, 0.1, 30, 3},
        {10, 10.5, 0.1, 9, 0},     // 9.54.. fits 9 and a bonus of 0
        {100, 0, 0.5, 0, 0},       // a full vault
        {100, -20, 0.5, 0, 0},     // content above capacity
        {0, 50, 0.5, 0, 0},
        {10, 50, -1, 10, 0},       // a nonsense factor counts as none
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.carried) + " in " + std::to_string(r.room) + " at " + std::to_string(r.m));
        auto s = ui::free_cash_split(r.carried, r.room, r.m);
        EXPECT_EQ(s.cash, r.cash);
        EXPECT_EQ(s.bonus, r.bonus);
        // The rule behind all rows: cash and bonus together never exceed the room, and a negative
        // room counts as 0. The 1e-9 only absorbs floating point error.
        EXPECT_LE(s.cash + s.bonus, std::max(0.0, r.room) + 1e-9);
    }
}

class deal_collection_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player(3, 40);
        // A vault of WALLET level 1 (2000) holding 1910: 90 units of room.
        server_state([](velmora2::player_state& s) {
            s.skill_levels[3] = 1;
            s.money = 1910;
            s.max_money = 2000;
        });
    }

    // The bonus began 10 s before the session's start, so it is active straight away and runs
    // until `end`, at which moment it no longer counts. It is appended, so earlier bonuses of the
    // same test stay in the list.
    static void cash_boost(double m, double end) {
        server_state([&](velmora2::player_state& s) {
            s.bonuses.push_back({"CashBoostBonus", {{"cash", m, start_time - 10, end}}, start_time - 10, end});
        });
    }

    // A runner of id 1 on a deal from start_time - 100 to `end`, worth `full_price` gold.
    static velmora2::CourierPtr runner(velmora2::CourierState state, double end, double money = 0, std::int64_t items = 0,
                                       std::int64_t full_price = 10) {
        // Rewrites the first courier in place, so a second call in a test replaces the earlier
        // deal instead of adding another runner.
        server_state([&](velmora2::player_state& s) {
            auto& c = s.couriers.at(0);
            c.state = state;
            // The start lies 100 s back, so an end at start_time + 100 puts the deal exactly
            // halfway, and a full price of 10 gold becomes a boost price of 5.
            c.start_time = start_time - 100;
            c.end_time = end;
            c.commodity_id = 2;
            c.money = money;
            c.items_amount = items;
            c.boost_price = full_price;
        });
        // Fetched after the new state has been received, so the courier returned carries the
        // values just set.
        return velmora2::Player_GetInstance()->getCourier(1);
    }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }
};

TEST_F(deal_collection_test, the_cash_split_follows_the_boost_and_the_vault) {
    // With no boost the 90 units of room limit the 120 carried. The premium split on the next line
    // ignores the vault and takes all 120.
    EXPECT_EQ(ui::eval_cash_amount_to_collect(me(), 120, false), (ui::cash_split{90, 0}));
    EXPECT_EQ(ui::eval_cash_amount_to_collect(me(), 120, true), (ui::cash_split{120, 0}));
    cash_boost(0.5, start_time + 600);
    // The bonus needs room as well: 90 / 1.5 leaves 60 of cash, and half of that is the bonus of
    // 30.
    EXPECT_EQ(ui::eval_cash_amount_to_collect(me(), 120, false), (ui::cash_split{60, 30}));
    EXPECT_EQ(ui::eval_cash_amount_to_collect(me(), 121, true), (ui::cash_split{121, 60.5}));  // not rounded
    // Past the boost's end the factor is 0 again.
    EXPECT_EQ(ui::eval_cash_amount_to_collect(me(), 120, false, start_time + 600), (ui::cash_split{90, 0}));
}

TEST_F(deal_collection_test, the_vault_level_and_its_rent_come_from_the_owned_wallet_level) {
    auto level = ui::vault_level(me());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getId(), 1);
    EXPECT_EQ(ui::vault_rent_price(level, 20), 1);     // 0.2 rounds up
    EXPECT_EQ(ui::vault_rent_price(level, 300), 3);    // exactly 3, no hair more
    EXPECT_EQ(ui::vault_rent_price(level, 0), 0);
    server_state([](velmora2::player_state& s) { s.skill_levels[3] = 2; });
    // Level 2 has its own rate: 1000 units cost 9 here, while at level 1 300 already cost 3.
    EXPECT_EQ(ui::vault_rent_price(ui::vault_level(me()), 1000), 9);
    // Without an owned level there is neither a level nor a price. A missing price is empty and
    // differs from the price of 0 that a rent for nothing has.
    server_state([](velmora2::player_state& s) { s.skill_levels.erase(3); });
    EXPECT_FALSE(ui::vault_level(me()));
    EXPECT_FALSE(ui::vault_rent_price(nullptr, 20));
}

TEST_F(deal_collection_test, a_tap_decides_from_the_time_the_runner_and_the_player) {
    using ui::tap_action;
    const double t = start_time;
    // One tap with its whole surroundings. `items` comes last because it has a default, which lets
    // the rows leave it out; only the case without goods sets it to 0.
    struct row {
        const char* name;
        velmora2::CourierState state;
        double end;
        std::int64_t full_price;
        std::int64_t storage_room;
        double money;
        std::int64_t gold;
        tap_action action;
        std::int64_t missing;
        std::int64_t items = 7;
    };
    // A deal whose end is at or before t is finished and leads to collecting or renting; a later
    // end leads to the boost. The short case has 2 gold against a price of 5, so 3 are missing.
    const row rows[] = {
        {"goods at the end", CourierStatePurchasing, t, 10, 5, 0, 40, tap_action::collect_goods, 0},
        {"goods, storage full", CourierStatePurchasing, t - 1, 10, 0, 0, 40, tap_action::rent_storage, 0},
        {"cash that fits", CourierStateSelling, t - 1, 10, 5, 50, 40, tap_action::collect_cash, 0},
        {"cash, vault full", CourierStateSelling, t - 1, 10, 5, 50, 40, tap_action::rent_vault, 0},
        {"running, enough gold", CourierStateSelling, t + 100, 10, 5, 50, 40, tap_action::boost, 0},
        {"running, gold exactly the price", CourierStateSelling, t + 100, 10, 5, 50, 5, tap_action::boost, 0},
        {"running, gold short", CourierStateSelling, t + 100, 10, 5, 50, 2, tap_action::gold_short, 3},
        // A price of 0 before the end time counts as finished: never a prompt for 0 or less.
        {"running without a price", CourierStateSelling, t + 100, 0, 5, 50, 0, tap_action::collect_cash, 0},
        {"chased runner brings cash", velmora2::CourierStateChased, t - 1, 10, 0, 50, 40, tap_action::collect_cash, 0},
        {"no cash to rent room for", CourierStateSelling, t - 1, 10, 5, 0, 40, tap_action::collect_cash, 0},
        {"no goods to rent room for", CourierStatePurchasing, t - 1, 10, 0, 0, 40, tap_action::collect_goods, 0, 0},
        {"idle", velmora2::CourierStateNotOccupied, 0, 0, 5, 0, 40, tap_action::none, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        server_state([&](velmora2::player_state& s) {
            s.gold = r.gold;
            // The vault is filled to suit the expected action: 2000 of 2000 leaves no room and
            // forces the rent, while 1910 leaves 90, enough for the 50 carried.
            s.money = r.action == tap_action::rent_vault ? 2000 : 1910;
            // Turns the wanted room into usage: a room of 5 means 95 of 100 used. The commodity
            // has to be 2, the one the runner's deal is set to.
            s.storages = {{2, 100 - r.storage_room, 100}};
        });
        auto c = runner(r.state, r.end, r.money, r.items, r.full_price);
        auto d = ui::decide_deal_tap(t, c, velmora2::Player_GetInstance());
        EXPECT_EQ(d.action, r.action);
        EXPECT_EQ(d.missing_gold, r.missing);
        if (r.action == tap_action::boost) {
            // 100 of the deal's 200 s are left, so half of the full 10 gold is due.
            EXPECT_EQ(d.boost_price, 5);  // half the way left
        }
    }
}

TEST_F(deal_collection_test, a_cash_tap_carries_the_amounts_of_both_splits) {
    cash_boost(1.0, start_time + 600);
    // One unit of room with a factor of 1.0: 1 / 2 rounds down to 0, so the free split collects
    // nothing. Premium would bring 10 and a bonus of 10, and the difference of 20 is what ditching
    // loses.
    server_state([](velmora2::player_state& s) { s.money = 1999; });
    auto c = runner(CourierStateSelling, start_time, 10);
    auto d = ui::decide_deal_tap(start_time, *c, me());
    EXPECT_EQ(d.action, ui::tap_action::rent_vault);
    EXPECT_EQ(d.premium, (ui::cash_split{10, 10}));
    EXPECT_EQ(d.collected, 0);
    EXPECT_EQ(d.ditch_amount, 20);
    // With 90 units of room the 10 and its bonus of 10 fit, so 20 are collected and nothing is
    // left to ditch.
    server_state([](velmora2::player_state& s) { s.money = 1910; });
    d = ui::decide_deal_tap(start_time, *c, me());
    EXPECT_EQ(d.action, ui::tap_action::collect_cash);
    EXPECT_EQ(d.collected, 20);
    EXPECT_EQ(d.ditch_amount, 0);
}

// The caller's side of the dialogues, recorded.
struct recorded_steps {
    std::vector<std::string> calls;
    int reopened = 0;
    ui::collection_dialogue_steps_ptr make(bool notice, bool via_restore) {
        auto s = std::make_shared<ui::collection_dialogue_steps>();
        s->collect = [this](const velmora2::CourierPtr& c, std::string_view a) {
            calls.push_back(std::string(a) + " " + std::to_string(c->getId()));
        };
        s->premium_collect = [this](const velmora2::CourierPtr& c, std::int64_t price) {
            calls.push_back("premium " + std::to_string(c->getId()) + " " + std::to_string(price));
        };
        s->notice_sound = notice;
        // Recorded each time a dialogue is about to show, which makes a reopened dialogue visible
        // as a second "before".
        s->before_show = [this] { calls.push_back("before"); };
        // Left unset unless asked for. When set, it reopens at once and counts the call, which
        // shows that the return went through the caller.
        if (via_restore)
            s->restore = [this](std::function<void()> reopen) {
                ++reopened;
                reopen();
            };
        return s;
    }
};

TEST_F(deal_collection_test, the_rent_storage_dialogue_acts_on_its_result_and_comes_back_after_the_gold_prompt) {
    build();
    server_state([](velmora2::player_state& s) { s.storages = {{2, 100, 100}}; });
    auto c = runner(CourierStatePurchasing, start_time, 0, 45);  // rent 5 gold
    recorded_steps rec;
    // One pass per result. A cancel expects an empty text, meaning that nothing follows the
    // "before"; the other two expect one further step each.
    for (auto [choice, gold, expected] : {std::tuple{ui::rent_modal::RESULT_CANCEL, 40, ""},
                                          std::tuple{ui::rent_modal::RESULT_DITCH, 40, "DITCH 1"},
                                          std::tuple{ui::rent_modal::RESULT_RENT, 40, "premium 1 5"}}) {
        // The copy `g = gold` is needed because a structured binding cannot be captured by name
        // before C++20.
        server_state([g = gold](velmora2::player_state& s) { s.gold = g; });
        rec.calls.clear();
        auto m = std::dynamic_pointer_cast<ui::rent_modal>(ui::show_rent_storage_dialogue(rec.make(true, false), me().getStorage(2), c));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->rent_price, 5);
        EXPECT_EQ(sounds().back(), "ui/SFX_Notice.wav");
        m->done(choice);
        EXPECT_FALSE(ui::core::view_controller().has_modal_views());
        std::vector<std::string> want{"before"};
        if (*expected) want.push_back(expected);
        EXPECT_EQ(rec.calls, want);
    }
    // Short of gold: the cash-out sound and the prompt for the missing 3; its cancel reopens the
    // dialogue through the caller's restore.
    server_state([](velmora2::player_state& s) { s.gold = 2; });
    rec.calls.clear();
    auto m = std::dynamic_pointer_cast<ui::rent_modal>(ui::show_rent_storage_dialogue(rec.make(false, true), me().getStorage(2), c));
    // The number of sounds so far is the index of the next one, so `at(before)` is the first sound
    // after the choice.
    auto before = sounds().size();
    m->done(ui::rent_modal::RESULT_RENT);
    EXPECT_EQ(sounds().at(before), "ui/SFX_Cash_Out.wav");
    auto prompt = std::dynamic_pointer_cast<ui::not_enough_gold>(modal_views().back());
    ASSERT_TRUE(prompt);
    // The rent is 5 and the player has 2, so 3 are missing.
    EXPECT_EQ(prompt->gold_missing, 3);
    prompt->back();
    EXPECT_EQ(rec.reopened, 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::rent_modal>(modal_views().back()));
    // Two shows and nothing else: the rent that could not be paid must not reach the premium step.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"before", "before"}));
}

TEST_F(deal_collection_test, the_vault_dialogue_closes_itself_at_the_cash_boost_end_as_a_cancel) {
    build();
    // The boost ends 30 s from now, and that moment becomes the dialogue's own deadline, queued as
    // one timed event.
    cash_boost(1.0, start_time + 30);
    auto c = runner(CourierStateSelling, start_time, 10);
    recorded_steps rec;
    auto w = std::dynamic_pointer_cast<ui::vault_warning>(
        ui::show_rent_vault_dialogue(rec.make(true, false), c, start_time, ui::vault_level(me()), 20, 0));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rent_price, 1);
    EXPECT_EQ(velmora2::timed_events().find_queue("default")->events.size(), 1u);
    // One second early the dialogue must still stand; at 30 s it must be gone. The frames are
    // needed because setting the clock alone does not run the timed events.
    velmora2::native::clock().set(start_time + 29);
    frames(2);
    EXPECT_TRUE(w->valid());
    velmora2::native::clock().set(start_time + 30);
    frames(2);
    EXPECT_FALSE(w->valid());
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
    // Closing by itself counts as a cancel, so neither a collection nor a premium step follows.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"before"}));

    // A choice before the end unqueues the self-close.
    velmora2::native::clock().set(start_time);
    w = std::dynamic_pointer_cast<ui::vault_warning>(
        ui::show_rent_vault_dialogue(rec.make(true, false), c, start_time, ui::vault_level(me()), 20, 0));
    w->done(ui::vault_warning::RESULT_RENT);
    // An event left behind would fire later for a dialogue that has already given its result.
    EXPECT_TRUE(velmora2::timed_events().find_queue("default")->events.empty());
    EXPECT_EQ(rec.calls.back(), "premium 1 1");
}

TEST_F(deal_collection_test, the_vault_dialogue_without_a_boost_stays_and_ditches_on_its_result) {
    build();
    auto c = runner(CourierStateSelling, start_time, 10);
    recorded_steps rec;
    auto w = std::dynamic_pointer_cast<ui::vault_warning>(
        ui::show_rent_vault_dialogue(rec.make(true, false), c, start_time, ui::vault_level(me()), 10, 0));
    ASSERT_TRUE(w);
    // Nothing is queued without a boost, as there is no end to wait for, so the dialogue stays
    // until the player chooses.
    EXPECT_TRUE(velmora2::timed_events().find_queue("default")->events.empty());
    w->done(ui::vault_warning::RESULT_DITCH);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"before", "DITCH 1"}));
    // No price without a level: nothing opens.
    EXPECT_FALSE(ui::show_rent_vault_dialogue(rec.make(true, false), c, start_time, nullptr, 10, 0));
    EXPECT_FALSE(ui::core::view_controller().has_modal_views());
}

}  // namespace
