/*
 * Checks a shop row for one item: its buttons by state, the delivery countdown, the stat cells,
 * the new, better and lock marks on its picture, and the click handlers. A row is created and then
 * filled with set_item, which the tests call again to reuse the same row for another item. Marks
 * are read both from the row's record and from a text dump of the widgets. The lock appears only
 * after a frame has run and the picture is ready, so those tests call tick before they look.
 */
#include "game/scripts/ui/widgets/item_widget_row.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/widget_dump.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::widgets::item_widget_row;
using row_ptr = std::shared_ptr<item_widget_row>;

// Items of the shipped data: 5 (level 3, price 1 200, stat 4 level 1), 6 (level 6, price 4 000,
// stats 3 and 4), 3 (level 2, price 800, stat 21 at 5 %), 4 (level 5, price 2 500, stats 21, 22).
class item_widget_row_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // The base fixture comes first, then the session, the config and text styles that rows draw
    // on, and last the login. Player level 4 lies between the items on purpose: items 3 and 5 are
    // usable, items 4 and 6 are not.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        ui::load_config();
        ui::load_text_styles();
        log_in(login_reply("p1", "Rook", 4));
    }

    static velmora2::ItemPtr item(int id) { return velmora2::ItemsDatabase().getItem(id); }
    static velmora2::player_ptr player() { return velmora2::Player_GetInstance(); }

    // Each handler records its own word and the button's tag, so "buy 5" shows both which handler
    // ran and for which item. The lambdas hold the fixture, so a row must not outlive its test.
    // The item id serves as the tag, and is_new reaches the row only through set_item.
    row_ptr make(int item_id, bool is_new = false) {
        item_widget_row::handler_table h;
        h.buy = [this](engine::button& b) { clicks.push_back("buy " + std::to_string(b.tag())); };
        h.sell = [this](engine::button& b) { clicks.push_back("sell " + std::to_string(b.tag())); };
        h.equip = [this](engine::button& b) { clicks.push_back("equip " + std::to_string(b.tag())); };
        h.unequip = [this](engine::button& b) { clicks.push_back("unequip " + std::to_string(b.tag())); };
        h.equip_now = [this](engine::button& b) { clicks.push_back("now " + std::to_string(b.tag())); };
        auto slot = velmora2::SlotsDatabase().get(item(item_id)->getSlotType());
        auto r = item_widget_row::create(player(), slot, item(item_id), h, item_id, 0.9);
        r->set_item(player(), slot, item(item_id), item_id, is_new);
        return r;
    }

    // The shown stat cells of the row's own line, in the order they stand in the layout.
    static std::vector<std::string> shown_stats(const item_widget_row& r) {
        std::vector<std::string> out;
        // Cells are grouped by the line widget that holds them, and at() throws if the row has no
        // entry for its line.
        const auto& cells = r.widgets.stats.at(r.widgets.stats_line.get());
        // The outer loop follows the layout and the inner one finds the matching stat id, so the
        // result has screen order and not the order of the map. Hidden cells left from an earlier
        // item are skipped.
        for (const auto& entry : r.widgets.stats_line->layout()->items()) {
            for (const auto& [id, cell] : cells)
                if (cell.value == entry.widget && !cell.value->hidden())
                    out.push_back(std::to_string(id) + ":" + cell.value->text());
        }
        return out;
    }

    // Names come out in the fixed order written here, whatever the layout, separated by single
    // spaces, as in "delivery now".
    static std::string visible_buttons(const item_widget_row& r) {
        std::string out;
        auto add = [&](const char* name, const engine::widget_ptr& w) {
            if (!w->hidden()) out += std::string(out.empty() ? "" : " ") + name;
        };
        add("delivery", r.btns.delivery_widget);
        add("sell", r.btns.sell);
        add("equip", r.btns.equip);
        add("unequip", r.btns.unequip);
        add("buy", r.btns.buy);
        add("now", r.btns.boost);
        return out;
    }

    std::vector<std::string> clicks;
};

TEST_F(item_widget_row_test, each_state_shows_its_buttons_label_and_frame) {
    auto r = make(5);
    struct state_case {
        int state;
        const char* buttons;
        const char* label;
        const char* frame;
    };
    // One row passes through these in turn. Owned comes again after equipped to prove that the
    // "Equipped" text and the special frame are taken back.
    const state_case cases[] = {
        {item_widget_row::STATE_NOT_PURCHASED, "buy", "", item_widget_row::frame_texture},
        {item_widget_row::STATE_IN_DELIVERY, "delivery now", "", item_widget_row::frame_texture},
        {item_widget_row::STATE_OWNED, "sell equip", "", item_widget_row::frame_texture},
        {item_widget_row::STATE_EQUIPED, "sell unequip", "Equipped", item_widget_row::equipped_frame_texture},
        {item_widget_row::STATE_OWNED, "sell equip", "", item_widget_row::frame_texture},
    };
    for (const auto& c : cases) {
        r->set_state(c.state);
        EXPECT_EQ(r->state, c.state);
        EXPECT_EQ(visible_buttons(*r), c.buttons) << c.state;
        EXPECT_EQ(r->state_label->text(), c.label) << c.state;
        EXPECT_EQ(r->widget->texture(), c.frame) << c.state;
    }
}

TEST_F(item_widget_row_test, delivery_progress_moves_the_bar_and_the_gold_price_then_ends_owned) {
    auto r = make(5);
    double now = velmora2::server_time();
    // This is a copy; the player sees the added delivery only once it is handed back through
    // receive_player_state. The gold price checked below is asked of the player for item 5.
    auto st = player()->state();
    st.item_deliveries.push_back({5, now + 90});
    velmora2::native::receive_player_state(st);
    r->set_state(item_widget_row::STATE_IN_DELIVERY);
    // 90 seconds remain of 360, so the bar stands at 1 - 90/360 = 0.75.
    r->set_delivery_time(now + 90, 360);
    r->update(now);
    EXPECT_DOUBLE_EQ(r->delivery_bar->value(), 0.75);
    EXPECT_EQ(r->delivery_bar->text(), ui::format::duration_string(90));
    EXPECT_EQ(r->btns.boost->price(), std::to_string(player()->getItemDeliveryPrice(5, now)));
    // Exactly at the end time nothing remains, and the row already counts as owned.
    r->update(now + 90);
    EXPECT_EQ(r->state, item_widget_row::STATE_OWNED);
    EXPECT_DOUBLE_EQ(r->delivery_bar->value(), 0.75);  // nothing else set on arrival
}

TEST_F(item_widget_row_test, a_delivery_already_past_goes_owned_without_setting_the_bar) {
    auto r = make(5);
    r->set_state(item_widget_row::STATE_IN_DELIVERY);
    // Ended five seconds ago, so the first update goes straight to owned. The empty bar text and
    // price show that no progress was written on the way.
    r->set_delivery_time(velmora2::server_time() - 5, 60);
    r->update(velmora2::server_time());
    EXPECT_EQ(r->state, item_widget_row::STATE_OWNED);
    EXPECT_EQ(r->delivery_bar->text(), "");
    EXPECT_EQ(r->btns.boost->price(), "");
}

TEST_F(item_widget_row_test, stats_show_in_stat_id_order_and_cells_keep_their_place_when_reused) {
    auto r = make(4);  // stats 21 and 22, 10% and 5%
    EXPECT_EQ(shown_stats(*r), (std::vector<std::string>{"21:10%", "22:5%"}));
    // The cells for 21 and 22 are hidden, not removed, and new ones for 3 and 4 are added after
    // them.
    r->set_item(player(), r->slot, item(6), 6, false);  // stats 3 and 4, levels 1 and 2
    EXPECT_EQ(shown_stats(*r), (std::vector<std::string>{"3:1", "4:2"}));
    r->set_item(player(), r->slot, item(2), 2, false);  // stats 1 and 4
    // Stat 4 already has a cell and keeps its earlier place; stat 1 gets a new cell at the end. So
    // 4 comes before 1, although item 2 has the lower id as well.
    EXPECT_EQ(shown_stats(*r), (std::vector<std::string>{"4:1", "1:2"}));
    // Cells for 21, 22, 3, 4 and 1: five in all, because the second use of 4 made no new one.
    EXPECT_EQ(r->widgets.stats.at(r->widgets.stats_line.get()).size(), 5u);
}

TEST_F(item_widget_row_test, the_better_mark_is_set_or_cleared_on_every_compare) {
    auto r = make(4);  // level 5, above the player's 4: not usable
    // Item 4 costs 2 500 against 800, so it is the level that keeps the mark off here, not the
    // price.
    r->compare(item(3));
    EXPECT_FALSE(r->widgets.item_ico->better_mark());
    r->set_item(player(), r->slot, item(3), 3, false);  // level 2, price 800
    r->compare({});
    EXPECT_TRUE(r->widgets.item_ico->better_mark());  // an empty slot: a usable item is better
    // The mark was on just before, so this also shows that compare clears it.
    r->compare(item(3));
    EXPECT_FALSE(r->widgets.item_ico->better_mark());  // its own row
    r->set_item(player(), velmora2::SlotsDatabase().get(3), item(5), 5, false);  // price 1 200
    // The row's item costs 1 200: less than 4 000, so no mark, but more than the 800 of item 3
    // below, so the mark returns.
    r->compare(item(6));  // price 4 000
    EXPECT_FALSE(r->widgets.item_ico->better_mark());
    r->compare(item(3));
    EXPECT_TRUE(r->widgets.item_ico->better_mark());
}

TEST_F(item_widget_row_test, a_locked_item_is_grey_white_and_locked_once_its_picture_is_ready) {
    auto r = make(6, true);  // level 6 over the player's 4
    EXPECT_TRUE(r->widgets.item_ico->new_mark());
    EXPECT_EQ(r->widgets.level_badge->count(), 6);
    EXPECT_EQ(r->widgets.name_label->text(), "Tuned Coupe");
    EXPECT_EQ(r->widgets.buy_price_label->text(), "4 000");
    EXPECT_EQ(*r->widgets.level_badge->text_style(), *ui::text_styles().get("badge").build());
    // Until the picture is ready the waiting widget stands in its place and no lock is set, though
    // the level badge, name and price are already filled in.
    EXPECT_FALSE(r->widgets.item_ico->lock());
    EXPECT_FALSE(r->widgets.waiting_widget->hidden());
    // One frame is enough here for the picture to become ready.
    tick(1.0 / 60);
    EXPECT_EQ(r->widgets.item_ico->lock(), std::optional<std::string>("Lvl 6"));
    EXPECT_TRUE(r->widgets.waiting_widget->hidden());
    // Item 5 needs level 3, which the player has, so the old lock must go when the row is reused,
    // and the badge changes to its gold style.
    r->set_item(player(), r->slot, item(5), 5, false);
    EXPECT_FALSE(r->widgets.item_ico->lock());
    EXPECT_EQ(*r->widgets.level_badge->text_style(), *ui::text_styles().get("badge_gold").build());
}

// What the player sees of the picture: the screen dump shows its marks and its lock, not
// only the row's record of them.
TEST_F(item_widget_row_test, the_picture_shows_the_new_and_better_marks_and_the_level_lock) {
    auto r = make(6, true);  // level 6 over the player's 4, new
    // Dumped afresh on every call, so one lambda serves before and after each change.
    auto line = [&] { return engine::dump_line(*r->widgets.item_ico->widget()); };
    auto has = [&](const std::string& part) { return line().find(part) != std::string::npos; };
    // The leading space keeps "new" from matching inside another word.
    EXPECT_TRUE(has(" new")) << line();
    EXPECT_FALSE(has("locked")) << "no lock before the picture is ready: " << line();
    tick(1.0 / 60);
    EXPECT_TRUE(has(" new")) << line();
    EXPECT_TRUE(has("locked \"Lvl 6\"")) << line();
    EXPECT_FALSE(has("better")) << line();
    // Finding the same line in the dump of the whole row proves the picture is really attached to
    // it.
    EXPECT_NE(engine::dump_widget_tree(*r->widget).find(line()), std::string::npos) << "on screen in the row";

    r->set_item(player(), velmora2::SlotsDatabase().get(3), item(5), 5, false);  // level 3, price 1 200
    // Lets the new picture become ready, so that a missing lock means the item is usable and not
    // merely still loading.
    tick(1.0 / 60);
    r->compare(item(3));  // price 800
    EXPECT_TRUE(has("better")) << line();
    EXPECT_FALSE(has(" new")) << line();
    EXPECT_FALSE(has("locked")) << line();
    EXPECT_NE(engine::dump_widget_tree(*r->widget).find(line()), std::string::npos);
    r->compare(item(6));  // price 4 000
    EXPECT_FALSE(has("better")) << line();
}

TEST_F(item_widget_row_test, clicks_reach_the_handlers_the_row_holds_at_that_moment_with_the_tag) {
    auto r = make(5);
    r->btns.buy->click();
    r->set_state(item_widget_row::STATE_IN_DELIVERY);
    r->btns.boost->click();
    EXPECT_EQ(clicks, (std::vector<std::string>{"buy 5", "now 5"}));
    std::vector<std::string> mine;
    // Replaced after the buttons were made, so the click works only if the row looks its handler
    // up when clicked and did not bind the first one.
    r->handlers.equip = [&](engine::button&) { mine.push_back("equip"); };
    r->set_state(item_widget_row::STATE_OWNED);
    r->btns.equip->click();
    // Empties the whole table, and a click must then do nothing instead of calling an empty
    // function, which would throw.
    r->handlers = {};
    r->btns.sell->click();  // no handler: nothing
    EXPECT_EQ(mine, std::vector<std::string>{"equip"});
    // Still the two entries from the start: neither the replaced equip handler nor the removed
    // sell handler was called.
    EXPECT_EQ(clicks.size(), 2u);
}

}  // namespace
