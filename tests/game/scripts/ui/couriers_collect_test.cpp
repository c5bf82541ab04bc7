// The runners list's Boost and Collect: goods and cash collected at once (partly, with and
// without the cash boost), ditch and rent through the rent and vault dialogues, the boost for
// gold, the gold prompt that closes the list and brings it back (with the dialogue that caused
// it), the requests sent, the holds on the player's updates, the rows that follow, and the
// level-up screen that a collection causes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/levelup.hpp"
#include "game/scripts/ui/rent_modal.hpp"
#include "game/scripts/ui/vault_warning.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/status_panel_fixture.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::couriers;
using row = ui::widgets::courier_widget_wrapper;
using velmora2::CourierStatePurchasing;
using velmora2::CourierStateSelling;

using velmora_test::body_line;

// Fixture for the Boost and Collect tests. A test shapes the player with edit, runner and
// boost_bonus, shows the list with open, and taps its first row with press, which queues the
// server's answer beforehand. What the list does locally can be checked right after the tap;
// run_network then delivers the answers and lets the request callbacks run.
class couriers_collect_test : public velmora_test::status_panel_fixture {
protected:
    void SetUp() override {
        status_panel_fixture::SetUp();
        util::require(velmora2::couriers_module);
        // Level 3 with 300 respect (level 4 needs 700); the vault has 90 units of room and the
        // storage of commodity 2 ("Pills") 3 units.
        auto s = player(3, 300, 1910, 10);
        s.max_money = 2000;
        // The triple is commodity, used, capacity: 100 - 97 leaves the 3 units that the partial
        // collection counts on.
        s.storages = {{2, 97, 100}};
        log_in();  // the session that carries the list's requests
        log_in_player(s);
    }
    // A test that sends a request has to call run_network before it ends, or the hold taken at the
    // tap is still counted here and the test fails.
    void TearDown() override {
        // Every hold taken was released by its request's callback.
        EXPECT_EQ(me().lock_count(), 0);
        status_panel_fixture::TearDown();
    }

    // Changes the present player state and puts it back whole. Fields that fn leaves alone keep
    // what earlier taps made of them: the second Collect of a partial load relies on the runner
    // still having its 2 units and zero respect after such an edit.
    static void edit(const std::function<void(velmora2::player_state&)>& fn) {
        auto s = state();
        fn(s);
        set_player(s);
    }
    // Runner 1 on a deal from start_time - 100 to `end`, 10 gold to boost at its start.
    static void runner(velmora2::CourierState st, double end, double money, std::int64_t items, std::int64_t rp = 10) {
        // The lambda may capture by reference because edit calls it before it returns. The at(0)
        // needs a logged-in player with at least one runner.
        edit([&](velmora2::player_state& s) {
            auto& c = s.couriers.at(0);
            c.state = st;
            c.start_time = start_time - 100;
            c.end_time = end;
            c.commodity_id = 2;
            c.money = money;
            c.items_amount = items;
            c.respect_points = rp;
            c.fame_points = 4;
            // The price of the whole deal; the row asks for the share of time left, rounded up.
            // With an end of start_time + 100 the deal lasts 200 seconds, so 100 left cost 5 and
            // 50 left cost 3.
            c.boost_price = 10;
        });
    }
    static void boost_bonus(const char* type, double m) {
        edit([&](velmora2::player_state& s) {
            // Appends a bonus and replaces none, so a test that loops over cases must clear the
            // bonuses itself. The bonus runs from 10 seconds before start_time to 600 after it,
            // which covers the clock values used here.
            s.bonuses.push_back({type, {{"x", m, start_time - 10, start_time + 600}}, start_time - 10, start_time + 600});
        });
    }
    static velmora2::player& me() { return *velmora2::Player_GetInstance(); }
    // Looked up again on each call, so a check reads the runner as it stands after an edit, a
    // collection or a new state from the server.
    static velmora2::CourierPtr courier() { return me().getCourierAt(0); }

    // Opens the list and lets its scroll-in end, so that the first row is on screen.
    std::shared_ptr<couriers> open() {
        list = couriers::show();
        // A list long enough to scroll in stands still for two updates, moves in the third and
        // rests in the fourth. A tap before that could miss the first row.
        frames(4);
        return list;
    }
    // Needs open to have run. The reference belongs to the list now in the member, so it must be
    // taken again after the next open.
    row& first() const { return *list->courier_wrappers.at(0); }
    // The row's button, tapped with an answer queued for the request it may send.
    void press(std::string_view answered_path = {}) {
        // The answer has to be queued before the tap, since the tap may send the request. An empty
        // path queues nothing, for presses that send no request or whose error answer the test has
        // queued already.
        if (!answered_path.empty()) server->reply(std::string(answered_path));
        // Cleared so that sounds() tells what this tap and the steps after it played.
        engine::sounds().clear_record();
        // A failed ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(first().ui.button);
        ASSERT_TRUE(tap(*first().ui.button));
    }
    static std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& r : engine::sounds().played()) out.push_back(r.id);
        return out;
    }
    static bool played(std::string_view id) {
        for (const auto& s : sounds())
            if (s == id) return true;
        return false;
    }
    // The requests since the start of the test, in the order sent, as path and body, without the
    // login. Nothing clears them between the cases of a loop, so such a test must remember how
    // many there were.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& r : server->requests())
            if (r.wire.path != proto::login_path) out.push_back(r.wire.path + " " + body_line(r.body));
        return out;
    }
    template <class T>
    static std::shared_ptr<T> top() {
        // Gives null both when no modal view is open and when the uppermost one has another type,
        // so an ASSERT_TRUE on the result checks both.
        auto all = modal_views();
        return all.empty() ? nullptr : std::dynamic_pointer_cast<T>(all.back());
    }
    // A row without a delivery bar gives an empty text instead of a null access.
    static std::string load_text(const row& r) { return r.delivery_progress ? r.delivery_progress->load_text->text() : ""; }

    static velmora2::xml_node leaf(std::string_view name, util::value v) { return velmora2::xml_node::leaf(std::string(name), std::move(v)); }

    // Holds the list after it has closed, so that valid() can still be asked.
    std::shared_ptr<couriers> list;
};

TEST_F(couriers_collect_test, a_delivering_row_follows_the_clock_and_turns_to_collect_at_the_end) {
    runner(CourierStateSelling, start_time + 100, 1234, 0);  // half way: 5 of its 10 gold left
    open();
    // One row object is read through the whole test, so the row has to change its state in place;
    // a rebuilt row would leave this reference dangling.
    auto& r = first();
    ASSERT_EQ(r.state, row::STATE_DELIVERY);
    ASSERT_TRUE(r.now_button);
    EXPECT_EQ(r.now_button->price(), "5");
    EXPECT_EQ(r.now_button->text(), "Now");
    EXPECT_EQ(r.delivery_progress->bar->value(), 0.5);
    EXPECT_EQ(r.delivery_progress->bar->text(), ui::format::duration_string(100));
    EXPECT_EQ(load_text(r), ui::format::digit(1234) + " Cash");

    // The clock is moved by hand and the row picks it up in the following update. Now 150 of the
    // deal's 200 seconds are gone, so the bar stands at 0.75.
    velmora2::native::clock().set(start_time + 50);
    frames(1);
    EXPECT_EQ(r.state, row::STATE_DELIVERY);
    EXPECT_EQ(r.now_button->price(), "3");  // a quarter of 10, rounded up
    EXPECT_EQ(r.delivery_progress->bar->value(), 0.75);
    EXPECT_EQ(r.delivery_progress->bar->text(), ui::format::duration_string(50));

    // The boundary itself: with the clock equal to the end time, the deal already counts as done.
    velmora2::native::clock().set(start_time + 100);
    frames(1);
    EXPECT_EQ(r.state, row::STATE_COMPLETE);
    EXPECT_FALSE(r.now_button);
    EXPECT_EQ(r.delivery_progress->bar->value(), 1.0);
    EXPECT_EQ(r.delivery_progress->bar->text(), "Done!");
    ASSERT_TRUE(r.ui.button);
    EXPECT_TRUE(list->valid());
}

TEST_F(couriers_collect_test, goods_that_fit_in_part_stay_on_the_runner_and_respect_comes_once) {
    // The deal ends right now: its boost price is 0, so it is collected with no gold at all.
    edit([](velmora2::player_state& s) { s.gold = 0; });
    // The load of 5 is more than the 3 units of room, so this Collect must split it.
    runner(CourierStatePurchasing, start_time, 0, 5);
    open();
    ASSERT_EQ(first().state, row::STATE_COMPLETE);
    press(proto::complete_deal_path);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Loot.wav"}));
    // At the tap: the fitting part in storage, the rest on the runner, respect added now.
    EXPECT_EQ(me().getStorage(2)->getUsage(), 100);
    // 5 carried less the 3 that fitted.
    EXPECT_EQ(courier()->getItemsAmount(), 2);
    // The respect is zeroed on the runner as it is paid out, which keeps the second Collect from
    // paying it again. The fame stays with the runner.
    EXPECT_EQ(courier()->getRespectPoints(), 0);
    EXPECT_EQ(courier()->getFamePoints(), 4);
    EXPECT_EQ(me().getRespectPoints(), 310);
    // The hold is taken at the tap and lasts until the request's callback, so the local result
    // stands while the answer is under way.
    EXPECT_EQ(me().lock_count(), 1);
    EXPECT_TRUE(list->valid());
    EXPECT_EQ(first().state, row::STATE_COMPLETE);
    EXPECT_EQ(load_text(first()), "2 Pills");
    run_network();
    EXPECT_EQ(me().lock_count(), 0);
    // The request names the action and the runner but not the amount, and a partial collection
    // sends the same body as a full one.
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/completedeal.do request(action[COLLECT],courier(id=1))"}));

    // With room again the next Collect frees the runner; its respect was given already.
    edit([](velmora2::player_state& s) { s.storages = {{2, 0, 100}}; });
    press(proto::complete_deal_path);
    EXPECT_EQ(me().getStorage(2)->getUsage(), 2);
    EXPECT_FALSE(courier()->isBusy());
    EXPECT_EQ(me().getRespectPoints(), 310);
    EXPECT_EQ(first().state, row::STATE_AVAILABLE);
    run_network();
    // One request for each of the two presses, counted from the start of the test.
    EXPECT_EQ(bodies().size(), 2u);
}

TEST_F(couriers_collect_test, cash_goes_into_the_vault_at_once_by_the_free_split) {
    // One collection into a vault with 90 units of room. carried is the cash before the boost,
    // money_after the vault's total, and left_on_runner is again counted before the boost.
    struct cash_case {
        const char* name;
        double boost;
        double carried;
        std::int64_t money_after;
        double left_on_runner;
        row::state_code state;
    };
    // The split looks for the carried part that fits together with its bonus. At boost 0.5 that is
    // 60, since 60 + 30 fills the 90 of room, and 60 of the 120 stay. At boost 0.1 the 30 bring 3
    // more: 1910 + 33 = 1943.
    const std::vector<cash_case> cases = {
        {"boost 0.5 against 90 of room: 60 and 30, 60 stays", 0.5, 120, 2000, 60, row::STATE_COMPLETE},
        {"no boost, everything fits", 0, 50, 1960, 0, row::STATE_AVAILABLE},
        {"boost 0.1, everything fits: no unit lost", 0.1, 30, 1943, 0, row::STATE_AVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has changed the vault and the respect, and boost_bonus appends, so each
        // case starts from the same values with no bonus left over.
        edit([](velmora2::player_state& s) {
            s.money = 1910;
            s.respect_points = 300;
            s.bonuses.clear();
        });
        if (c.boost > 0) boost_bonus("CashBoostBonus", c.boost);
        // An end one second in the past makes the row offer Collect as soon as the list opens.
        runner(CourierStateSelling, start_time - 1, c.carried, 0);
        open();
        press(proto::complete_deal_path);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Get_Money.wav"}));
        EXPECT_EQ(me().getMoney(), c.money_after);
        EXPECT_EQ(me().getRespectPoints(), 310);
        EXPECT_EQ(first().state, c.state);
        EXPECT_EQ(courier()->isBusy(), c.left_on_runner > 0);
        EXPECT_EQ(courier()->getMoney(), c.left_on_runner);
        run_network();
        EXPECT_EQ(me().lock_count(), 0);
        // Closes this case's list, so that the next open does not put a second one over it.
        list->finalize();
    }
}

TEST_F(couriers_collect_test, a_boost_takes_the_gold_and_the_row_turns_to_collect_on_its_next_update) {
    edit([](velmora2::player_state& s) { s.gold = 5; });  // exactly the price
    runner(CourierStateSelling, start_time + 100, 50, 0);
    open();
    ASSERT_EQ(first().state, row::STATE_DELIVERY);
    // Half of the deal is left, so the boost costs 5 of its 10 gold. Having exactly that much is
    // enough.
    press(proto::boost_path);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Premium_Purchase.wav"})) << "no click before it";
    // A boost takes its gold from the local player at the tap, before the server answers. The rent
    // of a full storage leaves the local gold alone.
    EXPECT_EQ(me().getGold(), 0);
    EXPECT_EQ(me().lock_count(), 1);
    // The deal has ended: the row's next update reads it so.
    frames(1);
    // The answer is not in yet: the deal was ended locally at the tap, and the row learns of it by
    // its ordinary update.
    EXPECT_EQ(first().state, row::STATE_COMPLETE);
    EXPECT_TRUE(list->valid());
    run_network();
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/boost.do request(type=1,id=1,gold=5)"}));

    // The next press collects it.
    press(proto::complete_deal_path);
    // The whole 50 fits into the 90 of room: 1910 + 50.
    EXPECT_EQ(me().getMoney(), 1960);
    EXPECT_EQ(first().state, row::STATE_AVAILABLE);
    run_network();
}

TEST_F(couriers_collect_test, gold_short_for_a_boost_closes_the_list_and_its_prompt_brings_a_new_one) {
    edit([](velmora2::player_state& s) { s.gold = 4; });
    runner(CourierStateSelling, start_time + 100, 50, 0);
    auto old = open();
    // No answer is queued, because a boost that can't be paid must send nothing.
    press();
    EXPECT_FALSE(old->valid());
    ASSERT_FALSE(sounds().empty());
    EXPECT_EQ(sounds().front(), "ui/SFX_Cash_Out.wav");
    auto prompt = top<ui::not_enough_gold>();
    ASSERT_TRUE(prompt);
    // The price is 5 at the half-way point and the player has 4.
    EXPECT_EQ(prompt->gold_missing, 1);
    EXPECT_EQ(modal_views().size(), 1u);
    EXPECT_EQ(me().getGold(), 4);
    EXPECT_EQ(me().lock_count(), 0);
    EXPECT_TRUE(bodies().empty());

    // Closing the prompt without buying shows the list again. The old one is closed for good, so
    // this has to be a new object; old is still held, so the two can't share an address by chance.
    prompt->back();
    auto again = top<couriers>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, old);
    EXPECT_EQ(modal_views().size(), 1u);
    EXPECT_EQ(again->courier_wrappers.at(0)->state, row::STATE_DELIVERY);
}

TEST_F(couriers_collect_test, a_full_storage_opens_the_rent_modal_without_a_notice_and_acts_by_its_result) {
    // One way to leave the rent dialogue and what it must bring about. An empty body means that no
    // request may be sent.
    struct rent_case {
        const char* name;
        ui::rent_modal::result_code result;
        std::int64_t usage_after;
        bool freed;
        std::string body;
    };
    // The storage is full at 100 of 100 and the runner carries 45. Rent puts the whole load in
    // over the capacity, 100 + 45 = 145; Ditch frees the runner with the storage unchanged.
    const std::vector<rent_case> cases = {
        {"cancel leaves all as it was", ui::rent_modal::RESULT_CANCEL, 100, false, ""},
        {"ditch frees the runner and takes nothing", ui::rent_modal::RESULT_DITCH, 100, true,
         "/api/completedeal.do request(action[DITCH],courier(id=1))"},
        {"rent takes the whole load for the price", ui::rent_modal::RESULT_RENT, 145, true,
         "/api/premiumCompleteDeal.do request(courier(id=1,completionCost=5))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests of earlier cases stay in the record, so this case's own begin at this index.
        const std::size_t sent = bodies().size();
        edit([](velmora2::player_state& s) {
            s.storages = {{2, 100, 100}};
            s.respect_points = 300;
        });
        runner(CourierStatePurchasing, start_time - 1, 0, 45);
        open();
        // The tap just opens the dialogue; the request goes out when done is called below. The
        // answer is queued here all the same, and Cancel gets none because it sends nothing.
        press(c.result == ui::rent_modal::RESULT_DITCH  ? proto::complete_deal_path
              : c.result == ui::rent_modal::RESULT_RENT ? proto::premium_complete_deal_path
                                                        : std::string_view());
        auto m = top<ui::rent_modal>();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->rent_price, 5);
        EXPECT_TRUE(sounds().empty()) << "no notice sound from the list";
        EXPECT_TRUE(list->valid());
        m->done(c.result);
        EXPECT_EQ(me().getStorage(2)->getUsage(), c.usage_after);
        EXPECT_EQ(courier()->isBusy(), !c.freed);
        // Ditch gives up the goods but still pays the runner's 10 respect, as Rent does.
        EXPECT_EQ(me().getRespectPoints(), c.freed ? 310 : 300);
        EXPECT_EQ(sounds(), c.freed ? std::vector<std::string>{"ui/SFX_Loot.wav"} : std::vector<std::string>{});
        EXPECT_EQ(first().state, c.freed ? row::STATE_AVAILABLE : row::STATE_COMPLETE);
        EXPECT_EQ(me().getGold(), 10) << "the rent's gold is the server's to take";
        run_network();
        std::vector<std::string> expected;
        if (!c.body.empty()) expected.push_back(c.body);
        // bodies() builds a new vector on each call, so both ends of the range below must come
        // from this one copy.
        const auto all = bodies();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(sent), all.end()), expected);
        EXPECT_EQ(me().lock_count(), 0);
        EXPECT_TRUE(list->valid());
        list->finalize();
    }
}

TEST_F(couriers_collect_test, rent_short_of_gold_closes_the_list_and_the_prompt_reopens_both) {
    edit([](velmora2::player_state& s) {
        s.storages = {{2, 100, 100}};
        s.gold = 2;
    });
    runner(CourierStatePurchasing, start_time - 1, 0, 45);
    auto old = open();
    press();
    auto m = top<ui::rent_modal>();
    ASSERT_TRUE(m);
    // Calls the dialogue's result directly, as its Rent button would lead to. The price is 5
    // against 2 gold, so nothing is taken and the prompt asks for the missing 3.
    m->done(ui::rent_modal::RESULT_RENT);
    EXPECT_FALSE(old->valid());
    EXPECT_EQ(sounds().front(), "ui/SFX_Cash_Out.wav");
    auto prompt = top<ui::not_enough_gold>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->gold_missing, 3);
    // Both the list and the rent dialogue have to be gone, leaving the prompt by itself.
    EXPECT_EQ(modal_views().size(), 1u);

    // Cancel: a new list, and the rent modal over it for the same runner.
    prompt->back();
    auto views = modal_views();
    // The views are ordered from the bottom up: the list must come first and the dialogue over it.
    ASSERT_EQ(views.size(), 2u);
    auto again = std::dynamic_pointer_cast<couriers>(views[0]);
    ASSERT_TRUE(again);
    EXPECT_NE(again, old);
    m = std::dynamic_pointer_cast<ui::rent_modal>(views[1]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->rent_price, 5);

    // With the gold now, Rent takes the whole load and the new list's row shows it.
    edit([](velmora2::player_state& s) { s.gold = 5; });
    // The reopened dialogue is answered without press, so the reply is queued by hand.
    server->reply(std::string(proto::premium_complete_deal_path));
    // The gold is compared when done is called and not when the dialogue opened, so the edit made
    // meanwhile is enough.
    m->done(ui::rent_modal::RESULT_RENT);
    EXPECT_EQ(me().getStorage(2)->getUsage(), 145);
    EXPECT_EQ(again->courier_wrappers.at(0)->state, row::STATE_AVAILABLE);
    EXPECT_TRUE(again->valid());
    run_network();
    // A single request for the whole test: the attempt without enough gold sent none.
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/premiumCompleteDeal.do request(courier(id=1,completionCost=5))"}));
}

TEST_F(couriers_collect_test, vault_rent_short_of_gold_reopens_the_list_and_the_warning_with_the_same_amounts) {
    // A boost of 1.0 doubles the cash, so a single unit would need 2 units of room. The vault has
    // 1, hence nothing fits and the warning opens instead of a partial collection.
    boost_bonus("CashBoostBonus", 1.0);
    edit([](velmora2::player_state& s) {
        s.money = 1999;
        s.gold = 0;
    });
    runner(CourierStateSelling, start_time - 1, 10, 0);
    auto old = open();
    press();
    auto w = top<ui::vault_warning>();
    ASSERT_TRUE(w);
    // The 10 carried and their bonus of 10. The amount includes the boost, unlike the runner's own
    // cash.
    EXPECT_EQ(w->ditch_amount, 20);
    EXPECT_EQ(w->collected_amount, 0);
    EXPECT_EQ(w->rent_price, 1);
    EXPECT_TRUE(sounds().empty()) << "no notice sound from the list";
    w->done(ui::vault_warning::RESULT_RENT);
    EXPECT_FALSE(old->valid());
    auto prompt = top<ui::not_enough_gold>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->gold_missing, 1);
    EXPECT_EQ(modal_views().size(), 1u);

    prompt->back();
    auto views = modal_views();
    ASSERT_EQ(views.size(), 2u);
    auto again = std::dynamic_pointer_cast<couriers>(views[0]);
    ASSERT_TRUE(again);
    w = std::dynamic_pointer_cast<ui::vault_warning>(views[1]);
    ASSERT_TRUE(w);
    // The reopened warning must show the amounts and price of the first, not figures without the
    // boost.
    EXPECT_EQ(w->ditch_amount, 20);
    EXPECT_EQ(w->collected_amount, 0);
    EXPECT_EQ(w->rent_price, 1);

    // Ditch this time: the runner is freed with nothing taken, respect still comes.
    server->reply(std::string(proto::complete_deal_path));
    // press clears the sounds for the other steps; here the first attempt's sounds would still be
    // in the record.
    engine::sounds().clear_record();
    w->done(ui::vault_warning::RESULT_DITCH);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Get_Money.wav"}));
    // Ditch plays the money sound and pays the respect although the vault gets nothing.
    EXPECT_EQ(me().getMoney(), 1999);
    EXPECT_EQ(me().getRespectPoints(), 310);
    EXPECT_FALSE(courier()->isBusy());
    EXPECT_EQ(again->courier_wrappers.at(0)->state, row::STATE_AVAILABLE);
    run_network();
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/completedeal.do request(action[DITCH],courier(id=1))"}));
}

TEST_F(couriers_collect_test, vault_rent_takes_all_the_cash_with_its_whole_boost_bonus) {
    boost_bonus("CashBoostBonus", 1.0);
    boost_bonus("RespectBoostBonus", 0.5);
    edit([](velmora2::player_state& s) { s.money = 1999; });
    runner(CourierStateSelling, start_time - 1, 10, 0);
    open();
    press(proto::premium_complete_deal_path);
    auto w = top<ui::vault_warning>();
    ASSERT_TRUE(w);
    w->done(ui::vault_warning::RESULT_RENT);
    // 1999 + 10 + 10 = 2019, which is over the maximum of 2000: rent is not cut off at the vault's
    // limit.
    EXPECT_EQ(me().getMoney(), 2019);
    EXPECT_EQ(me().getRespectPoints(), 315);  // 10 and its bonus of 5
    EXPECT_FALSE(courier()->isBusy());
    EXPECT_EQ(first().state, row::STATE_AVAILABLE);
    EXPECT_EQ(me().lock_count(), 1);
    run_network();
    EXPECT_EQ(bodies(), (std::vector<std::string>{"/api/premiumCompleteDeal.do request(courier(id=1,completionCost=1))"}));
}

// The level can rise right inside a collection. The list must then close first, so that the
// level-up screen stands alone and nothing is left under it.
TEST_F(couriers_collect_test, a_collection_that_raises_the_level_closes_the_list_and_shows_the_levelup_once) {
    struct level_case {
        int level;
        std::int64_t rp;
    };
    // Any rise counts, level 2 included.
    for (auto c : {level_case{1, 95}, level_case{3, 695}}) {
        SCOPED_TRACE(c.level);
        // The first case leaves the player at level 2, so both values are set anew. 95 + 10 is
        // enough for level 2, and 695 + 10 passes the 700 of level 4.
        edit([&](velmora2::player_state& s) {
            s.level = c.level;
            s.respect_points = c.rp;
        });
        runner(CourierStateSelling, start_time - 1, 50, 0);
        open();
        press(proto::complete_deal_path);
        EXPECT_EQ(me().getLevel(), c.level + 1);
        EXPECT_FALSE(list->valid());
        // The order matters here: the collection is heard first, then the level-up.
        EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Get_Money.wav", "ui/SFX_LevelUp.wav"}));
        auto views = modal_views();
        ASSERT_EQ(views.size(), 1u);
        auto up = std::dynamic_pointer_cast<ui::levelup>(views[0]);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->level_id, c.level + 1);
        up->back();
        // Leaving the level-up screen does not bring the list back, unlike leaving the gold
        // prompt.
        EXPECT_FALSE(has_modal_views());
        run_network();
    }
}

// The first list is already closed when the level rises. The dialogue that the prompt brought back
// must therefore act on the new list, or that one would stay open under the level-up screen.
TEST_F(couriers_collect_test, a_level_up_after_a_reopened_dialogue_closes_the_new_list) {
    edit([](velmora2::player_state& s) {
        s.storages = {{2, 100, 100}};
        s.gold = 0;
        s.respect_points = 695;
    });
    runner(CourierStatePurchasing, start_time - 1, 0, 45);
    auto old = open();
    press();
    auto m = top<ui::rent_modal>();
    ASSERT_TRUE(m);
    m->done(ui::rent_modal::RESULT_RENT);
    // Leaves the prompt at once; this reopens the list and the rent dialogue over it.
    top<ui::not_enough_gold>()->back();
    auto views = modal_views();
    ASSERT_EQ(views.size(), 2u);
    auto again = std::dynamic_pointer_cast<couriers>(views[0]);
    m = std::dynamic_pointer_cast<ui::rent_modal>(views[1]);
    ASSERT_TRUE(again && m);

    edit([](velmora2::player_state& s) { s.gold = 5; });
    server->reply(std::string(proto::premium_complete_deal_path));
    engine::sounds().clear_record();
    m->done(ui::rent_modal::RESULT_RENT);
    // 695 + 10 = 705, past the 700 that level 4 needs. The rent path has to notice the rise just
    // as a plain Collect does.
    EXPECT_EQ(me().getLevel(), 4);
    EXPECT_FALSE(again->valid());
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/SFX_Loot.wav", "ui/SFX_LevelUp.wav"}));
    views = modal_views();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::levelup>(views[0]));
    run_network();
}

TEST_F(couriers_collect_test, a_refused_collect_shows_the_sync_error_and_brings_back_the_servers_state) {
    // Refused with a code of its own, or answered without the player (an incomplete reply).
    for (bool incomplete : {false, true}) {
        SCOPED_TRACE(incomplete ? "incomplete reply" : "refused");
        runner(CourierStateSelling, start_time - 1, 50, 0);
        // The cash before the tap. It goes into the server's answer below and is what the vault
        // must return to after the local collection has raised it by 50.
        const std::int64_t money = me().getMoney();
        if (incomplete) server->error(std::string(proto::complete_deal_path), proto::error_incomplete_reply, "no player");
        else server->error(std::string(proto::complete_deal_path), 17, "no deal");
        open();
        // Pressed without a path, since the error queued above is the answer this request should
        // meet.
        press();
        // The collection is applied before the refusal is known, so there is something to roll
        // back.
        EXPECT_FALSE(courier()->isBusy()) << "collected locally at once";
        // The server still has the runner on its deal with its cash.
        auto player = player_node("p1", "Rook", 3, 300, money, 10);
        player.children.push_back(velmora2::xml_node::element(
            std::string(proto::couriers),
            {velmora2::xml_node::element(std::string(proto::courier),
                                         {leaf(proto::id, 1), leaf(proto::courier_tag, 1), leaf(proto::courier_state, 2),
                                          leaf(proto::end_time, start_time - 1), leaf(proto::courier_commodity_id, 2),
                                          leaf(proto::courier_items_amount, 0), leaf(proto::money, 50.0)})}));
        // A refusal makes the client ask for the whole state, so this answer must be waiting
        // before run_network handles both requests in turn.
        server->reply(std::string(proto::get_state_path), {player});
        run_network();
        auto box = top<ui::information_view>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ui.info_label->text(), text("KEY_NETWORK_STATE_ERROR_SYNC"));
        EXPECT_TRUE(played("ui/UI_Error.wav"));
        EXPECT_TRUE(callbacks->calls.empty()) << "no error screen, no new login";
        EXPECT_EQ(server->paths().back(), proto::get_state_path);
        EXPECT_EQ(me().getMoney(), money) << "the server's cash";
        ASSERT_TRUE(courier()->isBusy()) << "the runner is back on its deal";
        EXPECT_DOUBLE_EQ(courier()->getMoney(), 50);
        ASSERT_TRUE(list->valid());
        EXPECT_TRUE(first().current_courier() && first().current_courier()->isBusy()) << "the row shows it again";
        // The error box and the list are closed before the next round, which opens its own and
        // looks at the uppermost view.
        box->back();
        list->finalize();
        frames(4);
    }
}

// The callback runs for an error as well, and the hold must go with it; otherwise later updates of
// the player would stay held back.
TEST_F(couriers_collect_test, a_refused_request_still_releases_its_hold) {
    runner(CourierStateSelling, start_time - 1, 50, 0);
    server->error(std::string(proto::complete_deal_path), 17, "no deal");
    open();
    press();
    EXPECT_EQ(me().lock_count(), 1);
    run_network();
    EXPECT_EQ(me().lock_count(), 0);
}

}  // namespace
