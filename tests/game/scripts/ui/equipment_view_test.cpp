// The equipment screen and the equipment shop: the slots by level with their marks, the stats
// panels, the refresh of equipment changes, the taps that open the shop, the shop's pages, each
// row action against the simulated server (success) and the scripted one (refusal), and the
// item delivery queue through the shop's open and close.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/equipment_shop_view.hpp"
#include "game/scripts/ui/equipment_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/info_modal.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/item_delivery_confirmation.hpp"
#include "game/scripts/ui/modal/item_sell_confirmation.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"
#include "native/core/server_time.hpp"
#include "native/network/item_requests.hpp"
#include "native/server/simulated_server.hpp"
#include "tests/game/scripts/ui/simulated_world_fixture.hpp"

namespace velmora_test {
namespace {

namespace proto = velmora2::native::protocol;
using row = ui::widgets::item_widget_row;

// Adds the steps shared by the tests: opening the screen and a shop, carrying a purchase through
// to its arrival, and checking the traces of a refusal. Tests that need a working server start a
// simulated world; the others log in a player built by hand.
class equipment_view_test : public simulated_world_fixture {
protected:
    // Set in the constructor, which gtest runs before SetUp and the test body, so it is in place
    // before start_world is called.
    equipment_view_test() { world_max_money = 200000; }

    // A player of `level` with ITEM crew level `item_level`, owning and wearing what is given.
    static velmora2::player_state equipped_player(int level, int item_level = 1) {
        auto s = player(level, 0, 100000, 50);
        // The ITEM crew level decides how many commodity rows are open: level 1 opens commodities
        // 1 and 2, level 3 opens up to 4.
        s.skill_levels[2] = item_level;
        return s;
    }

    // The cast gives null when the window on top is not the equipment screen, so callers can test
    // the result.
    std::shared_ptr<ui::equipment_view> open_screen() {
        ui::equipment_view::open();
        return std::dynamic_pointer_cast<ui::equipment_view>(velmora2::window_frame().stack->top());
    }
    // Null when something other than a shop is on top, for instance when a tap on a locked slot
    // pushed nothing.
    std::shared_ptr<ui::equipment_shop_view> top_shop() const {
        return std::dynamic_pointer_cast<ui::equipment_shop_view>(velmora2::window_frame().stack->top());
    }
    // The slot must be unlocked at the player's level. A locked one only shakes, the screen stays
    // on top and the result is null.
    std::shared_ptr<ui::equipment_shop_view> open_shop(int slot_id) {
        auto screen = open_screen();
        screen->slots.at(slot_id)->click();
        return top_shop();
    }
    // Buys an item on the simulated server through the shop and lets it arrive.
    void buy_and_wait(const std::shared_ptr<ui::equipment_shop_view>& shop, int item_id) {
        shop->rows.at(item_id)->btns.buy->click();
        run_network();
        // The item is found as soon as the purchase is answered, while it is still on its way;
        // being found does not mean it has arrived.
        ASSERT_TRUE(velmora2::Player_GetInstance()->findInBackback(item_id));
        // The delivery time depends on the level the item requires. The extra 1 takes the clock
        // past the end, and the page is then reloaded so that its row reads as owned.
        tick(velmora2::ItemsDeliveryTimeDatabase().get(velmora2::ItemsDatabase().getItem(item_id)->getLevelRequired()) + 1);
        tick(0);
        rebuild(shop);
    }
    // Reloads the page of the slot already selected, so the shop must have a current slot.
    static void rebuild(const std::shared_ptr<ui::equipment_shop_view>& shop) {
        shop->reload_page(*velmora2::Player_GetInstance(), shop->current_slot);
    }

    void expect_sync_error() {
        // Looks at the sounds since the last mark_sounds, so a test marks before the click it
        // wants refused. The box is finalized at the end, and the busy overlay must already have
        // been released.
        EXPECT_TRUE(played("ui/UI_Error.wav"));
        auto box = modal<ui::information_view>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->ui.info_label->text(), "Synchronization error");
        EXPECT_EQ(ui::event_view::count(), 0u);
        box->finalize();
    }
};

TEST_F(equipment_view_test, slots_follow_the_level_with_locks_sounds_spinners_and_marks) {
    struct level_case {
        int level;
        std::vector<int> unlocked;
    };
    // Level 1 has no open slot, level 4 opens the first four, and level 10 has all eight.
    const level_case cases[] = {{1, {}}, {4, {1, 2, 3, 4}}, {10, {1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        auto s = equipped_player(c.level);
        s.owned_items = {1};
        // The pairs are slot, then item: item 1 sits in slot 1. Item 3 belongs to slot 2 and has
        // 500 left on its way.
        s.equipped_items = {{1, 1}};
        s.item_deliveries = {{3, start_time + 500}};
        log_in_player(s);
        // Read before the screen is built, so the difference counts this build alone and not the
        // earlier cases of the loop.
        const int checks = velmora2::Player_GetInstance()->icon_cache_checks();
        auto screen = open_screen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), "Equipment");
        EXPECT_EQ(velmora2::Player_GetInstance()->icon_cache_checks(), checks + 1) << "once per build";
        ASSERT_EQ(screen->slots.size(), 8u);
        for (int id = 1; id <= 8; ++id) {
            SCOPED_TRACE(id);
            auto& w = screen->slots.at(id);
            bool open = std::find(c.unlocked.begin(), c.unlocked.end(), id) != c.unlocked.end();
            EXPECT_EQ(w->locked(), !open);
            EXPECT_EQ(w->click_sound(), open ? "ui/UI_Click_05_Light.wav" : "ui/UI_Error.wav");
            // A locked slot shows no delivery bar, even where its item is on its way, as item 3 is
            // for slot 2 at level 1.
            EXPECT_EQ(w->needs_delivery_bar(), open);
            EXPECT_TRUE(screen->spinners.at(id)->hidden()) << "the picture is in, or the slot is locked";
            // Slot 1 reports its item at level 1 too, where it is locked: locking does not hide
            // what is worn.
            EXPECT_EQ(w->getItem(), id == 1 ? 1 : 0);
        }
        // At level 1 both slots are locked, so these marks are checked from level 4 on.
        if (c.level >= 4) {
            EXPECT_EQ(screen->slots.at(2)->getDeliveringItemID(), 3) << "the item in delivery of the slot's type";
            EXPECT_TRUE(screen->slots.at(1)->new_mark()) << "item 2 (level 4) is new";
        }
        // This can fail only below level 10, where slot 8 is locked and must show no mark. At
        // level 10 either value passes.
        EXPECT_FALSE(screen->slots.at(8)->new_mark() && c.level < 10);
        // Takes the screen down and runs a frame, so the next case builds a new one for its own
        // player.
        velmora2::window_frame().stack->pop_window();
        tick(0);
    }
}

TEST_F(equipment_view_test, a_locked_slot_shakes_and_an_open_one_pushes_the_shop_on_it) {
    log_in_player(equipped_player(4));
    auto screen = open_screen();
    // The depth is compared after the click on the locked slot, to show that no window was pushed.
    std::size_t depth = velmora2::window_frame().stack->size();
    screen->slots.at(5)->click();
    EXPECT_EQ(screen->slots.at(5)->shake_count(), 1);
    EXPECT_EQ(velmora2::window_frame().stack->size(), depth);
    screen->slots.at(3)->click();
    auto shop = top_shop();
    ASSERT_TRUE(shop);
    ASSERT_TRUE(shop->current_slot);
    EXPECT_EQ(shop->current_slot->getId(), 3);
    // The shop refers back to the screen that opened it through a weak link, which is empty when
    // something else opened the shop.
    EXPECT_EQ(shop->equipment_view.lock(), screen);
    EXPECT_EQ(shop->slot_index_map, (std::vector<int>{4, 2, 1, 3})) << "tab order 7 8 4 5 6 2 1 3, unlocked only";
    EXPECT_TRUE(shop->slot_btns.at(3)->toggled());
    // The selected tab is drawn at full colour and the others at half.
    EXPECT_EQ(shop->slot_btns.at(3)->color_clamp(), 1.0);
    EXPECT_EQ(shop->slot_btns.at(1)->color_clamp(), 0.5);
    // This is a position in the tabs, not a slot id. Slot 3 stands at index 3 of {4, 2, 1, 3}, so
    // the two numbers agree here by chance.
    EXPECT_EQ(shop->slots_tab->focus_index(), 3);
}

TEST_F(equipment_view_test, stats_show_dash_for_zero_percent_otherwise_and_lock_commodities_by_item_level) {
    auto s = equipped_player(4, 1);
    s.owned_items = {3, 1};
    s.equipped_items = {{2, 3}, {1, 1}};  // protection of commodity 1 at 5%, storage level 1
    log_in_player(s);
    auto screen = open_screen();
    EXPECT_EQ(screen->stat_widgets.storage->text(), "1");
    // Plain numbers show "0" when there is nothing to add; the percentages below show a dash
    // instead.
    EXPECT_EQ(screen->stat_widgets.heat_drop->text(), "0");
    EXPECT_EQ(screen->stat_widgets.safety_bonus[0].value->text(), ui::commodity_stat_text(5.0));
    // The line above compares with the formatter's own output, so this one makes sure that 5% does
    // not come out as the dash.
    EXPECT_NE(screen->stat_widgets.safety_bonus[0].value->text(), "-");
    EXPECT_EQ(screen->stat_widgets.safety_bonus[1].value->text(), "-");
    EXPECT_EQ(screen->stat_widgets.lab_sales[0].value->text(), "-");
    // At item level 1 the first two commodities are open. The lock and the value exclude each
    // other: commodity 2 shows its value and commodity 3 its lock.
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        const auto& r = screen->stat_widgets.lab_sales[static_cast<std::size_t>(c) - 1];
        EXPECT_EQ(r.lock->hidden(), c <= 2);
        EXPECT_EQ(r.value->hidden(), c > 2);
    }
    // The rule is commodity up to item level plus one: at level 3, 4 passes and 5 does not.
    EXPECT_TRUE(ui::commodity_unlocked(4, 3));
    EXPECT_FALSE(ui::commodity_unlocked(5, 3));
    // The info buttons explain each panel.
    screen->info_buttons[1]->click();
    auto info = modal<ui::info_modal>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ui.title->text(), "Discount");
    info->ui.close_button->click();
    EXPECT_FALSE(modal<ui::info_modal>());
    // The effect is held while the screen is up and must be gone once the screen has been popped
    // and a frame has run.
    EXPECT_EQ(engine::textures().preloaded_effects(), (std::vector<std::string>{"grayscale"}));
    velmora2::window_frame().stack->pop_window();
    tick(0);
    EXPECT_TRUE(engine::textures().preloaded_effects().empty());
}

TEST_F(equipment_view_test, changes_in_one_frame_refresh_once_and_count_the_stats_from_the_values_shown) {
    auto s = equipped_player(4);
    s.owned_items = {1, 2};
    log_in_player(s);
    auto screen = open_screen();
    // Gets the unadvanced first frame out of the way, so that the changes below meet a screen that
    // is ready.
    tick(0.125);  // the first frame after the build advances nothing
    EXPECT_TRUE(screen->ready);
    auto p = velmora2::Player_GetInstance();
    // The arguments are slot, then item. Item 2 replaces item 1 in slot 1 within the same frame,
    // and only the final state should be shown.
    p->equipItem(1, 1);
    p->equipItem(1, 2);
    EXPECT_EQ(screen->stat_widgets.storage->text(), "0") << "nothing shows before the next frame";
    tick(0.125);
    EXPECT_EQ(screen->slots.at(1)->getItem(), 2);
    EXPECT_EQ(screen->slots.at(1)->equip_animation_count(), 1) << "one refresh for both changes";
    EXPECT_EQ(screen->stat_widgets.storage->text(), "0") << "the tween starts from the value shown";
    ASSERT_TRUE(screen->animations.animation("storage_animation"));
    ASSERT_TRUE(screen->animations.animation("delivery_time_animation"));
    tick(0.125, 6);  // past the delay: the difference, zoomed
    // The difference is counted from the shown 0 to the final 2. Counting from item 1, worn for a
    // moment in between, would give +1.
    EXPECT_EQ(screen->stat_widgets.storage->text(), "+2");
    tick(0.125, 20);
    EXPECT_EQ(screen->stat_widgets.storage->text(), "2");
    // A fall shows its negative difference first.
    p->unequipItem(1);
    tick(0.125, 7);
    // Taking item 2 off drops the storage from 2 to 0, so the tween opens with the whole loss.
    EXPECT_EQ(screen->stat_widgets.storage->text(), "-2");
}

TEST_F(equipment_view_test, a_page_lists_equipped_in_delivery_owned_and_on_sale_in_their_orders) {
    auto s = equipped_player(5);
    s.owned_items = {1};
    s.equipped_items = {{1, 1}};
    s.item_deliveries = {{2, start_time + 900}};
    log_in_player(s);
    // page_items takes the time as an argument, which lets the test below ask about a later moment
    // without moving the clock.
    auto items = ui::equipment_shop_view::page_items(*velmora2::Player_GetInstance(), *velmora2::SlotsDatabase().get(1),
                                                     velmora2::server_time());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].item->getId(), 1);
    EXPECT_EQ(items[0].state, row::STATE_EQUIPED);
    EXPECT_EQ(items[1].item->getId(), 2);
    EXPECT_EQ(items[1].state, row::STATE_IN_DELIVERY);
    // The end time is kept in the entry as given to the player, not as a remaining time.
    EXPECT_EQ(items[1].delivery_end, start_time + 900);
    // Once the time has come it is owned.
    auto later = ui::equipment_shop_view::page_items(*velmora2::Player_GetInstance(), *velmora2::SlotsDatabase().get(1),
                                                     start_time + 900);
    // The moment of the end itself counts as arrived: at exactly start_time + 900 the item is
    // owned, though the player's record has not been touched.
    EXPECT_EQ(later[1].state, row::STATE_OWNED);
    // Slot 2 offers both items of its type on sale, by level.
    auto sale = ui::equipment_shop_view::page_items(*velmora2::Player_GetInstance(), *velmora2::SlotsDatabase().get(2),
                                                    velmora2::server_time());
    ASSERT_EQ(sale.size(), 2u);
    EXPECT_EQ(sale[0].item->getId(), 3);
    EXPECT_EQ(sale[1].item->getId(), 4);
    EXPECT_EQ(sale[0].state, row::STATE_NOT_PURCHASED);
}

TEST_F(equipment_view_test, buying_puts_the_row_in_delivery_and_a_refusal_shows_the_sync_error) {
    // Starts with 1000 in cash, which is enough for item 3 but not for item 4, and no gold.
    start_world(1000, 0, 5);
    auto shop = open_shop(2);
    ASSERT_TRUE(shop);
    // Too expensive: the cash prompt, nothing sent.
    mark_sounds();
    shop->rows.at(4)->btns.buy->click();
    EXPECT_TRUE(played("ui/SFX_Cash_Out.wav"));
    ASSERT_TRUE(modal<ui::not_enough_cash>());
    // Closes the prompt before the next purchase, so that the later modal checks start from a
    // screen without it.
    modal<ui::not_enough_cash>()->finalize();
    // Refused by the server: the row stays on sale.
    network_swap();
    // The refusal is queued on the scripted server, which has taken the simulated one's place. The
    // simulated world does not see this purchase, so the same item can be bought there afterwards.
    server->error(std::string(proto::buy_item_path), proto::error_price_changed, "changed");
    mark_sounds();
    shop->rows.at(3)->btns.buy->click();
    run_network();
    EXPECT_EQ(shop->rows.at(3)->state, row::STATE_NOT_PURCHASED);
    expect_sync_error();
    // Bought on the simulated server: in delivery, and the slot's delivering item.
    velmora2::native::network::set_server(simulated);
    shop->rows.at(3)->btns.buy->click();
    run_network();
    EXPECT_EQ(shop->rows.at(3)->state, row::STATE_IN_DELIVERY);
    // Item 3 costs 800, taken from the 1000 at the start. The refused attempt must not have taken
    // anything, or less than 200 would be left.
    EXPECT_EQ(velmora2::Player_GetInstance()->getMoney(), 200);
    // The item on its way is already the one found for slot 2, before it can be worn.
    EXPECT_EQ(velmora2::equipment_view_state::get_item_id(*velmora2::Player_GetInstance(), 2), 3);
}

TEST_F(equipment_view_test, equip_and_unequip_refused_are_undone_and_only_success_plays_the_loot_sound) {
    start_world(100000, 0, 5);
    auto shop = open_shop(1);
    // Bought through the shop and not just given to the player, so that the simulated server also
    // knows the item and can accept the later equip.
    buy_and_wait(shop, 1);
    auto p = velmora2::Player_GetInstance();
    ASSERT_EQ(shop->rows.at(1)->state, row::STATE_OWNED);
    // Refused equip: undone before the rebuild.
    network_swap();
    // The client equips first and asks afterwards, so a refusal has to take the change back both
    // in the player and on the slot's tab.
    server->error(std::string(proto::equip_item_path), proto::error_not_available, "no");
    mark_sounds();
    shop->rows.at(1)->btns.equip->click();
    EXPECT_TRUE(p->getEquipedItem(1)) << "equipped locally before the request";
    run_network();
    // The player is fetched again after the network has run; the pointer taken earlier is used
    // only for the check before it.
    EXPECT_FALSE(velmora2::Player_GetInstance()->getEquipedItem(1));
    EXPECT_FALSE(played("ui/SFX_Loot.wav"));
    EXPECT_EQ(shop->slot_btns.at(1)->getItem(), 0);
    expect_sync_error();
    // Equipped on the simulated server.
    velmora2::native::network::set_server(simulated);
    // Marks again, so that a loot sound heard from here on belongs to the accepted equip.
    mark_sounds();
    shop->rows.at(1)->btns.equip->click();
    run_network();
    EXPECT_TRUE(played("ui/SFX_Loot.wav"));
    ASSERT_TRUE(velmora2::Player_GetInstance()->getEquipedItem(1));
    EXPECT_EQ(shop->rows.at(1)->state, row::STATE_EQUIPED);
    EXPECT_EQ(shop->slot_btns.at(1)->getItem(), 1);
    // Refused unequip: the item comes back.
    network_swap();
    server->error(std::string(proto::unequip_item_path), proto::error_not_available, "no");
    mark_sounds();
    shop->rows.at(1)->btns.unequip->click();
    run_network();
    // The unequip is undone the same way, in the opposite direction: the item is back in slot 1
    // and on its tab.
    EXPECT_TRUE(velmora2::Player_GetInstance()->getEquipedItem(1));
    EXPECT_EQ(shop->slot_btns.at(1)->getItem(), 1);
    expect_sync_error();
    // Unequipped on the simulated server.
    velmora2::native::network::set_server(simulated);
    shop->rows.at(1)->btns.unequip->click();
    run_network();
    EXPECT_FALSE(velmora2::Player_GetInstance()->getEquipedItem(1));
    EXPECT_EQ(shop->rows.at(1)->state, row::STATE_OWNED);
}

TEST_F(equipment_view_test, a_refused_sale_keeps_the_item_and_a_sale_pays_the_servers_price) {
    start_world(100000, 0, 5);
    auto shop = open_shop(1);
    buy_and_wait(shop, 1);
    // Selling takes two taps: the row's button opens the notice, and the notice's own button goes
    // on with the sale. The ASSERT_ leaves the lambda only, not the test.
    auto sell_through_notice = [&] {
        shop->rows.at(1)->btns.sell->click();
        auto notice = modal<ui::item_sell_confirmation>();
        ASSERT_TRUE(notice);
        notice->ui.sell.button->click();
        run_network();
    };
    network_swap();
    server->error(std::string(proto::sell_item_path), proto::error_price_changed, "changed");
    mark_sounds();
    sell_through_notice();
    EXPECT_TRUE(velmora2::Player_GetInstance()->findInBackback(1)) << "the item stays the player's";
    EXPECT_EQ(shop->rows.at(1)->state, row::STATE_OWNED);
    expect_sync_error();
    velmora2::native::network::set_server(simulated);
    // Read after the refused sale, so the 250 below comes from the accepted one alone.
    const auto before = velmora2::Player_GetInstance()->getMoney();
    sell_through_notice();
    EXPECT_FALSE(velmora2::Player_GetInstance()->findInBackback(1));
    EXPECT_EQ(velmora2::Player_GetInstance()->getMoney(), before + 250);
    // A sold item returns to the page as one on sale, so it can be bought again.
    EXPECT_EQ(shop->rows.at(1)->state, row::STATE_NOT_PURCHASED);
}

TEST_F(equipment_view_test, delivery_now_owns_the_item_and_a_refusal_plays_only_the_error_sound) {
    // The second argument is the gold, which pays for delivering at once; buying the item itself
    // takes cash.
    start_world(100000, 10, 5);
    auto shop = open_shop(1);
    shop->rows.at(1)->btns.buy->click();
    run_network();
    ASSERT_EQ(shop->rows.at(1)->state, row::STATE_IN_DELIVERY);
    network_swap();
    server->error(std::string(proto::boost_path), proto::error_price_changed, "changed");
    mark_sounds();
    shop->rows.at(1)->btns.boost->click();
    run_network();
    // The loot sound stands for an item that has been received, so a refused boost must not play
    // it. The row goes on waiting.
    EXPECT_FALSE(played("ui/SFX_Loot.wav"));
    EXPECT_EQ(shop->rows.at(1)->state, row::STATE_IN_DELIVERY);
    expect_sync_error();
    velmora2::native::network::set_server(simulated);
    mark_sounds();
    shop->rows.at(1)->btns.boost->click();
    run_network();
    // Success plays two sounds, one for the premium purchase and one for the item received.
    EXPECT_TRUE(played("ui/SFX_Premium_Purchase.wav"));
    EXPECT_TRUE(played("ui/SFX_Loot.wav"));
    EXPECT_EQ(shop->rows.at(1)->state, row::STATE_OWNED);
    // The exact price is left open; the test asks only that some of the 10 gold was spent.
    EXPECT_LT(velmora2::Player_GetInstance()->getGold(), 10);
}

TEST_F(equipment_view_test, the_delivery_queue_empties_while_a_shop_is_open_and_its_notice_leads_to_a_new_shop) {
    start_world(100000, 0, 5);
    auto shop = open_shop(2);
    shop->rows.at(3)->btns.buy->click();
    run_network();
    auto& queues = velmora2::timed_events();
    // Fills the queue with the pending item 3 by hand, so there is something for the new shop to
    // empty.
    ui::equipment_shop_view::update_item_delivery_queue();
    // Open: a new shop empties the queue.
    auto second = ui::core::view::builder<ui::equipment_shop_view>().build();
    (void)second;
    // Long enough for item 3 to arrive. If its entry were still queued, the notice would show
    // here.
    tick(2000);
    tick(0);
    EXPECT_FALSE(modal<ui::item_delivery_confirmation>()) << "no notice while the queue is empty";
    // Closed: the queue is rebuilt from the pending items (the one bought has arrived by now,
    // so a new purchase stands for the one in delivery).
    shop->rows.at(4)->btns.buy->click();
    run_network();
    velmora2::window_frame().stack->pop_window();  // the shop
    tick(0);
    // Closing the shop has put the queue back, now with item 4 in it, without a call from the
    // test.
    EXPECT_TRUE(queues.queue_exists(ui::equipment_shop_view::delivery_queue));
    mark_sounds();
    tick(velmora2::ItemsDeliveryTimeDatabase().get(5) + 1);
    tick(0);
    auto notice = modal<ui::item_delivery_confirmation>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(played("ui/SFX_Notice.wav"));
    EXPECT_EQ(notice->item->getId(), 4);
    notice->ui.goto_shop->click();
    EXPECT_TRUE(played("ui/SFX_Cash_Full.wav"));
    auto opened = top_shop();
    ASSERT_TRUE(opened);
    // The notice leads to the page of the delivered item's slot: item 4 belongs to slot 2.
    EXPECT_EQ(opened->current_slot->getId(), 2);
    EXPECT_FALSE(opened->equipment_view.lock()) << "opened by the notice, not by the equipment screen";
}

TEST_F(equipment_view_test, a_slot_without_its_record_is_logged_and_skipped) {
    log_in_player(equipped_player(4));
    engine::logs().clear_entries();
    // The shop is built directly because the screen has slots 1 to 8 and no widget to tap for slot
    // 9.
    auto shop = ui::core::view::builder<ui::equipment_shop_view>().build();
    shop->slot_selected(*velmora2::Player_GetInstance(), 9);
    bool logged = false;
    for (const auto& e : engine::logs().entries())
        if (e.text.find("Invalid slot: 9") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    // No slot is selected, so the shop does not keep a half-chosen page after the bad id.
    EXPECT_FALSE(shop->current_slot);
}

TEST_F(equipment_view_test, unlock_highlights_play_once_in_session_order_and_the_lists_are_emptied) {
    log_in_player(equipped_player(5, 3));
    namespace session = velmora2::equipment_view_state::session;
    // The unlocks are recorded from high to low on purpose: the highlights must follow the order
    // of recording, not the order of the numbers.
    session::unlock_slots_for_level(5);  // slot 5
    session::unlock_slots_for_level(4);  // slot 4
    session::unlock_skill_level(4);
    session::unlock_skill_level(3);
    auto screen = open_screen();
    EXPECT_TRUE(screen->slots.at(5)->unlocking());
    EXPECT_TRUE(screen->slots.at(4)->unlocking());
    EXPECT_FALSE(screen->slots.at(3)->unlocking());
    // An id of 0 means there is no entry left at that place.
    EXPECT_EQ(velmora2::equipment_view_state::session::slot(5), 0) << "emptied by the build";
    auto row4 = screen->animations.animation("discount_row_4");
    auto row3 = screen->animations.animation("protection_row_3");
    ASSERT_TRUE(row4);
    ASSERT_TRUE(row3);
    EXPECT_EQ(row4->delay, 0);
    // The row recorded second waits 0.8 behind the first, so row 4 plays before row 3.
    EXPECT_DOUBLE_EQ(row3->delay, 0.8);
    // The forced first step shows the rows as at the start of their tween.
    EXPECT_EQ(screen->stat_widgets.lab_sales[3].icon->effect(), "grayscale");
    velmora2::window_frame().stack->pop_window();
    tick(0);
    // Opening the screen again must not repeat the highlights, as the first build used up the
    // lists.
    auto again = open_screen();
    EXPECT_FALSE(again->slots.at(5)->unlocking());
    EXPECT_FALSE(again->animations.animation("discount_row_4"));
}

TEST_F(equipment_view_test, the_shops_pages_refresh_the_screens_marks_and_uncovering_skips_one_frame) {
    log_in_player(equipped_player(4));
    auto screen = open_screen();
    // The mark has to be there beforehand, or its absence after the click would prove nothing.
    ASSERT_TRUE(screen->slots.at(1)->new_mark());
    screen->slots.at(1)->click();
    EXPECT_FALSE(screen->slots.at(1)->new_mark()) << "the page's visit clears the mark at once";
    tick(0.125);
    // Set by hand, so that the false seen after the pop can only come from uncovering the screen.
    screen->ready = true;
    velmora2::window_frame().stack->pop_window();
    EXPECT_FALSE(screen->ready) << "back on top: the next frame advances nothing";
    tick(0.125);
    EXPECT_TRUE(screen->ready);
}

TEST_F(equipment_view_test, a_shop_closed_during_a_tutorial_stage_leaves_the_delivery_queue_empty) {
    auto s = equipped_player(4);
    s.item_deliveries = {{1, start_time + 500}};
    log_in_player(s);
    auto& queues = velmora2::timed_events();
    // The pass with the tutorial comes first and expects no notice; the second does the same
    // without it and must get one. That shows the silence is due to the tutorial and not to the
    // set-up.
    for (bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial);
        // Counted from the current server time, since the first pass has moved the clock on by 600
        // and an end fixed at the start would already be over.
        s.item_deliveries = {{1, velmora2::server_time() + 500}};
        set_player(s);
        if (tutorial) velmora2::tutorial().start("INITIAL", {{[] {}, {}}});
        auto shop = ui::core::view::builder<ui::equipment_shop_view>().build();
        shop->set_selected_slot_id(*velmora2::Player_GetInstance(), 1);
        velmora2::window_frame().stack->push_window(shop);
        // The pop is the close being tested: with the stage running it must not put the item into
        // the queue.
        velmora2::window_frame().stack->pop_window();
        tick(0);
        // The tutorial ends before the delivery time comes. The missing notice is therefore
        // decided at the shop's closing and not at the moment of arrival.
        if (tutorial) velmora2::tutorial().reset();
        // Goes 100 past the delivery's end at 500.
        tick(600);
        tick(0);
        EXPECT_EQ(modal<ui::item_delivery_confirmation>() != nullptr, !tutorial);
        if (auto n = modal<ui::item_delivery_confirmation>()) {
            mark_sounds();
            // Closed without a choice (as by the full reset): no sound, no shop.
            std::size_t depth = velmora2::window_frame().stack->size();
            n->finalize();
            EXPECT_FALSE(played("ui/SFX_Cash_Full.wav"));
            EXPECT_EQ(velmora2::window_frame().stack->size(), depth);
        }
        (void)queues;
    }
}

}  // namespace
}  // namespace velmora_test
