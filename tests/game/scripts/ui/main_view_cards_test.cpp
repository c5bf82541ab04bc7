// The main screen's commodity cards: which cards there are, the deal editors opened from their
// rows frame by frame with the heat preview and the heat-drop offer, the hand-over to the deal
// flow, the shared display mode, the own-price editors and the tutorial stages.

#include <gtest/gtest.h>

#include <cmath>

#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/ui/deal_alert_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "native/core/shops.hpp"
#include "native/widgets/commodities.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

namespace native = velmora2::native;
namespace proto = velmora2::native::protocol;
using native::commodities_card_mode;

// Used as the index into `skill_levels`. The cases below show what the level does: 0 and 1 give
// two cards, 2 gives three and 5 gives six.
constexpr int item_skill_id = 2;  // "ITEM" of "SMUGGLERSHIP" in the skills data

// Every test starts with commodity 1's storage at 90 of 100, so there is room for 10 units, and
// with the ITEM level at 0. The helpers change the player's state through `server_state` and read
// the cards from the current `view`. The market is set before `build()`, so the screen is built
// from it.
class main_view_cards_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player();
        set_market(100, 90, 0);
        build();
    }

    // `selling` is the dealer's stock, which the card lists as offers and the player buys from.
    // `buying` is what the dealer wants, listed as orders the player can sell to. The prices 14
    // and 9 differ from the player's own prices, so the two can't be mistaken for each other in a
    // check.
    static velmora2::shop_row row(int commodity, std::string owner, std::int64_t selling, std::int64_t buying) {
        velmora2::shop_row r;
        r.commodity_id = commodity;
        r.owner_id = std::move(owner);
        r.location = {52.5, 13.4};
        r.duration = 120;
        r.selling_amount = selling;
        r.selling_price = 14;
        r.purchase_amount = buying;
        r.purchase_price = 9;
        return r;
    }

    // Storage of commodity 1 and the ITEM level; own prices 16 / 8 for every commodity.
    static void set_market(std::int64_t capacity, std::int64_t usage, int item_level, double heat = 0,
                           std::optional<double> protection_end = std::nullopt) {
        server_state([&](velmora2::player_state& s) {
            // Replaces the whole storage list, so commodity 1 is the one with an entry. The entry
            // takes usage before capacity, the reverse of this function's parameters.
            s.storages = {{1, usage, capacity}};
            s.skill_levels[item_skill_id] = item_level;
            s.item_prices.clear();
            // The id is added to both prices, so commodity 1 has 17 and 9 and commodity 2 has 18
            // and 10. A card showing another commodity's price would therefore fail the checks.
            // The list is cleared first because repeated calls would otherwise pile up entries.
            for (int id = 1; id <= 8; ++id) s.item_prices.push_back({id, 16.0 + id, 8.0 + id});
            s.police_exposure.points = heat;
            s.bonuses.clear();
            // The bonus began 10 s before `start_time`, so its end alone decides whether it still
            // runs. Without an end there is no bonus, and one left by an earlier call has been
            // cleared above.
            if (protection_end) s.bonuses.push_back({"PoliceProtectionBonus", {}, start_time - 10, *protection_end});
        });
    }
    // Looks up by commodity id, which is one more than the page number: page 0 holds commodity 1.
    // It reads `view` on each call, so it follows a rebuild.
    std::shared_ptr<native::commodities_card> card(int id) const { return view->market().cards().at(id); }
    void all_runners_busy() {
        server_state([](velmora2::player_state& s) {
            for (auto& c : s.couriers) c.state = velmora2::CourierStatePurchasing;
        });
    }
    // Steps the screen until its animation queue is empty; answers the updates it took.
    int settle(double dt = 0.05) {
        int n = 0;
        // The bound of 100 keeps an animation that never ends from hanging the test; at the
        // default step that is 5 s. Reaching it raises no failure here, so callers check the
        // resulting state themselves.
        while (!view->ui.animations.empty() && n < 100) {
            view->update(dt);
            ++n;
        }
        return n;
    }
    // 0 is the resting place and `1 - commodities_y()` is fully out of view. While a deal editor
    // is open the area stands at `editor_offset()`.
    double card_area_y() const { return view->ui.commodities->requested_origin().y; }
};

TEST_F(main_view_cards_test, the_unlocked_commodities_have_cards_in_page_order) {
    struct level_case {
        int item_level;
        int cards;
    };
    for (const auto& c : {level_case{0, 2}, level_case{1, 2}, level_case{2, 3}, level_case{5, 6}}) {
        set_market(100, 10, c.item_level);
        // The shops are filled before `build()`, so this pass checks the cards made with the
        // screen. Adding a card to a screen that already exists is the next test's subject.
        velmora2::Shops().replace({row(1, "vic", 5, 0)});
        build();
        ASSERT_EQ(static_cast<int>(view->market().cards().size()), c.cards) << c.item_level;
        ASSERT_EQ(view->ui.commodities->tab_count(), c.cards);
        for (int i = 0; i < c.cards; ++i) {
            EXPECT_EQ(view->ui.commodities->getTabAt(i), view->market().cards().at(i + 1)) << "page " << i;
            EXPECT_EQ(card(i + 1)->commodity_id(), i + 1);
            // Compares the model itself, not its contents: card and shops must share one object,
            // or later shops updates would not reach the card.
            EXPECT_EQ(card(i + 1)->getModel(), velmora2::Shops().get(i + 1)) << "the shops' model";
            // The own prices are 16 and 8 plus the id, and the id here is `i + 1`, which gives 17
            // + i and 9 + i.
            EXPECT_EQ(card(i + 1)->offer_price(), 17 + i);
            EXPECT_EQ(card(i + 1)->order_price(), 9 + i);
        }
        EXPECT_EQ(card(1)->storage_usage(), 10);
        EXPECT_EQ(card(1)->storage_capacity(), 100);
        EXPECT_FALSE(card(1)->item_image().empty());
        EXPECT_EQ(card(1)->offer_count(), 1u);
    }
}

TEST_F(main_view_cards_test, a_level_up_adds_the_new_card_at_the_next_shops_update_in_the_current_mode) {
    ASSERT_TRUE(tap(*card(1)->selling_switch()));
    EXPECT_EQ(view->market().mode(), commodities_card_mode::CommoditiesCardMode_Selling);
    EXPECT_EQ(card(2)->mode(), commodities_card_mode::CommoditiesCardMode_Selling) << "the others follow";
    set_market(100, 90, 2);
    EXPECT_EQ(view->market().cards().size(), 2u) << "a stats change refreshes, it adds nothing";
    // The ITEM level already allows a third card, but it takes this shops update to create it. The
    // new card must pick up the selling mode that was chosen before it existed.
    velmora2::Shops().replace({row(3, "vic", 5, 5)});
    ASSERT_EQ(view->market().cards().size(), 3u);
    EXPECT_EQ(view->ui.commodities->getTabAt(2), card(3));
    EXPECT_EQ(card(3)->mode(), commodities_card_mode::CommoditiesCardMode_Selling);
    EXPECT_EQ(card(3)->order_count(), 1u);
}

TEST_F(main_view_cards_test, a_buy_editor_opens_out_of_view_then_slides_back_in_and_cancel_runs_the_other_way) {
    velmora2::Shops().replace({row(1, "vic", 50, 0)});
    const anim::bezier e{0.5, -0.15, 1, -0.15};
    // The distance from the resting place to fully out of view; both phases are measured against
    // it.
    const double span = 1 - view->commodities_y();
    ASSERT_TRUE(tap(*card(1)->offer_row(0)));
    EXPECT_FALSE(view->ui.animations.empty());
    EXPECT_TRUE(view->ui.commodities->page_move_locked());
    EXPECT_FALSE(card(1)->deal_editor_shown()) << "installed while out of view";
    // Phase 1: out, frame by frame, with the lerp's own progress.
    double t = 0;
    const double dt = 0.05;
    while (true) {
        view->update(dt);
        // Progress is summed frame by frame instead of being computed from a frame count. Rounding
        // then builds up as it does in the animation, and the loop leaves on the frame that ends
        // the phase, which the checks after it rely on.
        t += dt / ui::card_phase_time;
        if (!(t < 1)) break;
        EXPECT_NEAR(card_area_y(), span * e(t, 0.3), 1e-9) << t;
        EXPECT_FALSE(card(1)->deal_editor_shown());
    }
    EXPECT_NEAR(card_area_y(), span, 1e-9);
    auto editor = card(1)->deal_editor_shown();
    ASSERT_TRUE(editor);
    EXPECT_EQ(view->deals().editor_offset(), card(1)->getEditorOffset());
    // The limit is the dealer's stock of 50, not the free room. The room of 100 - 90 = 10 shows up
    // in `first_over_room`, the first amount that no longer fits: 11.
    EXPECT_EQ(editor->amount_limit(), 50);
    EXPECT_EQ(editor->first_over_room(), 11);
    // Phase 2: back in at the editor's offset.
    t = 0;
    while (true) {
        view->update(dt);
        t += dt / ui::card_phase_time;
        if (!(t < 1)) break;
        // The curve is run backwards: `k` goes from 1 to 0, which takes the area from `span` to
        // the editor's offset. It does not return to 0, because the open editor keeps the area
        // shifted.
        const double k = e(1 - t, 0.3);
        EXPECT_NEAR(card_area_y(), view->deals().editor_offset() * (1 - k) + span * k, 1e-9) << t;
    }
    EXPECT_NEAR(card_area_y(), view->deals().editor_offset(), 1e-9);
    EXPECT_FALSE(view->ui.animations.empty()) << "a sequence leaves one frame after its second phase";
    view->update(dt);
    EXPECT_TRUE(view->ui.animations.empty());

    // The preview follows the amount: heat raise 0.05 a unit of commodity 1.
    editor->set_amount(20);
    EXPECT_DOUBLE_EQ(view->deals().heat_preview(), 1.0);
    editor->set_amount(7);
    // Lowering the amount from 20 to 7 must give 7 x 0.05 = 0.35. The preview is worked out from
    // the current amount and does not add up over the changes.
    EXPECT_DOUBLE_EQ(view->deals().heat_preview(), 0.35);

    // Cancelling works in two steps. The preview and the page lock go at once, while the editor
    // and its offset stay until the closing animation has taken the area out of view.
    editor->finish(native::deal_editor::RESULT_CANCEL);
    EXPECT_EQ(view->deals().heat_preview(), 0) << "cleared at once";
    EXPECT_FALSE(view->ui.commodities->page_move_locked());
    EXPECT_FALSE(has_modal_views()) << "nothing handed over";
    EXPECT_TRUE(card(1)->deal_editor_shown()) << "removed while out of view";
    // At 0.1 s a step the two phases take six updates, and the sequence needs one more to leave
    // the queue, hence more than six.
    EXPECT_GT(settle(0.1), 6) << "0.6 s and the frame after";
    EXPECT_FALSE(card(1)->deal_editor_shown());
    EXPECT_EQ(view->deals().editor_offset(), 0);
    EXPECT_NEAR(card_area_y(), 0, 1e-9);
}

TEST_F(main_view_cards_test, buy_limits_follow_the_storage_and_the_dealer) {
    struct limit_case {
        std::int64_t capacity, usage, selling;
        std::int64_t limit, first_over;
    };
    // The limit is the smaller of stock and total capacity: min(50, 100) = 50, min(200, 100) =
    // 100, min(30, 40) = 30. The first amount over the room is capacity - usage + 1, so 11 or 41.
    // In the last case 41 lies above the limit and can't be reached.
    for (const auto& c : {limit_case{100, 90, 50, 50, 11}, limit_case{100, 90, 200, 100, 11}, limit_case{40, 0, 30, 30, 41}}) {
        set_market(c.capacity, c.usage, 0);
        velmora2::Shops().replace({row(1, "vic", c.selling, 0)});
        ASSERT_TRUE(tap(*card(1)->offer_row(0)));
        settle();
        auto editor = card(1)->deal_editor_shown();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->amount_limit(), c.limit) << c.selling;
        EXPECT_EQ(editor->first_over_room(), c.first_over);
        editor->finish(native::deal_editor::RESULT_CANCEL);
        // The closing animation must finish before the next pass, since a row tap is ignored while
        // the queue is busy.
        settle();
    }
}

TEST_F(main_view_cards_test, the_heat_drop_offer_shows_at_the_threshold_unless_protection_runs_past_now) {
    struct heat_case {
        const char* name;
        double heat_points;
        std::optional<double> protection_end;
        bool shown;
    };
    // Both boundaries are covered: exactly 80 points already shows the offer, and protection that
    // ends exactly now no longer hides it. One more second of protection does.
    const heat_case cases[] = {{"below", 79.9, std::nullopt, false},
                               {"at the threshold", 80, std::nullopt, true},
                               {"protection ending now", 90, start_time, true},
                               {"protection running on", 90, start_time + 1, false}};
    for (const auto& c : cases) {
        set_market(100, 0, 0, c.heat_points, c.protection_end);
        velmora2::Shops().replace({row(1, "vic", 50, 0)});
        ASSERT_TRUE(tap(*card(1)->offer_row(0)));
        // Five updates make 0.25 s, still inside the first 0.3 s phase, so the area is on its way
        // out and the offer must not show yet.
        for (int i = 0; i < 5; ++i) view->update(0.05);
        EXPECT_TRUE(view->ui.context_payoff_frame->hidden()) << "not before the area is out of view";
        settle();
        EXPECT_EQ(!view->ui.context_payoff_frame->hidden(), c.shown) << c.name;
        card(1)->deal_editor_shown()->finish(native::deal_editor::RESULT_CANCEL);
        EXPECT_TRUE(view->ui.context_payoff_frame->hidden()) << "the end routine hides it: " << c.name;
        settle();
    }
}

TEST_F(main_view_cards_test, taps_wait_for_the_animation_queue_and_invalid_rows_do_nothing) {
    velmora2::Shops().replace({row(1, "vic", 50, 30), row(1, "ana", 10, 0)});
    // An unrelated delay fills the queue. While it runs, neither a dealer's row nor an own-price
    // field may open an editor.
    view->ui.animations.push(anim::delay::create({.time = 1}));
    ASSERT_TRUE(tap(*card(1)->offer_row(0)));
    EXPECT_FALSE(view->ui.commodities->page_move_locked());
    ASSERT_TRUE(tap(*card(1)->own_offer_field()));
    EXPECT_FALSE(card(1)->price_editor_shown());
    settle();
    ASSERT_TRUE(tap(*card(1)->offer_row(0)));
    view->update(0.05);
    ASSERT_TRUE(tap(*card(1)->offer_row(1)));  // while the first editor opens
    settle();
    // The tap on row 1 came while row 0's editor was opening. It must be dropped, not queued or
    // allowed to replace the first.
    EXPECT_EQ(card(1)->deal_editor_shown()->shop_index().row(), 0);
    EXPECT_EQ(view->ui.commodities->page_move_locked(), true);
    // A stale index (rows replaced since) is ignored without a sound.
    auto stale = velmora2::Shops().get(1)->index(velmora2::shop_side::offer, 0);
    card(1)->deal_editor_shown()->finish(native::deal_editor::RESULT_CANCEL);
    settle();
    velmora2::Shops().replace({row(1, "vic", 50, 30)});
    // Called directly because a tap on the row would pass a fresh index. Row 0 exists again after
    // the replacement, so checking the row number alone would not catch the old index.
    view->market().on_offer_selected(*card(1), stale);
    EXPECT_TRUE(view->ui.animations.empty());
}

TEST_F(main_view_cards_test, ok_hands_over_a_purchase_with_the_end_routine_and_a_sale_after_it) {
    velmora2::Shops().replace({row(1, "vic", 50, 30)});
    ASSERT_TRUE(tap(*card(1)->offer_row(0)));
    settle();
    auto editor = card(1)->deal_editor_shown();
    // One more than the free room (10): the deal flow asks first.
    editor->set_amount(11);
    editor->finish(native::deal_editor::RESULT_OK);
    // `back()` on an empty list is undefined, so the emptiness check comes first and a missing
    // alert becomes a plain assertion failure.
    auto alert = modal_views().empty() ? nullptr : std::dynamic_pointer_cast<ui::deal_alert_view>(modal_views().back());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->commodity_id, 1);
    EXPECT_EQ(alert->amount, 11);
    EXPECT_TRUE(view->ui.commodities->page_move_locked()) << "the editor stays open until the flow confirms";
    // 11 x 0.05 = 0.55. The preview stays because the purchase is still waiting for an answer and
    // the end routine has not run.
    EXPECT_DOUBLE_EQ(view->deals().heat_preview(), 0.55);
    EXPECT_TRUE(view->ui.animations.empty());
    // Confirmed: the end routine runs, the editor closes, and the deal goes to the dealer of
    // the row.
    ASSERT_TRUE(tap(*alert->ui.buy));
    EXPECT_FALSE(view->ui.commodities->page_move_locked());
    EXPECT_EQ(view->deals().heat_preview(), 0);
    // The answer is queued before the animations and the network run, so it is ready when the
    // purchase request goes out.
    server->reply(std::string(proto::buy_path), {leaf(proto::deal_result, "SUCCESS")});
    settle();
    EXPECT_FALSE(card(1)->deal_editor_shown());
    run_network();
    const auto& bought = server->requests().back();
    EXPECT_EQ(bought.wire.path, proto::buy_path);
    EXPECT_EQ(bought.body.child(proto::deal_owner)->child(proto::id)->text_form(), "vic");
    EXPECT_EQ(bought.body.child(proto::deal_item)->child(proto::id)->integer(), 1);
    EXPECT_EQ(bought.body.child(proto::deal_item)->child(proto::deal_item_count)->integer(), 11);
    settle();  // the area comes back after the reply
    EXPECT_NEAR(card_area_y(), 0, 1e-9);

    // A sale: the end routine first, then the hand-over; the limit is min(usage, wanted).
    set_market(100, 12, 0);
    ASSERT_TRUE(tap(*card(1)->selling_switch()));
    ASSERT_TRUE(tap(*card(1)->order_row(0)));
    settle();
    editor = card(1)->deal_editor_shown();
    ASSERT_TRUE(editor);
    // The player holds 12 and the dealer wants 30, so min(12, 30) = 12 can be sold.
    EXPECT_EQ(editor->amount_limit(), 12);
    editor->set_amount(12);
    editor->finish(native::deal_editor::RESULT_OK);
    // Unlike the purchase above, a sale does not wait for a confirmation: the lock and the preview
    // are gone as soon as the editor finishes.
    EXPECT_FALSE(view->ui.commodities->page_move_locked());
    EXPECT_EQ(view->deals().heat_preview(), 0);
    server->reply(std::string(proto::sell_path), {leaf(proto::deal_result, "SUCCESS")});
    settle();
    run_network();
    const auto& sold = server->requests().back();
    EXPECT_EQ(sold.wire.path, proto::sell_path);
    EXPECT_EQ(sold.body.child(proto::deal_buyer)->child(proto::id)->text_form(), "vic");
    EXPECT_EQ(sold.body.child(proto::deal_item)->child(proto::deal_item_count)->integer(), 12);
}

TEST_F(main_view_cards_test, a_confirmed_deal_takes_the_card_area_fully_out_of_view_until_the_outcome) {
    const double span = 1 - view->commodities_y();
    for (bool sale : {false, true}) {
        SCOPED_TRACE(sale ? "sale" : "purchase");
        set_market(100, 90, 0);
        velmora2::Shops().replace({row(1, "vic", 50, 30)});
        if (sale) {
            ASSERT_TRUE(tap(*card(1)->selling_switch()));
        }
        ASSERT_TRUE(tap(sale ? *card(1)->order_row(0) : *card(1)->offer_row(0)));
        settle();
        // With an offset of 0 the later checks could not tell a movement that starts at the
        // editor's place from one that starts at the resting place.
        ASSERT_NE(view->deals().editor_offset(), 0);
        EXPECT_NEAR(card_area_y(), view->deals().editor_offset(), 1e-9);
        auto editor = card(1)->deal_editor_shown();
        ASSERT_TRUE(editor);
        // 5 units fit the free room of 10, so the purchase goes ahead without the alert, and both
        // passes follow the same steps.
        editor->set_amount(5);
        server->reply(std::string(sale ? proto::sell_path : proto::buy_path), {leaf(proto::deal_result, "SUCCESS")});
        editor->finish(native::deal_editor::RESULT_OK);
        // The close movement runs from the editor's place all the way out.
        view->update(0.0);
        // The update of 0 s starts the closing movement without advancing it, which makes its
        // first position visible. A jump to 0 before moving out would show here.
        EXPECT_NEAR(card_area_y(), view->deals().editor_offset(), 1e-9) << "it starts where the area stands";
        settle();
        EXPECT_FALSE(card(1)->deal_editor_shown());
        // `settle()` has emptied the queue but the network has not run, so the area must wait out
        // of view. The reply is what brings it back.
        EXPECT_NEAR(card_area_y(), span, 1e-9) << "out of view until the reply";
        run_network();
        settle();
        EXPECT_NEAR(card_area_y(), 0, 1e-9) << "back after the outcome";
        if (sale) {
            ASSERT_TRUE(tap(*card(1)->buying_switch()));
        }
    }
}

TEST_F(main_view_cards_test, a_sell_row_of_an_empty_storage_flashes_it_and_busy_runners_come_first) {
    set_market(100, 0, 0);
    velmora2::Shops().replace({row(1, "vic", 0, 30)});
    ASSERT_TRUE(tap(*card(1)->selling_switch()));
    ASSERT_TRUE(tap(*card(1)->order_row(0)));
    EXPECT_TRUE(card(1)->animating());
    EXPECT_TRUE(view->ui.animations.empty()) << "no editor";
    EXPECT_TRUE(view->ui.commodities->page_move_locked()) << "the card's own flash locks the pages";
    // The flash belongs to the card and not to the screen's queue, so `settle()` would return at
    // once. Time has to pass for the card itself.
    tick(0.6);
    EXPECT_FALSE(view->ui.commodities->page_move_locked());

    all_runners_busy();
    // The storage is still empty, so this tap would flash again if the storage were checked first.
    // The busy runners must win, and the card stays still.
    ASSERT_TRUE(tap(*card(1)->order_row(0)));
    EXPECT_FALSE(card(1)->animating());
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"show_runners_busy"}));
}

TEST_F(main_view_cards_test, own_prices_are_sent_only_when_the_editor_ends_with_ok) {
    server->reply(std::string(proto::set_item_price_path));
    view->ui.commodities->selectTabAt(1);
    // Cancel goes first because the requests are counted over the whole test: 0 after the cancel,
    // then 1 after OK.
    for (bool ok : {false, true}) {
        ASSERT_TRUE(tap(*card(2)->own_order_field()));
        auto editor = card(2)->price_editor_shown();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->is_offer());
        EXPECT_EQ(editor->getPrice(), 10) << "the player's order price";
        EXPECT_EQ(card(2)->price_editor_phase(), 0);
        EXPECT_TRUE(view->ui.commodities->page_move_locked());
        view->update(0.1);
        // Half open after 0.1 s means opening takes 0.2 s. Closing is quicker: it is halfway after
        // 0.075 s, so it takes 0.15 s.
        EXPECT_NEAR(card(2)->price_editor_phase(), 0.5, 1e-9);
        settle(0.1);
        EXPECT_EQ(card(2)->price_editor_phase(), 1);
        editor->set_price(25);
        editor->finish(ok ? native::price_editor::RESULT_OK : native::price_editor::RESULT_CANCEL);
        view->update(0.075);
        EXPECT_NEAR(card(2)->price_editor_phase(), 0.5, 1e-9);
        settle(0.075);
        EXPECT_FALSE(card(2)->price_editor_shown());
        EXPECT_FALSE(view->ui.commodities->page_move_locked());
        EXPECT_EQ(ui::event_view::count(), ok ? 1u : 0u) << "busy until the reply";
        run_network();
        EXPECT_EQ(ui::event_view::count(), 0u);
        std::size_t sent = 0;
        for (const auto& r : server->requests()) sent += r.wire.path == proto::set_item_price_path;
        EXPECT_EQ(sent, ok ? 1u : 0u);
    }
    const auto& body = server->requests().back().body;
    EXPECT_EQ(body.child(proto::id)->integer(), 2);
    EXPECT_EQ(body.child(proto::purchase_price)->number(), 25.0);
    // The request carries both prices though one was edited. The untouched one is filled from the
    // player's current price, 16 + 2 = 18.
    EXPECT_EQ(body.child(proto::sell_price)->number(), 18.0) << "the offer price the player has now";
    EXPECT_EQ(card(2)->order_price(), 10) << "nothing changes locally";
}

TEST_F(main_view_cards_test, a_second_own_price_tap_while_the_editor_is_open_keeps_the_page_lock_balanced) {
    server->reply(std::string(proto::set_item_price_path));
    for (bool second_on_offer : {false, true}) {
        SCOPED_TRACE(second_on_offer ? "then the offer field" : "then the order field again");
        ASSERT_TRUE(tap(*card(1)->own_order_field()));
        settle(0.1);
        auto first = card(1)->price_editor_shown();
        ASSERT_TRUE(first);
        ASSERT_TRUE(tap(second_on_offer ? *card(1)->own_offer_field() : *card(1)->own_order_field()));
        EXPECT_TRUE(view->ui.animations.empty()) << "nothing opens";
        // The same object must still be shown. If the second tap took another page lock, the
        // single cancel below would release one of the two and the pages would stay locked.
        EXPECT_EQ(card(1)->price_editor_shown(), first) << "the open editor stays";
        first->finish(native::price_editor::RESULT_CANCEL);
        settle(0.1);
        EXPECT_FALSE(card(1)->price_editor_shown());
        EXPECT_FALSE(view->ui.commodities->page_move_locked()) << "the pages move again";
    }
}

TEST_F(main_view_cards_test, the_tutorial_stages_advance_at_their_moments) {
    velmora2::Shops().replace({row(1, "vic", 50, 30)});
    std::vector<velmora2::tutorial_stage> stages(30);
    auto at = [&](std::size_t stage) {
        velmora2::tutorial().start("INITIAL", stages);
        // Stages are counted from 1 here, so `at(7)` starts the tutorial and advances it six
        // times. `stage()` adds 1 to the zero-based index to match.
        for (std::size_t i = 1; i < stage; ++i) velmora2::tutorial().next_stage();
    };
    auto stage = [] { return *velmora2::tutorial().stage_index() + 1; };
    at(7);
    ASSERT_TRUE(tap(*card(1)->offer_row(0)));
    settle();
    EXPECT_EQ(stage(), 8u) << "the buy editor is open";
    // Restarts the tutorial at stage 9 while the buy editor from stage 7 stays open, so the OK
    // below is handled under stage 9.
    at(9);
    // Taken before the OK, so the later comparison shows that this purchase sent no request,
    // whatever was sent earlier.
    const auto requests = server->requests().size();
    card(1)->deal_editor_shown()->finish(native::deal_editor::RESULT_OK);
    EXPECT_FALSE(has_modal_views()) << "the tutorial buys itself";
    settle();
    EXPECT_EQ(stage(), 10u);
    run_network();
    EXPECT_EQ(server->requests().size(), requests) << "nothing sent";
    EXPECT_FALSE(card(1)->deal_editor_shown());
    EXPECT_NEAR(card_area_y(), 1 - view->commodities_y(), 1e-9) << "the close leaves the area out of view";
    EXPECT_EQ(view->deals().editor_offset(), 0);
    // No reply arrives to bring the area back, so the test pushes the returning animation itself.
    view->ui.animations.push(view->deals().build_show_commodities_animation());
    settle();
    EXPECT_NEAR(card_area_y(), 0, 1e-9);
    at(20);
    ASSERT_TRUE(tap(*card(1)->selling_switch()));
    EXPECT_EQ(stage(), 21u);
}

}  // namespace
