// The task rows: what each kind shows for its task (title, icon, count, Skip, Give, the tick),
// the bar set at once on the first refresh and on an unchanged one, animated over 0.2 s when the
// fraction changed, a target of 0 counted as done, and the signals of Skip and Give.

#include "game/scripts/ui/widgets/quests/task_controllers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/ui/commodity_look.hpp"
#include "tests/game/scripts/ui/widgets/quests/quests_fixture.hpp"

namespace {

namespace q = velmora2::quests;

// Builds task rows from quest tasks held by the player and checks their widgets, their progress
// animation and their signals. A test publishes storages and a quest as server states, creates a
// row from the held task and reads the row at once. To play progress it publishes a changed task
// under the same ids and asks the row to refresh; the refresh returns a tween when the fraction
// changed, or null, and stepping that tween moves the bar. The storage has to be published before
// the row is built, since the amount to give is read then.
class task_controllers_test : public velmora_test::quests_fixture {
protected:
    // The quest "q" with these tasks, and its task of index `i` (from 0).
    static q::QuestTaskPtr task_of(std::vector<velmora2::quest_task_record> tasks, std::size_t i = 0) {
        // The task is taken back from the player rather than built apart, so the row watches the
        // same quest that later states replace. An index past the list makes at() throw.
        offer({quest("q", std::move(tasks))});
        return held("q")->getTasks().at(i);
    }
    // Replaces the whole storage list, so the storage of commodity 2 from the set-up is gone
    // afterwards.
    static void storage_of_1(std::int64_t units) {
        server_state([&](velmora2::player_state& s) { s.storages = {{1, units, 100}}; });
    }
    // Publishes the quest "q" again with this one task. The caller keeps the task id it used
    // before, so a row already built finds its new figures without being made again.
    static void move_task(velmora2::quest_task_record t) {
        auto qr = quest("q", {t});
        offer({qr});
    }
};

TEST_F(task_controllers_test, a_bring_row_offers_what_the_storage_holds_up_to_what_is_still_needed) {
    struct row {
        const char* name;
        std::int64_t on_hand;
        std::int64_t brought;
        bool completed;
        std::int64_t amount;       // what Give hands over
        bool give, no_items, tick;
        // Heat is the part already brought and delta the part Give would add, both as fractions of
        // the target.
        double heat, delta;
        const char* text;
    };
    // Give offers the smaller of the stock and what is missing. With 3 in store and 2 of 10
    // brought, 8 are missing, so it offers 3 and the delta is 0.3; with 50 in store and 4 brought,
    // it offers 6 and the delta is 0.6. A completed task offers 0 and shows a full 10/10, though 7
    // were recorded.
    const row rows[] = {
        {"nothing in storage", 0, 2, false, 0, false, true, false, 0.2, 0, "2/10"},
        {"less than needed", 3, 2, false, 3, true, false, false, 0.2, 0.3, "2/10"},
        {"more than needed", 50, 4, false, 6, true, false, false, 0.4, 0.6, "4/10"},
        {"completed", 50, 7, true, 0, false, false, true, 1.0, 0, "10/10"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        storage_of_1(r.on_hand);
        auto t = task_of({task(1, "BringCommoditiesTask", 1, 10, r.brought, r.completed, 7)});
        auto c = ui::task_bring_commodities_controller::create(t);
        EXPECT_EQ(c->ui.title->text(), "Give 10 " + ui::commodity_name(1));
        EXPECT_EQ(c->ui.icon->texture(), ui::commodity_icon(1));
        EXPECT_EQ(c->amount, r.amount);
        // The amount is written even when it is 0 and Give is hidden, so the label holds no old
        // figure.
        EXPECT_EQ(c->bring_ui.amount->text(), std::to_string(r.amount));
        EXPECT_EQ(!c->bring_ui.give->hidden(), r.give);
        EXPECT_EQ(!c->bring_ui.no_items->hidden(), r.no_items);
        EXPECT_EQ(!c->ui.tick->hidden(), r.tick);
        // The spacer shares the tick's condition: both show once the task is completed.
        EXPECT_EQ(!c->bring_ui.spacer->hidden(), r.tick);
        EXPECT_EQ(c->ui.skip->hidden(), r.completed);
        EXPECT_EQ(c->ui.skip_price->text(), "7");
        EXPECT_DOUBLE_EQ(c->bring_ui.progress->heat(), r.heat);
        EXPECT_DOUBLE_EQ(c->bring_ui.progress->heat_delta(), r.delta);
        EXPECT_EQ(c->bring_ui.progress->text(), r.text);
        EXPECT_EQ(c->value, r.heat);
    }
    // No storage of the commodity at all.
    server_state([](velmora2::player_state& s) { s.storages.clear(); });
    // A commodity without any storage record counts as 0 units, the same as an empty storage: Give
    // gives way to the "no items" part and nothing is logged as an error.
    auto c = ui::task_bring_commodities_controller::create(task_of({task(1, "BringCommoditiesTask", 3, 10)}));
    EXPECT_EQ(c->amount, 0);
    EXPECT_TRUE(c->bring_ui.give->hidden());
    EXPECT_FALSE(c->bring_ui.no_items->hidden());
    expect_no_errors();
}

TEST_F(task_controllers_test, trading_rows_show_their_own_count_and_a_done_task_its_target_except_earned_cash) {
    struct row {
        const char* name;
        velmora2::quest_task_record task;
        std::string title, icon, text;
        double value;
        bool tick;
    };
    // A completed purchase or sale shows its target whatever was recorded: 9 of 8 and 3 of 4 read
    // "8/8" and "4/4", with a value of 1. Earned cash keeps its real count, so 450 of 300 reads
    // "450/300" with a value of 1.5.
    const row rows[] = {
        {"purchase under way", task(1, "PurchaseCommoditiesTask", 2, 8, 2), "Buy 8 " + ui::commodity_name(2), ui::commodity_icon(2), "2/8",
         0.25, false},
        {"purchase done", task(1, "PurchaseCommoditiesTask", 2, 8, 9, true), "Buy 8 " + ui::commodity_name(2), ui::commodity_icon(2),
         "8/8", 1.0, true},
        {"sale under way", task(1, "SellCommoditiesTask", 1, 4, 1), "Sell 4 " + ui::commodity_name(1), ui::commodity_icon(1), "1/4", 0.25,
         false},
        {"sale done", task(1, "SellCommoditiesTask", 1, 4, 3, true), "Sell 4 " + ui::commodity_name(1), ui::commodity_icon(1), "4/4", 1.0,
         true},
        {"cash under way", task(1, "EarnCashTask", 0, 300, 60), "Earn 300 Cash", "ui/map/items/item_cash:filtered", "60/300", 0.2, false},
        {"cash past the target", task(1, "EarnCashTask", 0, 300, 450, true), "Earn 300 Cash", "ui/map/items/item_cash:filtered",
         "450/300", 1.5, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto row = ui::create_task_row(task_of({r.task}));
        // The factory picks the row by the task's class name and returns the base type; the cast
        // proves that purchases, sales and cash share the trading row and gives access to its bar.
        auto* c = dynamic_cast<ui::task_trading_controller*>(row.get());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->ui.title->text(), r.title);
        EXPECT_EQ(c->ui.icon->texture(), r.icon);
        EXPECT_EQ(c->progress->text(), r.text);
        // The bar stops at 1 while the row's own value keeps the overshoot: 450/300 fills the bar
        // to 1.0 and stays 1.5 in the row.
        EXPECT_DOUBLE_EQ(c->progress->value(), std::min(r.value, 1.0));
        EXPECT_DOUBLE_EQ(*c->value, r.value);
        EXPECT_EQ(!c->ui.tick->hidden(), r.tick);
        EXPECT_EQ(c->ui.skip->hidden(), r.tick);
        EXPECT_EQ(c->ui.skip_price->text(), "5");
    }
    // An unknown class gives an empty pointer, so callers must test the result before using the
    // row.
    EXPECT_FALSE(ui::create_task_row(task_of({task(1, "GuardTheCornerTask", 0, 3)}))) << "no row for another class";
    expect_no_errors();
}

// With a target of 0 the fraction cannot be had by dividing, so it is taken as 1. The row then
// looks done although its record says 0 achieved and not completed.
TEST_F(task_controllers_test, a_target_of_0_counts_as_done) {
    for (const char* kind : {"BringCommoditiesTask", "PurchaseCommoditiesTask", "SellCommoditiesTask", "EarnCashTask"}) {
        SCOPED_TRACE(kind);
        auto row = ui::create_task_row(task_of({task(1, kind, 1, 0, 0, false)}));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value, 1.0);
        EXPECT_FALSE(row->ui.tick->hidden());
        EXPECT_TRUE(row->ui.skip->hidden());
        // The fraction is still 1, so a refresh has nothing to animate and returns null.
        EXPECT_FALSE(row->on_task_state_updated());
    }
    // The set-up left 10 units of commodity 1 in storage, yet nothing is missing from a target of
    // 0, so the offer is 0 and Give stays hidden.
    auto bring = ui::task_bring_commodities_controller::create(task_of({task(1, "BringCommoditiesTask", 1, 0)}));
    EXPECT_DOUBLE_EQ(bring->bring_ui.progress->heat(), 1.0);
    EXPECT_DOUBLE_EQ(bring->bring_ui.progress->heat_delta(), 0.0);
    EXPECT_EQ(bring->bring_ui.progress->text(), "0/0");
    EXPECT_TRUE(bring->bring_ui.give->hidden());
}

TEST_F(task_controllers_test, a_changed_fraction_animates_over_0_2_s_counting_whole_units_to_the_achieved_amount) {
    auto t = task_of({task(1, "SellCommoditiesTask", 2, 10, 2)});
    auto row = ui::create_task_row(t);
    auto& c = dynamic_cast<ui::task_trading_controller&>(*row);
    // The row took 2/10 when it was built; a refresh on the same figures returns no tween and
    // leaves the text as it was.
    EXPECT_FALSE(row->on_task_state_updated()) << "nothing changed";
    EXPECT_EQ(c.progress->text(), "2/10");

    move_task(task(1, "SellCommoditiesTask", 2, 10, 7));
    auto a = row->on_task_state_updated();
    ASSERT_TRUE(a);
    EXPECT_EQ(c.progress->text(), "2/10") << "the animation sets the bar";
    std::vector<std::string> texts;
    std::vector<double> values;
    // Collects text and value after each frame until the tween reports its end, so the number of
    // samples also measures its length: 0.2 s at 0.05 s makes four. The values run 0.325, 0.45,
    // 0.575 and 0.7; the counts on the way are cut to whole units, so 3.25, 4.5 and 5.75 read 3, 4
    // and 5.
    while (!a->finished()) {
        step(a);
        texts.push_back(c.progress->text());
        values.push_back(c.progress->value());
    }
    // 0.2 s at 0.05 s a frame: 0.2 + 0.5 x {1/4, 2/4, 3/4, 1}.
    EXPECT_EQ(texts, (std::vector<std::string>{"3/10", "4/10", "5/10", "7/10"}));
    // Stops the test on a wrong count, since the lines below index the samples up to 3.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 0.325, 1e-12);
    EXPECT_DOUBLE_EQ(values[3], 0.7);

    // The bring row the same way, on its heat bar; the pending part follows the storage at once.
    storage_of_1(5);
    // 5 units are in store and 4 are needed, so 4 can be given and the pending part fills the
    // whole bar: 4/4 = 1.0.
    auto bring = ui::task_bring_commodities_controller::create(task_of({task(1, "BringCommoditiesTask", 1, 4, 0)}));
    EXPECT_DOUBLE_EQ(bring->bring_ui.progress->heat_delta(), 1.0);
    storage_of_1(1);
    move_task(task(1, "BringCommoditiesTask", 1, 4, 4, true));
    auto b = bring->on_task_state_updated();
    ASSERT_TRUE(b);
    // Two frames are 0.1 s, half of the animation: the fraction goes from 0 to 1, so it stands at
    // 0.5 and reads 2 of 4. The next two frames end it.
    step(b, 2);
    EXPECT_EQ(bring->bring_ui.progress->text(), "2/4");
    step(b, 2);
    EXPECT_EQ(bring->bring_ui.progress->text(), "4/4");
    EXPECT_DOUBLE_EQ(bring->bring_ui.progress->heat(), 1.0);
    EXPECT_TRUE(b->finished());
}

TEST_F(task_controllers_test, skip_and_give_raise_their_signals_with_the_row) {
    storage_of_1(3);
    // 3 units are in store and 10 are missing, so the row offers 3, the number that Give must hand
    // to its listener.
    auto c = ui::task_bring_commodities_controller::create(task_of({task(1, "BringCommoditiesTask", 1, 10)}));
    std::vector<std::string> heard;
    // The address is compared, not the contents, so the listener is shown to receive the very row
    // that was clicked and not a copy.
    auto s = c->skip_task.connect([&](ui::task_row& r) { heard.push_back(std::string("skip ") + (&r == c.get() ? "row" : "?")); });
    auto g = c->give_items.connect([&](ui::task_bring_commodities_controller& r, std::int64_t n) {
        heard.push_back(std::string("give ") + (&r == c.get() ? "row " : "? ") + std::to_string(n));
    });
    c->ui.skip->click();
    c->bring_ui.give->click();
    EXPECT_EQ(heard, (std::vector<std::string>{"skip row", "give row 3"}));
}

}  // namespace
