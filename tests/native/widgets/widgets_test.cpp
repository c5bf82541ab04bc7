/*
 * Checks the game's own widgets without a screen: kinds made from layout data, the map with its
 * pins and overlay, the pager with its cards and editors, and effects that run on time. The
 * fixture registers the widget kinds and a source of text styles before each test, and the layout
 * tests depend on that. Tests act on widgets by calling their touch, click and select methods, let
 * time pass by ticking frames, then read the outcome from getters, the screen dump or a signal.
 * Signal handlers write to locals by reference, so the scoped connections sit beside those locals.
 */
#include "native/widgets/widgets.hpp"

#include <gtest/gtest.h>

#include "engine/core/service.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/views/view_controller.hpp"
#include "native/core/world.hpp"
#include "tests/support/headless.hpp"

namespace {

namespace native = velmora2::native;

class native_widgets_test : public velmora_test::headless {
protected:
    void SetUp() override {
        velmora_test::headless::SetUp();
        // Resetting the services drops the registered kinds, so this must come after the base
        // set-up and after anything else that resets them.
        native::register_widget_kinds();
        engine::text_styles().set_provider([](std::string_view name) -> engine::text_style_ptr {
            return std::make_shared<engine::text_style>(name == "small" ? 10 : 12, engine::color{}, "Dimbo Regular.ttf");
        });
    }
};

TEST_F(native_widgets_test, registered_kinds_load_from_layout_files_with_their_inherited_properties) {
    native::register_widget_kinds();  // again: nothing changes
    for (const char* kind : {"price_button", "cash_bar", "police_exposure_bar"}) {
        auto w = engine::make_widget(kind);
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_STREQ(w->kind(), kind);
    }
    auto root = engine::load_ui_text(R"({"children": [
      {"kind": "cash_bar", "id": "cash", "texture": "ui/main/bar_topbar_green:filtered", "value": 0.5, "brightness": 2,
       "color": "#FFFFFF80", "text_key": "KEY_CASH"},
      {"kind": "police_exposure_bar", "id": "heat", "heat": 0.25, "text": "Low"},
      {"kind": "price_button", "id": "buy", "currency": "ui/ico_gold_small:filtered", "price": "12", "text": "Boost",
       "tag": 4, "click_sound": "ui/UI_Click.wav"}
    ]})", "bars.ui");
    // The [0] in the message is reached only when the check fails, because gtest does not evaluate
    // what is streamed after a passing check; the list then has at least one entry.
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << log_texts(engine::log_level::error)[0];
    auto cash = engine::part<native::cash_bar>(*root, "cash");
    EXPECT_EQ(cash->value(), 0.5);  // a progress bar's property
    EXPECT_EQ(cash->brightness(), 2);
    EXPECT_EQ(cash->text(), "KEY_CASH");
    EXPECT_EQ(engine::part<native::police_exposure_bar>(*root, "heat")->heat(), 0.25);
    auto buy = engine::part<native::price_button>(*root, "buy");
    EXPECT_EQ(buy->tag(), 4);  // every button's property
    // The whole tree is compared, so a new line or property in the dump breaks this. The root has
    // no line of its own, and colour, tag and click sound are not printed, so the tag needs its
    // own check above.
    EXPECT_EQ(engine::dump_widget_tree(*root),
              "cash_bar #cash \"KEY_CASH\" value 0.5 [ui/main/bar_topbar_green:filtered] brightness 2\n"
              "police_exposure_bar #heat \"Low\" heat 0.25\n"
              "price_button #buy \"Boost\" price \"12\" [ui/ico_gold_small:filtered]\n");
}

TEST_F(native_widgets_test, after_a_platform_reset_they_are_registered_again) {
    engine::reset_services();
    // An unknown kind gives null, and the reset has emptied the registry. Registering must then
    // work a second time: a flag that outlived the reset and skipped the work would fail the last
    // check.
    EXPECT_EQ(engine::make_widget("cash_bar"), nullptr);
    native::register_widget_kinds();
    EXPECT_NE(engine::make_widget("cash_bar"), nullptr);
}

// Every layout file of the game loads cleanly and holds the children its code looks up.
TEST_F(native_widgets_test, the_game_layout_files_load_with_their_named_children) {
    struct row {
        const char* path;
        std::vector<const char*> children;
    };
    const std::vector<const char*> stat_bar = {"hint", "progress", "icon", "text", "more", "more_hint", "ribbon",
                                               "ribbon_offset_bottom", "modifier"};
    const row rows[] = {
        {"ui/rp_bar.ui", stat_bar},
        {"ui/cash_bar.ui", stat_bar},
        {"ui/couriers_bar.ui", {"text", "more"}},
        {"ui/gold_bar.ui", {"bar", "text", "more"}},
        {"ui/change_name.ui",
         {"title", "hint", "text", "error", "new_name_pane", "confirm_name_pane", "separator", "new", "change", "confirm", "cancel"}},
    };
    for (const auto& r : rows) {
        auto root = engine::load_ui(r.path);
        for (const char* name : r.children) EXPECT_NE(root->find_child(name), nullptr) << r.path << " " << name;
        EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << r.path << ": " << log_texts(engine::log_level::error)[0];
    }
    auto bar = engine::load_ui("ui/cash_bar.ui");
    // Finding the names is not enough, the types must fit too. The root is a picture, and the
    // native cash_bar is the child called "progress" inside it, not the root.
    EXPECT_NE(std::dynamic_pointer_cast<engine::picture>(bar), nullptr);
    EXPECT_NE(bar->find<velmora2::native::cash_bar>("progress"), nullptr);
    EXPECT_NE(bar->find<engine::button>("more"), nullptr);
    EXPECT_NE(bar->find_child("progress")->find_child("icon")->find_child("ribbon")->find_child("modifier"), nullptr);
}

}  // namespace

namespace {

TEST_F(native_widgets_test, the_map_places_its_pin_by_its_centre_and_zoom) {
    auto map = std::make_shared<native::map_widget>();
    map->set_size(1, 1);
    map->set_viewport({{0, 0.1}, {1, 0.8}});
    auto pin = std::make_shared<native::user_location_pin>(native::geo_point{51.5, -0.12});
    map->set_pin(pin);
    map->moveTo({51.5, -0.12});
    engine::vec2 c = map->project(pin->location());
    EXPECT_NEAR(c.x, 0.5, 1e-12);
    EXPECT_NEAR(c.y, 0.5, 1e-12);
    // Half the degrees across one zoom step up: a point moves twice as far from the centre.
    native::geo_point east{51.5, -0.12 + 0.001};
    // The first moveTo gave no zoom. Since 16 then doubles the distance, the starting zoom must be
    // 15; another default breaks this check.
    double d15 = map->project(east).x - 0.5;
    map->moveTo({51.5, -0.12}, 16);
    EXPECT_NEAR(map->project(east).x - 0.5, 2 * d15, 1e-12);
    auto back = map->unproject(map->project(east));
    EXPECT_NEAR(back.longitude, east.longitude, 1e-9);
    EXPECT_NEAR(back.latitude, east.latitude, 1e-9);
    // One zoom step halves the degrees shown: 360 / 1024 is 360 halved ten times, so the answer is
    // 10. The latitudes do not differ, and that must not upset the result.
    EXPECT_DOUBLE_EQ(map->adjustZoomForRegion({0, 0}, {0, 360.0 / 1024}), 10);
}

TEST_F(native_widgets_test, dragging_moves_a_free_scrolling_map_unless_locked) {
    struct row {
        bool free_scroll;
        bool locked;
        bool moves;
    };
    // A new map for each row starts at longitude 0, so another longitude means that it moved. The
    // finger goes 0.1 to the left with no step in between: the end of the touch alone must carry
    // the move. The lock wins over free scrolling.
    for (row r : {row{true, false, true}, row{true, true, false}, row{false, false, false}}) {
        auto map = std::make_shared<native::map_widget>();
        map->set_size(1, 1);
        if (r.free_scroll) map->set_behaviour(std::make_shared<native::free_scroll_behaviour>());
        else map->set_behaviour(std::make_shared<native::bind_to_location_behaviour>());
        if (r.locked) map->lock_move();
        map->touch_began({0.5, 0.5});
        map->touch_ended({0.4, 0.5}, true);
        EXPECT_EQ(map->getCenter().longitude != 0, r.moves);
    }
}

// Every pin of the overlay has a child name saying what it stands for, so the console and the
// screen dump can name it: a runner's deal by the runner, a quest by its id, a dealer by the
// nickname the core knows for it (else its profile id), dropped loot by its id.
TEST_F(native_widgets_test, the_overlay_names_each_pin_by_what_it_stands_for) {
    // Only npc-1 is known here, so its pin is named Kat, while npc-2 falls back to its profile id.
    velmora2::ProfileDatabase().add({"npc-1", "Kat", 1, "", false});
    auto map = std::make_shared<native::map_widget>();
    map->set_size(1, 1);
    map->moveTo({52.5, 13.4});
    auto overlay = std::make_shared<native::dealers_overlay>();
    map->add_overlay(overlay);
    overlay->reloadDealersNetwork({{"npc-1", {52.5, 13.4}}, {"npc-2", {52.5, 13.401}}});
    overlay->addCourier(7, {52.5, 13.402});
    overlay->addQuest("street_run-1", {52.5, 13.403});
    overlay->dropLoot({"cash", "", {0.5, 0.5}, 1.0, [] {}, 1, "+5", "Cash", ""});
    // The two drops are named from different fields: the first gives loot:cash, the second
    // loot:+3, from its amount text.
    overlay->dropLoot({"", "", {0.5, 0.5}, 1.0, [] {}, 2, "+3", "Weed", ""});
    for (const char* name : {"pin:Kat", "pin:npc-2", "deal:7", "quest:street_run-1", "loot:cash", "loot:+3"})
        EXPECT_NE(overlay->find_child(name), nullptr) << name;
    const std::string dump = engine::dump_widget_tree(*map);
    EXPECT_NE(dump.find("overlay_marker #deal:7 deal \"7\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("overlay_marker #pin:Kat dealer \"npc-1\""), std::string::npos) << dump;

    int selected = 0;
    auto connection = overlay->DealSelected.connect_scoped([&](int id) { selected = id; });
    auto pin = overlay->find_child("deal:7");
    pin->touch_ended(pin->screen_rect().center(), true);
    EXPECT_EQ(selected, 7);
    overlay->removeCourier(7);
    EXPECT_EQ(overlay->find_child("deal:7"), nullptr);
}

// A deal made on the client stands at its dealer's place, shown as buying or selling; its path
// is drawn with the map showing both ends; a deals input filter lets only its deals answer.
TEST_F(native_widgets_test, a_deal_made_on_the_client_and_the_deals_input_filter) {
    velmora2::profile_record dealer{"-1", "Producer", 1, "", false, velmora2::geo_point{52.53, 13.42}};
    // The courier below gets no place of its own, just this dealer's id; the overlay finds the
    // place through the profile, so the record has to be in the database before the deal is added.
    velmora2::ProfileDatabase().add(dealer);
    auto map = std::make_shared<native::map_widget>();
    map->set_size(1, 1);
    map->moveTo({52.5, 13.4});
    map->set_pin(std::make_shared<native::user_location_pin>(velmora2::geo_point{52.5, 13.4}));
    auto overlay = std::make_shared<native::dealers_overlay>();
    map->add_overlay(overlay);
    velmora2::courier_record r;
    r.id = 3;
    r.state = velmora2::CourierStateSelling;
    velmora2::Courier courier(r);
    courier.setDealerId("-1");
    overlay->addTutorialCourier(courier, false);
    overlay->addQuest("q", {52.5, 13.401});
    auto pin = overlay->marker_of_courier(3);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->where(), *dealer.location);
    // Compared as an optional, so that false, a selling deal, is told apart from no value at all.
    EXPECT_EQ(pin->tutorial_deal(), std::optional<bool>(false));
    const double zoom = map->getZoom();
    overlay->animatePathToDeal(3);
    overlay->animatePathToDeal(99);  // no such deal: nothing
    EXPECT_EQ(overlay->animated_paths(), std::vector<int>{3});
    // Showing both ends may zoom the map out but never in; the loop then checks that the user's
    // pin and the dealer lie inside the viewport.
    EXPECT_LE(map->getZoom(), zoom);
    for (auto p : {map->pin()->location(), *dealer.location}) {
        const auto at = map->project(p);
        EXPECT_TRUE(map->viewport().contains(at)) << at.x << "," << at.y;
    }
    EXPECT_NE(engine::dump_widget_tree(*map).find("tutorial selling path shown"), std::string::npos);
    // 100 frames of 1/60 s are about 1.67 s, past the 1.5 s; the time left must stop at 0 and not
    // go below.
    for (int i = 0; i < 100; ++i) engine::frames().tick(1.0 / 60);
    EXPECT_EQ(pin->path_left(), 0) << "the path is drawn for 1.5 s";

    std::vector<std::string> taps;
    auto deals = overlay->DealSelected.connect_scoped([&](int id) { taps.push_back("deal " + std::to_string(id)); });
    auto quests = overlay->QuestSelected.connect_scoped([&](const std::string& id) { taps.push_back("quest " + id); });
    overlay->addCourier(4, {52.5, 13.41});
    auto filter = std::make_shared<native::dealers_overlay_deals_input_filter>();
    // The filter lets through what is added to it: deal 3 answers, deal 4 and the quest do not,
    // though both signals stay connected the whole time.
    filter->add(*overlay, 3);
    overlay->setInputFilter(filter);
    for (const char* name : {"deal:3", "deal:4", "quest:q"}) {
        auto m = overlay->find_child(name);
        m->touch_ended(m->screen_rect().center(), true);
    }
    EXPECT_EQ(taps, std::vector<std::string>{"deal 3"});
    overlay->setInputFilter(nullptr);
    overlay->find_child("deal:4")->touch_ended({}, true);
    EXPECT_EQ(taps.back(), "deal 4");
}

TEST_F(native_widgets_test, the_pager_selects_pages_by_code_and_swipe) {
    auto pager = std::make_shared<native::commodities_widget>();
    pager->set_size(1, 1);
    std::vector<int> seen;
    auto conn = pager->TabChanged.connect_scoped([&](int i) { seen.push_back(i); });
    // Adding pages sends no TabChanged, the first one included: the expected list holds only 1
    // from the swipe and 2 from the call.
    for (int i = 0; i < 3; ++i) pager->addCommodityTab(std::make_shared<native::commodities_card>());
    pager->selectTabAt(0);  // the page on screen: nothing
    pager->touch_began({0.8, 0.7});
    pager->touch_ended({0.3, 0.7}, true);
    pager->lockPageMove();
    pager->touch_began({0.8, 0.7});
    pager->touch_ended({0.3, 0.7}, true);
    pager->unlockPageMove();
    pager->selectTabAt(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_NEAR(pager->getTabAt(2)->geometry().bottom(), 1 - native::commodities_widget::strip_height, 1e-12);
}

TEST_F(native_widgets_test, a_card_answers_back_while_an_editor_is_open) {
    auto card = std::make_shared<native::commodities_card>();
    auto model = std::make_shared<velmora2::ShopModel>(1);
    card->setModel(model);
    velmora2::shop_row vic;
    vic.commodity_id = 1;
    vic.owner_id = "Vic";
    vic.selling_amount = 5;
    vic.selling_price = 12;
    // The rows arrive after setModel, so the card must follow the model's changes to have a row 0
    // to click.
    model->replace({vic});
    int selected = -1;
    velmora2::ShopIndex index;
    auto c = card->OfferSelected.connect_scoped([&](native::commodities_card&, velmora2::ShopIndex i) {
        selected = i.row();
        index = i;
    });
    card->offer_row(0)->click();
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(index.modelData(), vic);
    // False tells the caller that the card had nothing to close, so the back press is still to be
    // handled; with an editor open the card takes the press, ends the editor as cancelled and
    // returns true.
    EXPECT_FALSE(card->processBackButton());
    auto editor = card->createDealEditor(index, card->mode());
    int result = -1;
    auto f = editor->Finished.connect_scoped([&](native::deal_editor&, int r, std::int64_t) { result = r; });
    card->setDealEditor(editor);
    EXPECT_TRUE(card->processBackButton());
    EXPECT_EQ(result, native::deal_editor::RESULT_CANCEL);
    EXPECT_FALSE(card->deal_editor_shown());
}

TEST_F(native_widgets_test, the_deal_and_price_editors_step_within_their_limits_and_end_with_ok_or_cancel) {
    auto model = std::make_shared<velmora2::ShopModel>(1);
    // The model has no rows, so this index points at no offer; the editor must still work, with
    // the amount starting at 1.
    auto deal = std::make_shared<native::deal_editor>(model->index(velmora2::shop_side::offer, 0), native::commodities_card_mode::CommoditiesCardMode_Buying);
    deal->setAmountLimit(3);
    std::vector<std::int64_t> amounts;
    std::vector<int> results;
    auto a = deal->AmountChanged.connect_scoped([&](native::deal_editor&, std::int64_t n) { amounts.push_back(n); });
    // Packs the result and the amount in one number, result * 100 + amount, which is clear as long
    // as amounts stay below 100.
    auto f = deal->Finished.connect_scoped([&](native::deal_editor&, int r, std::int64_t n) { results.push_back(r * 100 + static_cast<int>(n)); });
    const auto& dc = deal->controls();
    ASSERT_TRUE(dc.less && dc.more && dc.ok && dc.cancel);
    EXPECT_EQ(dc.less->id(), "amount_less");
    dc.less->click();  // already at 1
    // Four clicks from 1 give 2 and 3, then two that change nothing. AmountChanged is sent just
    // for real changes, so the list is 2, 3 and, after one step back, 2.
    for (int i = 0; i < 4; ++i) dc.more->click();  // up to the limit of 3
    dc.less->click();
    EXPECT_EQ(amounts, (std::vector<std::int64_t>{2, 3, 2}));
    dc.ok->click();
    // Finishing does not switch the editor off: ok and cancel each send Finished with the amount
    // of the moment, so a second click reports again.
    dc.cancel->click();
    EXPECT_EQ(results, (std::vector<int>{native::deal_editor::RESULT_OK * 100 + 2, native::deal_editor::RESULT_CANCEL * 100 + 2}));

    auto price = std::make_shared<native::price_editor>(1, true);
    std::vector<int> ends;
    auto g = price->Finished.connect_scoped([&](native::price_editor& e, int r) { ends.push_back(r * 100 + static_cast<int>(e.getPrice())); });
    const auto& pc = price->controls();
    ASSERT_TRUE(pc.less && pc.more && pc.ok && pc.cancel);
    EXPECT_EQ(pc.more->id(), "price_more");
    pc.less->click();
    pc.less->click();  // never below 0
    EXPECT_EQ(price->getPrice(), 0);
    pc.more->click();
    pc.more->click();
    pc.ok->click();
    pc.cancel->click();
    EXPECT_EQ(ends, (std::vector<int>{native::price_editor::RESULT_OK * 100 + 2, native::price_editor::RESULT_CANCEL * 100 + 2}));
}

TEST_F(native_widgets_test, the_pager_takes_touches_only_on_its_page_and_strip) {
    auto root = std::make_shared<engine::widget>();
    root->set_size(1, 1);
    auto below = std::make_shared<engine::button>();
    below->set_origin(0, 0.1);
    below->set_size(1, 0.2);
    root->add_child(below);
    auto pager = std::make_shared<native::commodities_widget>();
    pager->set_size(1, 1);
    // Added after the button, so it lies above it, and its rectangle covers the whole root; that
    // alone must not make it take the touches.
    root->add_child(pager);
    // Without a page only the tab strip at its bottom is the pager's.
    EXPECT_EQ(root->touch_target({0.5, 0.2}), below.get());
    EXPECT_EQ(root->touch_target({0.5, 0.99}), pager.get());
    EXPECT_EQ(root->touch_target({0.5, 0.5}), nullptr);
    // With a page the page's rectangle is too; the room above it still lets touches through.
    auto card = std::make_shared<native::commodities_card>();
    pager->addCommodityTab(card);
    double page_top = card->screen_rect().origin.y;
    // The button ends at 0.3. If the page reached higher, the point at 0.2 might lie on the page,
    // and the check below would mean nothing, so the test stops here.
    ASSERT_GT(page_top, 0.3);
    EXPECT_EQ(root->touch_target({0.5, 0.2}), below.get());
    EXPECT_NE(root->touch_target({0.5, page_top + 0.01}), below.get());
    EXPECT_NE(root->widget_at({0.5, page_top + 0.01}), nullptr);
}

TEST_F(native_widgets_test, dropped_loot_runs_its_routine_once_and_timed_effects_end) {
    auto overlay = std::make_shared<native::dealers_overlay>();
    int collected = 0;
    overlay->dropLoot({"cash", "", {0.5, 0.5}, 1.0, [&] { ++collected; }, 1, "+5", "Cash", "ui/SFX_Get_Money.wav"});
    EXPECT_EQ(engine::sounds().heard(), (std::vector<std::string>{"ui/SFX_Get_Money.wav"})) << "it plays as it drops";
    tick(0.5);
    // Collected by call half a second in; the second that follows gives the loot time to finish.
    // The routine runs once in all, not once more for the call.
    overlay->collectLoot();
    tick(1.0);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(overlay->loot_count(), 0u);

    auto lock = std::make_shared<native::lock_button>();
    lock->startShakeAnimation();
    EXPECT_TRUE(lock->shaking());
    tick(0.6);
    EXPECT_FALSE(lock->shaking());

    native::chase_widget chase("London", 3, 2, 10, true);
    int done = 0;
    auto c = chase.AnimationCompleted.connect_scoped([&](native::chase_widget&) { ++done; });
    tick(1.0, 5);
    // Whether the five seconds have already ended the scene or the skip ends it, the completion is
    // sent just once.
    chase.skip();
    EXPECT_EQ(done, 1);
}

TEST_F(native_widgets_test, a_chase_plays_as_long_as_it_is_told_counting_what_has_played) {
    struct play_case {
        double set_after;  // seconds played before the new length is set
        double length;
        double completes_at;  // seconds from the start; 0: at once when set
    };
    // Time already played counts: set to 6.25 after 1 s, the scene still ends 6.25 s from its
    // start. In the third row 3 s have passed and the new length is 2, so it completes inside
    // set_play_time, with no frame in between.
    const play_case cases[] = {{0, 6.25, 6.25}, {1.0, 6.25, 6.25}, {3.0, 2.0, 0}, {0, 1.0, 1.0}};
    for (const auto& c : cases) {
        native::chase_widget chase("London", 3, 2, 10, false);
        int done = 0;
        double at = -1, now = 0;
        auto conn = chase.AnimationCompleted.connect_scoped([&](native::chase_widget&) {
            ++done;
            at = now;
        });
        const double dt = 1.0 / 64;
        // The half frame keeps the loop from running one frame too many: for 1.0 it ticks exactly
        // 64 times, for 0 not at all.
        for (; now + dt / 2 < c.set_after; now += dt) tick(dt);
        chase.set_play_time(c.length);
        EXPECT_EQ(chase.length(), c.length);
        if (c.completes_at == 0) {
            EXPECT_EQ(done, 1);
            EXPECT_EQ(chase.phase(), 1);
            continue;
        }
        EXPECT_NEAR(chase.phase(), c.set_after / c.length, dt);
        // The 8 s cap ends the loop if the scene never completes. The time is raised before the
        // tick, so the handler, which runs inside the tick, notes the time at the frame's end.
        while (now < 8 && !done) {
            now += dt;
            tick(dt);
        }
        EXPECT_EQ(done, 1) << c.length;
        EXPECT_NEAR(at, c.completes_at, dt) << c.length;
        chase.set_play_time(10);
        EXPECT_EQ(done, 1) << "a completed scene stays completed";
    }
}

}  // namespace

namespace {

// The card's guided amount gesture: a finger on the open editor's "more" control with touches
// limited to it; a tap there is the gesture (done once, the finger gone, touches then limited
// to the editor); an editor closed during the gesture ends it with its limit; without an editor
// nothing is guided and done runs at once.
TEST_F(native_widgets_test, the_cards_guided_amount_gesture) {
    auto card = std::make_shared<native::commodities_card>();
    card->set_size(1, native::commodities_card::card_height);
    // The card is in no view tree and no frame runs, so its layout is asked for by hand; the touch
    // limits checked later are the screen rectangles of its parts.
    card->update_layout();
    int done = 0;
    card->startDealTutorial([&done] { ++done; });
    EXPECT_EQ(done, 1) << "no editor: nothing to guide";
    EXPECT_FALSE(card->deal_tutorial_running());

    card->setDealEditor(card->createDealEditor({}, native::deal_editor::DealEditorWidget_ModeBuy));
    auto editor = card->deal_editor_shown();
    // With a limit of 1 the amount is already at its top, so the guided click changes no amount.
    // The gesture must therefore watch the click and not AmountChanged.
    editor->setAmountLimit(1);
    card->startDealTutorial([&done] {
        ++done;
        // Clears the touch limit from inside the callback. The limit found afterwards is the
        // editor's rectangle, so the card has to set it after done returns; the other way round
        // this call would wipe it.
        engine::views().reset_touch_filter();  // as the tutorial's next stage does
    });
    ASSERT_TRUE(card->deal_tutorial_running());
    EXPECT_TRUE(editor->guided());
    auto finger = card->find_child("finger");
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->parent(), editor->controls().more.get());
    ASSERT_TRUE(engine::views().touch_filter());
    EXPECT_EQ(*engine::views().touch_filter(), editor->controls().more->screen_rect());
    editor->controls().less->click();
    EXPECT_EQ(done, 1) << "only the guided control";
    editor->controls().more->click();  // the amount cannot rise: the gesture all the same
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(card->deal_tutorial_running());
    EXPECT_EQ(card->find_child("finger"), nullptr);
    EXPECT_FALSE(editor->guided());
    ASSERT_TRUE(engine::views().touch_filter());
    EXPECT_EQ(*engine::views().touch_filter(), editor->screen_rect()) << "now only the editor";
    editor->controls().more->click();
    EXPECT_EQ(done, 2) << "once";

    // The editor is still open, so the gesture can start again. Closing the editor ends it without
    // running done, which stays at 2, and lifts the touch limit, which would otherwise keep
    // touches bound to a control that is gone.
    card->startDealTutorial([&done] { ++done; });
    card->closeDealEditor();
    EXPECT_FALSE(card->deal_tutorial_running());
    EXPECT_FALSE(engine::views().touch_filter()) << "the limit goes with the gesture";
    EXPECT_EQ(done, 2);
}

}  // namespace
