// The store window against the simulated game server (and the scripted one where a refusal or a
// gift certificate is needed): the gold vault's rows and tabs, each kind of purchase through its
// success, its decline, its failure and a server error with no busy view or overlay left open,
// the offers' pings, the premium flows' notices and dialogs, and the restore callback.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/adverts/offer_wall.hpp"
#include "engine/adverts/video_adverts.hpp"
#include "engine/core/service.hpp"
#include "engine/device/image_picker.hpp"
#include "engine/device/text_prompt.hpp"
#include "engine/store/purchase_service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/ui/avatar_updated.hpp"
#include "game/scripts/ui/boost_duplicates.hpp"
#include "game/scripts/ui/choose_avatar.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/confirm_avatar.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/enter_name_view.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/image_customization_view.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/modal/notice_window.hpp"
#include "game/scripts/ui/store_gold_item_controller.hpp"
#include "game/scripts/ui/store_offer_item_controller.hpp"
#include "game/scripts/ui/store_premium_item_controller.hpp"
#include "game/scripts/ui/store_view.hpp"
#include "game/scripts/velmora2/billing.hpp"
#include "native/db/in_app_purchases.hpp"
#include "native/db/offers.hpp"
#include "native/server/protocol.hpp"
#include "tests/game/scripts/ui/simulated_world_fixture.hpp"
#include "tests/support/images.hpp"

namespace {

namespace proto = velmora2::native::protocol;
using ui::store_view;

// The id of the first row of the gold vault. The purchase test finds it again in the store's list
// of purchases and in the text of the failure message.
constexpr const char* pack_1 = "com.korvath.vq_kpt.gold_pack_1";  // 100 gold

// Each test starts with 500 money and 100 gold, so the gold amounts expected below are counted
// from 100 unless a test starts its own world. The helpers look up rows and modal views by type
// and give null when there is none.
class store_view_test : public velmora_test::simulated_world_fixture {
protected:
    // The platform store is given the simulated server's own receipt key, which is what lets a
    // purchase turn into gold. The gold pack test puts a different key here to have a receipt
    // refused.
    void SetUp() override {
        simulated_world_fixture::SetUp();
        ui::load_config();
        start_world(/*money=*/500, /*gold=*/100);
        panel->init();
        auto& store = engine::store();
        store.set_up(velmora2::purchase_listener());
        store.set_receipt_key(simulated->receipt_key());
        velmora2::billing::install();
    }

    // Pushes a new store and lets one frame pass before reading the top of the stack. The result
    // is null if something other than a store ended up on top, so the first test asserts it before
    // use.
    std::shared_ptr<store_view> open(std::function<void()> restore = nullptr) {
        velmora2::window_frame().stack->push_window(store_view::create(std::move(restore)));
        frames(1);
        return top_store();
    }
    // The cast makes this null when the top window is of another type, so a comparison with it
    // checks both the type and the identity of the window.
    static std::shared_ptr<store_view> top_store() {
        return std::dynamic_pointer_cast<store_view>(velmora2::window_frame().stack->top());
    }
    // The gold vault mixes pack rows and offer rows in one list. This picks out one type and keeps
    // the list's order, and it hands back the same row objects, so a test may compare them by
    // pointer with the entries of products.
    template <class Row>
    static std::vector<std::shared_ptr<Row>> rows(const store_view& s) {
        std::vector<std::shared_ptr<Row>> out;
        for (const auto& p : s.products)
            if (auto r = std::dynamic_pointer_cast<Row>(p)) out.push_back(r);
        return out;
    }
    // Gives null when no feature has the id. Several tests use the result directly, so they need
    // the premiums tab to be showing first.
    static std::shared_ptr<ui::store_premium_item_controller> premium_row(const store_view& s, std::string_view id) {
        for (const auto& r : rows<ui::store_premium_item_controller>(s))
            if (r->id == id) return r;
        return nullptr;
    }
    // Returns the first row of the type. An offer id listed twice gives two rows, and the later
    // one is not reached from here.
    static std::shared_ptr<ui::store_offer_item_controller> offer_row(const store_view& s, int type) {
        for (const auto& r : rows<ui::store_offer_item_controller>(s))
            if (r->product.type == type) return r;
        return nullptr;
    }
    // No busy view, overlay or other modal view is left open.
    static bool nothing_busy() {
        // The loop goes by the kind of each modal view, so a dialog of another kind does not make
        // this false. Tests that must rule those out also check has_modal_views. The count and the
        // store's own updating view are asked separately because a purchase may hold either.
        for (const auto& v : modal_views())
            if (v->get_type() == ui::event_view::kind_name) return false;
        return ui::event_view::count() == 0 && !store_view::updating_view();
    }
    std::shared_ptr<ui::information_view> message() const { return modal<ui::information_view>(); }
    // Reads the scripted server's record, so a test calls network_swap before it counts. The
    // comparison adds 0 or 1 for each request, and the total grows over the whole test: a loop has
    // to compare with the count it took beforehand.
    std::size_t requests_to(std::string_view path) const {
        std::size_t n = 0;
        for (const auto& r : server->requests()) n += r.wire.path == path;
        return n;
    }
    // Asks the player again on each call, so a value saved before a request can be compared with
    // the one after the reply.
    static std::int64_t gold() { return velmora2::Player_GetInstance()->getGold(); }
    // Matches by prefix because the recorded call may carry details after the name. The record is
    // not emptied here, so a test that loops clears it between rounds.
    bool critical_error_called() const {
        for (const auto& c : callbacks->calls)
            if (c.starts_with("critical_server_error")) return true;
        return false;
    }
    // Lets eight frames pass once the network has run, before a test looks at what is still open.
    void settle() { frames(8); }
};

TEST_F(store_view_test, it_opens_on_the_gold_vault_with_the_packs_then_the_known_offers_all_as_tall_as_the_tallest) {
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "Bank");
    EXPECT_FALSE(s->icon());
    EXPECT_EQ(s->mode, store_view::MODE_INAPPS);
    // Despite its name, gold_tab_texture marks whichever tab is showing: after a switch to the
    // premiums it is the premium button that carries it and the gold button that has the idle one.
    EXPECT_EQ(s->ui.btn_gold->texture(), store_view::gold_tab_texture);
    EXPECT_EQ(s->ui.btn_premium->texture(), store_view::idle_tab_texture);
    EXPECT_EQ(s->ui.btn_gold->text(), text("KEY_BANK_INAPPS_TAB_TITLE"));
    EXPECT_EQ(s->ui.btn_premium->text(), text("KEY_BANK_PREMIUMS_TAB_TITLE"));
    const auto packs = rows<ui::store_gold_item_controller>(*s);
    ASSERT_EQ(packs.size(), velmora2::databases::in_app_purchases().count());
    EXPECT_EQ(packs[0]->product.store_id, pack_1);
    EXPECT_EQ(packs[0]->ui.buy->text(), "$1.99");
    // Two offer rows follow the packs with the offers database as it is loaded.
    ASSERT_EQ(s->products.size(), packs.size() + 2);
    for (std::size_t i = 0; i < packs.size(); ++i) EXPECT_EQ(s->products[i], packs[i]) << "the packs first";
    // The heights are compared in two ways: the laid-out rows all match the first one, and the
    // first one's preferred height equals the greatest of all, so short rows are stretched and
    // tall ones are not cut down.
    double tallest = 0;
    for (const auto& r : s->products) tallest = std::max(tallest, r->root()->preferred_size().y);
    for (const auto& r : s->products) EXPECT_DOUBLE_EQ(r->root()->screen_rect().size.y, s->products[0]->root()->screen_rect().size.y);
    EXPECT_DOUBLE_EQ(s->products[0]->root()->preferred_size().y, tallest);

    // The offers database's ids: the known ones in its order, an unknown one left out, one
    // listed twice twice.
    engine::service<velmora2::OffersDatabaseImpl>().offers_ = {"VUNGLE", "FREE_CAR", "TAP_JOY", "VUNGLE"};
    // Choosing the tab already shown rebuilds nothing, so the test leaves the gold vault and comes
    // back to have the changed offers read.
    s->set_mode(store_view::MODE_PREMIUMS);
    s->set_mode(store_view::MODE_INAPPS);
    std::vector<int> types;
    std::vector<std::string> icons;
    for (const auto& r : rows<ui::store_offer_item_controller>(*s)) {
        types.push_back(r->product.type);
        icons.push_back(r->product.icon_uri);
    }
    using ui::store_offer_item_controller;
    // Four ids give three rows: VUNGLE becomes a video row, FREE_CAR is dropped, TAP_JOY becomes a
    // special row, and the second VUNGLE becomes a video row again.
    EXPECT_EQ(types, (std::vector<int>{store_offer_item_controller::PRODUCT_TYPE_VIDEO, store_offer_item_controller::PRODUCT_TYPE_SPECIAL,
                                       store_offer_item_controller::PRODUCT_TYPE_VIDEO}));
    EXPECT_EQ(icons, (std::vector<std::string>{"ui/bank/ill_inapp_free_1", "ui/bank/ill_inapp_free_2", "ui/bank/ill_inapp_free_1"}));
    EXPECT_EQ(rows<ui::store_offer_item_controller>(*s)[0]->ui.description->text(), text("IAPP_OFFER_WATCH_VIDEO"));
    EXPECT_EQ(rows<ui::store_offer_item_controller>(*s)[1]->ui.description->text(), text("IAPP_OFFER_COMPLETE_OFFER_CONDITIONS"));
    // The offer wall finds its way back to the store through this path, so it has to be set once a
    // store has been opened.
    EXPECT_EQ(engine::offer_wall().earned_points_callback_path(), "ui.store_view.ad_finished");
}

TEST_F(store_view_test, an_empty_catalogue_gives_the_spacer_and_the_filler_alone) {
    // Both databases are changed before the window opens, because the rows are built on opening.
    // FREE_CAR is an id the store does not know, so the offers give no row either.
    engine::service<velmora2::InAppPurchasesDatabaseImpl>().packs_.clear();
    engine::service<velmora2::OffersDatabaseImpl>().offers_ = {"FREE_CAR"};
    auto s = open();
    EXPECT_TRUE(s->products.empty());
    // These two children belong to the scroll view but are not counted among the products.
    EXPECT_EQ(s->ui.scroll->children().size(), 2u);
}

TEST_F(store_view_test, the_tab_shown_keeps_its_list_and_scroll_while_the_other_rebuilds_from_the_top) {
    // Twice the packs: a list longer than the screen.
    auto& packs = engine::service<velmora2::InAppPurchasesDatabaseImpl>().packs_;
    // The copy is needed because inserting a vector's own range into itself is not allowed:
    // growing it could invalidate the iterators being read.
    const auto once = packs;
    packs.insert(packs.end(), once.begin(), once.end());
    auto s = open();
    frames(1);
    s->ui.scroll->scroll_to({0, 0.1});
    const auto position = s->ui.scroll->scroll_position();
    ASSERT_GT(position.y, 0) << "the gold vault is longer than the screen";
    // Holding the old rows keeps them alive through the rebuilds, so the new rows cannot land on
    // the same addresses and the last comparison really tells new rows from old.
    const auto before = s->products;
    ASSERT_TRUE(tap(*s->ui.btn_gold));
    EXPECT_EQ(s->products, before) << "no rebuild";
    EXPECT_EQ(s->ui.scroll->scroll_position(), position);
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    EXPECT_EQ(s->mode, store_view::MODE_PREMIUMS);
    // The premiums start at the top although the gold vault was scrolled down when the tab
    // changed.
    EXPECT_EQ(s->ui.scroll->scroll_position().y, 0);
    EXPECT_EQ(s->ui.btn_gold->texture(), store_view::idle_tab_texture);
    EXPECT_EQ(s->ui.btn_premium->texture(), store_view::gold_tab_texture);
    EXPECT_EQ(rows<ui::store_premium_item_controller>(*s).size(), velmora2::premium::FeaturesDatabase().getFeatures().size());
    ASSERT_TRUE(tap(*s->ui.btn_gold));
    EXPECT_NE(s->products, before) << "new rows, read from the databases again";
}

// A gold pack through each answer of the platform store, and a receipt the server refuses: the
// store's busy view closes at every answer, the shell's listener tells the player, the gold
// comes only with the server's answer.
TEST_F(store_view_test, a_gold_pack_ends_behind_no_busy_view_whatever_the_store_and_the_server_answer) {
    // A row without a message expects no information view at all. A forged row gives the platform
    // store a key the server does not share, and gold_added is what the server's answer should
    // bring.
    struct row {
        const char* name;
        engine::purchase_state answer;
        std::optional<std::string> message;
        bool forged = false;
        std::int64_t gold_added = 0;
    };
    // The forged row still expects the purchased message, because the listener speaks on the
    // platform store's answer, before the server has seen the receipt. Its gold stays as it was.
    const row rows_[] = {
        {"purchased", engine::purchase_state::purchased, text("BILLING_ITEM_PURCHASED"), false, 100},
        {"declined", engine::purchase_state::declined, std::nullopt},
        {"failed", engine::purchase_state::failed,
         engine::messages().lookup("BILLING_ITEM_PURCHASE_FAILED", pack_1, std::string("card refused"))},
        {"refused by the server", engine::purchase_state::purchased, text("BILLING_ITEM_PURCHASED"), true, 0},
    };
    auto s = open();
    // One store window serves all four rows, so anything a row leaves open would show up in the
    // next one.
    for (const auto& r : rows_) {
        SCOPED_TRACE(r.name);
        const std::int64_t before = gold();
        // Set for each row, so that the key of one row does not carry over into another.
        engine::store().set_receipt_key(r.forged ? "not the world's key" : simulated->receipt_key());
        auto pack = rows<ui::store_gold_item_controller>(*s)[0];
        ASSERT_TRUE(tap(*pack->ui.buy));
        // The shared pointer is kept so that the view can still be asked whether it is valid after
        // the store has let go of it.
        auto busy = store_view::updating_view();
        ASSERT_TRUE(busy);
        EXPECT_EQ(busy->text, text("KEY_PLEASE_WAIT"));
        EXPECT_TRUE(ui::core::view_controller().is_modal(*busy));
        EXPECT_EQ(engine::store().purchases().back(), pack_1);
        // The network has not run yet at this point, so the checks that follow show that the busy
        // view closes on the platform store's answer and does not wait for the server. The reason
        // given here appears only in the failure message.
        engine::store().answer_purchase(r.answer, "card refused");
        EXPECT_FALSE(store_view::updating_view());
        EXPECT_FALSE(busy->valid()) << "closed and finalised";
        if (r.message) {
            ASSERT_TRUE(message());
            EXPECT_EQ(message()->ui.info_label->text(), *r.message);
            // Closed before the final checks, so that a modal view found there is a leftover and
            // not this message.
            message()->done(ui::information_view::BUTTON_OK);
        } else {
            EXPECT_FALSE(message());
        }
        run_network();
        settle();
        // For the purchased row this is 100 + 100 = 200. The other three rows then leave it at
        // 200.
        EXPECT_EQ(gold(), before + r.gold_added);
        EXPECT_TRUE(nothing_busy());
        EXPECT_FALSE(has_modal_views());
        // A refused receipt must not end the game either, so this holds for the forged row too.
        EXPECT_FALSE(critical_error_called());
    }
}

TEST_F(store_view_test, a_video_plays_when_one_is_there_and_its_end_pings_for_the_gold) {
    auto s = open();
    auto video = offer_row(*s, ui::store_offer_item_controller::PRODUCT_TYPE_VIDEO);
    ASSERT_TRUE(video);
    // The adverts start out with no video to play, which the first part relies on.
    auto& ads = engine::video_adverts();

    // None available: the notice, without a sound.
    mark_sounds();
    ASSERT_TRUE(tap(*video->ui.complete));
    auto notice = modal<ui::notice_window>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->ui.dialog.text->text(), text("IAPP_OFFER_VIDEO_UNAVAILABLE"));
    EXPECT_EQ(notice->ui.dialog.speaker->text(), text("IAPP_OFFER_VIDEO_GUY"));
    EXPECT_FALSE(played("ui/UI_Error.wav"));
    notice->done(ui::notice_window::RESULT_CANCEL);
    EXPECT_EQ(ads.plays(), 0u);

    // Watched, then skipped: each pings, and the gold the network granted comes with the answer.
    ads.set_available(true);
    // The grant is made before the video finishes, because finishing sends the ping and its answer
    // carries the gold. Watched, the gold goes from 100 to 105; skipped, the ping still goes out
    // but nothing was granted, so it stays at 105.
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "skipped");
        const std::int64_t before = gold();
        ASSERT_TRUE(tap(*video->ui.complete));
        EXPECT_TRUE(ads.playing());
        if (watched) simulated->reward_free_gold(velmora2::native::free_gold_source::video);
        ads.finish_video(watched);
        run_network();
        EXPECT_EQ(gold(), before + (watched ? 5 : 0));
        EXPECT_TRUE(nothing_busy());
    }

    // The service's own report that it has none: the notice with the error sound.
    mark_sounds();
    ads.report_unavailable("no fill");
    ASSERT_TRUE(modal<ui::notice_window>());
    EXPECT_TRUE(played("ui/UI_Error.wav"));
    modal<ui::notice_window>()->done(ui::notice_window::RESULT_CANCEL);

    // A ping the server refuses is the core's to log: nothing ends the game.
    network_swap();
    server->error(std::string(proto::get_state_path), proto::error_bad_request, "busy");
    ASSERT_TRUE(tap(*video->ui.complete));
    ads.finish_video(true);
    run_network();
    // Exactly one request: the ping is sent and is not tried again after the refusal.
    EXPECT_EQ(requests_to(proto::get_state_path), 1u);
    EXPECT_FALSE(critical_error_called());
    EXPECT_TRUE(nothing_busy());
}

TEST_F(store_view_test, the_offer_wall_opens_for_the_gold_currency_and_its_points_ping_for_the_gold) {
    auto s = open();
    auto wall_row = offer_row(*s, ui::store_offer_item_controller::PRODUCT_TYPE_SPECIAL);
    ASSERT_TRUE(wall_row);
    auto& wall = engine::offer_wall();
    ASSERT_TRUE(tap(*wall_row->ui.complete));
    auto notice = modal<ui::notice_window>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->ui.dialog.text->text(), text("IAPP_OFFER_SPECIAL_UNAVAILABLE"));
    EXPECT_EQ(notice->ui.dialog.speaker->text(), text("IAPP_OFFER_SPECIAL_GUY"));
    notice->done(ui::notice_window::RESULT_CANCEL);
    // The notice takes the place of the wall, which was not shown while unavailable.
    EXPECT_TRUE(wall.shown().empty());

    wall.set_available(true);
    ASSERT_TRUE(tap(*wall_row->ui.complete));
    // The wall is opened with the currency id from the bundle, so the points earned are counted
    // for gold.
    EXPECT_EQ(wall.shown(), (std::vector<std::string>{bundle().tapjoy.gold_currency_id}));
    const std::int64_t before = gold();
    simulated->reward_free_gold(velmora2::native::free_gold_source::offer_wall);
    // The 20 points only set off the ping. The gold that arrives is the server's grant of 10,
    // taking 100 to 110, and does not depend on the number of points reported here.
    ASSERT_TRUE(wall.earn_points(20));
    run_network();
    EXPECT_EQ(gold(), before + 10);
    EXPECT_TRUE(nothing_busy());
}

TEST_F(store_view_test, a_cash_boost_bought_with_gold_runs_and_one_bought_while_it_runs_asks_first) {
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    auto row = premium_row(*s, "CASH_BOOST");
    ASSERT_TRUE(row);
    ASSERT_TRUE(tap(*row->ui.buy));
    // A boost has no dialog in front of it, so there is one overlay, against two for a nickname or
    // an avatar.
    EXPECT_EQ(ui::event_view::count(), 1u);
    run_network();
    settle();
    // The boost costs 25 gold: 100 - 25 = 75.
    EXPECT_EQ(gold(), 75);
    EXPECT_TRUE(velmora2::Player_GetInstance()->getBonus("CashBoostBonus"));
    EXPECT_TRUE(nothing_busy());

    // Bought again while it runs: the duplicate notice; closed, nothing is sent; Buy lengthens it.
    for (auto answer : {ui::boost_duplicate::RESULT_CANCEL, ui::boost_duplicate::RESULT_BUY}) {
        ASSERT_TRUE(tap(*row->ui.buy));
        auto notice = modal<ui::cash_boost_duplicate>();
        ASSERT_TRUE(notice);
        EXPECT_DOUBLE_EQ(notice->effect_duration, 86400);
        EXPECT_GT(notice->effect_endtime, velmora2::server_time());
        EXPECT_EQ(ui::event_view::count(), 0u) << "nothing sent yet";
        notice->done(answer);
        run_network();
        settle();
    }
    EXPECT_EQ(gold(), 50) << "one more bought";
    EXPECT_TRUE(nothing_busy());
    EXPECT_FALSE(has_modal_views());
}

// The duplicate notice opens only for a running bonus of the feature's kind and factor: one
// that ends exactly now has ended.
TEST_F(store_view_test, the_duplicate_notice_opens_only_while_a_bonus_of_the_kind_and_factor_runs_on) {
    network_swap();
    // Taken once and shared by the rows. By the time a row is tried the server time is at or past
    // this value, so a bonus ending at now has ended. The shortest one that must still run ends at
    // now + 1, so the rows before it have to finish within that time.
    const double now = velmora2::server_time();
    struct row {
        const char* name;
        const char* feature;
        velmora2::bonus_record bonus;
        bool notice;
    };
    // The boosts list a factor with each entry, and 1 is the one the feature sells, so a running
    // boost of 0.5 brings no notice. The protection has an empty list, so there the end time of
    // the bonus itself decides.
    const row rows_[] = {
        {"a cash boost of the factor runs", "CASH_BOOST", {"CashBoostBonus", {{"CashBoostBonus", 1, now - 10, now + 60}}, now - 10, now + 60}, true},
        {"it ends now", "CASH_BOOST", {"CashBoostBonus", {{"CashBoostBonus", 1, now - 10, now}}, now - 10, now}, false},
        {"a boost of another factor", "CASH_BOOST", {"CashBoostBonus", {{"CashBoostBonus", 0.5, now - 10, now + 60}}, now - 10, now + 60}, false},
        {"a respect boost runs", "RESPECT_BOOST", {"RespectBoostBonus", {{"RespectBoostBonus", 1, now, now + 5}}, now, now + 5}, true},
        {"a cash boost is no respect boost", "RESPECT_BOOST", {"CashBoostBonus", {{"CashBoostBonus", 1, now, now + 5}}, now, now + 5}, false},
        {"the protection runs", "POLICE_PROTECTION", {"PoliceProtectionBonus", {}, now - 10, now + 1}, true},
        {"the protection ends now", "POLICE_PROTECTION", {"PoliceProtectionBonus", {}, now - 10, now}, false},
    };
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    for (const auto& r : rows_) {
        SCOPED_TRACE(r.name);
        auto state = velmora2::Player_GetInstance()->state();
        // The whole list is replaced, so a bonus from the row before cannot open the notice in
        // this one.
        state.bonuses = {r.bonus};
        set_player(state);
        const auto sent = requests_to(proto::buy_premium_item_path);
        server->reply(std::string(proto::buy_premium_item_path), {player_node("p1", "Rook", 5, 0, 500, 100)});
        ASSERT_TRUE(tap(*premium_row(*s, r.feature)->ui.buy));
        // One lookup by the common type serves the cash, respect and protection notices alike.
        const bool opened = modal<ui::boost_duplicate>() != nullptr;
        EXPECT_EQ(opened, r.notice);
        if (opened) modal<ui::boost_duplicate>()->back();
        run_network();
        // Closing the notice sends nothing, and without a notice the purchase goes out at once, so
        // each row adds either no request or exactly one.
        EXPECT_EQ(requests_to(proto::buy_premium_item_path), sent + (r.notice ? 0 : 1));
        EXPECT_TRUE(nothing_busy());
    }
}

TEST_F(store_view_test, the_gold_check_passes_at_the_price_and_opens_the_prompt_one_gold_below) {
    // 25 gold is exactly the price of the boost, so the purchase goes through and leaves 0.
    start_world(500, 25);
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    ASSERT_TRUE(tap(*premium_row(*s, "CASH_BOOST")->ui.buy));
    EXPECT_FALSE(modal<ui::not_enough_gold>());
    run_network();
    settle();
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(ui::event_view::count(), 0u);

    // The first store is taken off the stack before the world is started again, so the second part
    // works on a window opened for the new player.
    velmora2::window_frame().stack->pop_window();
    start_world(500, 24);
    s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    ASSERT_TRUE(tap(*premium_row(*s, "RESPECT_BOOST")->ui.buy));
    auto prompt = modal<ui::not_enough_gold>();
    ASSERT_TRUE(prompt);
    // The respect boost also costs 25, so with 24 gold one is missing.
    EXPECT_EQ(prompt->gold_missing, 1);
    EXPECT_EQ(ui::event_view::count(), 0u) << "no request";
}

TEST_F(store_view_test, a_new_nickname_goes_through_the_name_dialog_and_holds_the_overlay_twice) {
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    ASSERT_TRUE(tap(*premium_row(*s, "CHANGE_ID")->ui.buy));
    auto dialog = modal<ui::enter_name_view>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->default_name, velmora2::Player_GetInstance()->getNickname());
    // The dialog takes the new name from the device's text prompt, so the tap that opens the
    // prompt has to come before the answer, and the answer before the confirmation.
    ASSERT_TRUE(tap(*dialog->ui.new_button));
    engine::text_prompt().answer("Kingpin");
    ASSERT_TRUE(tap(*dialog->ui.confirm));
    EXPECT_EQ(ui::event_view::count(), 2u) << "the routine's and the request's";
    run_network();
    settle();
    EXPECT_EQ(ui::event_view::count(), 0u);
    EXPECT_EQ(velmora2::Player_GetInstance()->getNickname(), "Kingpin");
    EXPECT_EQ(dialog->current_state(), ui::enter_name_view::state::updated) << "it stays open, updated";
    // The nickname costs 50 gold: 100 - 50 = 50. The cancelled attempt below must leave it there.
    EXPECT_EQ(gold(), 50);
    dialog->back();
    EXPECT_TRUE(nothing_busy());

    // Cancelled: nothing is sent.
    ASSERT_TRUE(tap(*premium_row(*s, "CHANGE_ID")->ui.buy));
    modal<ui::enter_name_view>()->back();
    settle();
    EXPECT_EQ(gold(), 50);
    EXPECT_TRUE(nothing_busy());
}

TEST_F(store_view_test, a_new_avatar_buys_the_uploaded_avatar_s_id_and_says_it_was_updated) {
    velmora_test::temp_dir gallery;
    // The picker reads from a folder made for this test, and the temporary stream is closed at the
    // end of the statement, so the picture is fully written before it is chosen.
    std::ofstream(gallery.path() / "a.png", std::ios::binary) << velmora_test::tiny_png(300, 400);
    engine::image_picker().set_folder(gallery.path());
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    ASSERT_TRUE(tap(*premium_row(*s, "CHANGE_AVATAR")->ui.buy));
    auto explainer = modal<ui::choose_avatar>();
    ASSERT_TRUE(explainer);
    // The choice is set before the button is tapped, so the crop view can be expected right after
    // the tap.
    ASSERT_TRUE(engine::image_picker().choose("a.png"));
    ASSERT_TRUE(tap(*explainer->ui.choose));
    auto crop = modal<ui::image_customization_view>();
    ASSERT_TRUE(crop);
    ASSERT_TRUE(tap(*crop->ui.done));
    // The upload runs here. The confirmation opens after it, carrying the id that the purchase
    // will use.
    run_network();
    auto confirmation = modal<ui::confirm_avatar>();
    ASSERT_TRUE(confirmation);
    ASSERT_TRUE(confirmation->generated_id);
    // Copied before Yes is tapped, because the address check at the end needs the id after the
    // confirmation has done its work.
    const std::string id = *confirmation->generated_id;
    ASSERT_TRUE(tap(*confirmation->ui.yes));
    EXPECT_EQ(ui::event_view::count(), 2u);
    run_network();
    settle();
    EXPECT_EQ(ui::event_view::count(), 0u);
    ASSERT_TRUE(modal<ui::avatar_updated>());
    EXPECT_EQ(velmora2::Player_GetInstance()->getAvatarUrl(), velmora2::native::avatar_address(id));
    EXPECT_EQ(gold(), 50);
}

// A purchase the server refuses closes every overlay it opened and leaves the error to the
// core's general handling.
TEST_F(store_view_test, a_premium_purchase_the_server_refuses_closes_its_overlays_and_the_core_reports_it) {
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    network_swap();
    // The boost is sent as soon as it is tapped, while the nickname goes through its dialog first,
    // so the two cover one overlay and two overlays being closed after a refusal.
    for (const char* id : {"CASH_BOOST", "CHANGE_ID"}) {
        SCOPED_TRACE(id);
        // Without this, the error recorded for the boost would satisfy the check made for the
        // nickname.
        callbacks->calls.clear();
        server->error(std::string(proto::buy_premium_item_path), proto::error_not_enough_gold, "not enough gold");
        ASSERT_TRUE(tap(*premium_row(*s, id)->ui.buy));
        if (auto dialog = modal<ui::enter_name_view>()) {
            ASSERT_TRUE(tap(*dialog->ui.new_button));
            engine::text_prompt().answer("Kingpin");
            ASSERT_TRUE(tap(*dialog->ui.confirm));
            EXPECT_EQ(ui::event_view::count(), 2u);
        }
        run_network();
        EXPECT_EQ(ui::event_view::count(), 0u);
        EXPECT_TRUE(critical_error_called()) << "not handled by the store";
        // The refused nickname leaves its dialog open but not in the updated state, so the test
        // has to close it itself.
        if (auto dialog = modal<ui::enter_name_view>()) {
            EXPECT_NE(dialog->current_state(), ui::enter_name_view::state::updated);
            dialog->back();
        }
    }
}

TEST_F(store_view_test, a_gift_certificate_pays_without_gold_and_goes_with_the_feature_s_price) {
    network_swap();
    auto state = velmora2::Player_GetInstance()->state();
    // With no gold at all the feature could not be paid for at 25, so a request that goes out
    // shows that the certificate stood in for the gold.
    state.gold = 0;
    state.certificates = {{"gift-7", "CASH_BOOST", "A present"}};
    set_player(state);
    auto s = open();
    ASSERT_TRUE(tap(*s->ui.btn_premium));
    auto row = premium_row(*s, "CASH_BOOST");
    ASSERT_EQ(row->certificate_id, "gift-7");
    auto reply = player_node("p1", "Rook", 5, 0, 500, 0);
    server->reply(std::string(proto::buy_premium_item_path), {reply});
    // A row with a certificate is bought through its free button and not through the buy button.
    ASSERT_TRUE(tap(*row->ui.free));
    run_network();
    ASSERT_EQ(requests_to(proto::buy_premium_item_path), 1u);
    std::string body;
    for (const auto& r : server->requests())
        if (r.wire.path == proto::buy_premium_item_path) body = velmora_test::body_line(r.body);
    // The price is sent even though no gold is taken, and the certificate's id travels beside it.
    EXPECT_EQ(body, "request(id=CASH_BOOST,price=25,activateGift=gift-7)");
    EXPECT_FALSE(row->certificate_id) << "the certificates were read again: the reply has none";
    EXPECT_TRUE(nothing_busy());
}

TEST_F(store_view_test, the_restore_callback_runs_once_when_the_window_is_popped) {
    int restored = 0;
    // The returned pointer may be dropped, because the window stack keeps the store alive until it
    // is popped.
    open([&] { ++restored; });
    velmora2::window_frame().stack->pop_window();
    EXPECT_EQ(restored, 1);
    open();
    velmora2::window_frame().stack->pop_window();
    EXPECT_EQ(restored, 1) << "a store without a callback restores nothing";
    // The status panel's gold, tapped while a store is on top, opens no second one.
    auto s = open();
    // Depth and top window are both compared: an equal depth alone would not show a store that had
    // been replaced by another.
    const auto depth = velmora2::window_frame().stack->size();
    ASSERT_TRUE(tap(*panel->ui.gold_more));
    EXPECT_EQ(velmora2::window_frame().stack->size(), depth);
    EXPECT_EQ(top_store(), s);
}

}  // namespace
