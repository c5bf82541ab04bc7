// The store's rows built from their records: gold packs around the end of a sale (the sale
// pane, its countdown and the free-gold label), the price and ribbon rules; offers by kind; and
// premium features around the level lock (its shake frame by frame), their ribbons and the gift
// certificates that make them free.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/lib/math.hpp"
#include "game/scripts/ui/store_gold_item_controller.hpp"
#include "game/scripts/ui/store_offer_item_controller.hpp"
#include "game/scripts/ui/store_premium_item_controller.hpp"
#include "native/core/server_time.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace item = ui::widgets::store_inapp_item;
using ui::store_gold_item_controller;
using ui::store_offer_item_controller;
using ui::store_premium_item_controller;

// Builds the store's three kinds of row straight from records and checks what they show and which
// handler calls their buttons make. Gold packs and offers are plain records, while premium
// features are shared objects weighed against the logged-in player's level. Time enters in two
// ways: a sale's countdown reads the server clock, which the tests set before each update, whereas
// the padlock's shake advances by the frame time passed to the update. Taps are made by clicking
// widgets, and the handler given at creation records what arrives.
constexpr double frame = 1.0 / 64;

class store_rows_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // The widget kinds are registered and the resource root is set before a row loads its layout.
    // Setting the root for each test also undoes the change made by the test that points it at an
    // empty directory. The player logs in at level 3, the level the lock cases count from. The
    // sound record is cleared last, so a test hears just its own sounds.
    void SetUp() override {
        dialog_fixture::SetUp();
        velmora2::native::register_widget_kinds();
        engine::widget_toolkit().set_resource_root(velmora_test::game_dir.string());
        start_session();
        log_in(login_reply("p1", "Rook", /*level=*/3));
        engine::sounds().clear_record();
    }
    // Sale ends are absolute server times, so the tests build them from this clock, the same one
    // they later move.
    static double now() { return velmora2::server_time(); }
    // A paid pack with no price text, tags, label, free gold or sale. Each case takes a fresh one
    // and sets the fields it is about.
    static item::gold_pack_record pack() {
        item::gold_pack_record r;
        r.store_id = "com.example.gold_1";
        r.icon_uri = "ui/store/ico_gold";
        r.description = "A bag of gold";
        r.value = 500;
        return r;
    }
    // The defaults give no ribbon. The splash is a bare picture name; the row puts the premium
    // icon folder in front of it. The record is moved into a shared constant object, so a row
    // cannot change the feature it was built from.
    static velmora2::PremiumFeaturePtr feature(std::string id, int required_level, std::string tag = "DEFAULT") {
        velmora2::premium_feature_record r;
        r.id = std::move(id);
        r.class_name = std::string(velmora2::premium::cash_boost_class);
        r.title = "x2 Cash";
        r.description = "Twice the cash";
        r.splash = "ico_premium_cash";
        r.price = 25;
        r.tag = std::move(tag);
        r.required_level = required_level;
        return velmora2::PremiumFeaturePtr(std::make_shared<const velmora2::PremiumFeature>(std::move(r)));
    }
    // The ids in the order played, repeats included, so a test can count sounds as well as name
    // them.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& s : engine::sounds().played()) out.push_back(s.id);
        return out;
    }
};

// --- gold packs ------------------------------------------------------------------------------

TEST_F(store_rows_test, a_gold_pack_shows_its_figures_and_the_gratis_label_or_the_sale_pane_by_its_lifetime) {
    struct row {
        const char* name;
        std::int64_t gratis;
        double lifetime_from_now;  // none: 0
        // A separate flag is needed because an offset of 0 already has a meaning, a sale that ends
        // at this moment; "no sale" is a stored lifetime of 0.
        bool no_lifetime;
        bool sale;
        const char* gratis_text;     // the plain label when shown
        const char* limited_gratis;  // the sale pane's label when on sale
    };
    // A pack is on sale while its end lies strictly after the present, so a sale that ends now
    // counts as over. The free gold then shows on the plain label, and during a sale on the sale
    // pane instead. With no free gold the pane's label is a single space, not an empty text.
    const row rows[] = {
        {"no sale, free gold", 100, 0, true, false, "+100 Free!", nullptr},
        {"no sale, none", 0, 0, true, false, nullptr, nullptr},
        {"sale passed", 20, -1, false, false, "+20 Free!", nullptr},
        {"sale ends now", 20, 0, false, false, "+20 Free!", nullptr},
        {"on sale with free gold", 50, 90, false, true, nullptr, "+50 Free!"},
        {"on sale without", 0, 90, false, true, nullptr, " "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto p = pack();
        p.gratis = r.gratis;
        p.lifetime = r.no_lifetime ? 0 : now() + r.lifetime_from_now;
        auto c = store_gold_item_controller::create(p, {});
        EXPECT_EQ(c->root()->id(), "root");
        EXPECT_EQ(c->ui.amount->text(), "500");
        EXPECT_EQ(c->ui.title->text(), "A bag of gold");
        EXPECT_EQ(c->ui.product_icon->texture(), "ui/store/ico_gold:filtered");
        EXPECT_EQ(c->ui.frame->margins(), (engine::edges{0, 0, 0, 0}));
        EXPECT_EQ(c->ui.limited->hidden(), !r.sale);
        EXPECT_EQ(c->counting_down(), r.sale);
        EXPECT_EQ(c->ui.gratis->hidden(), r.gratis_text == nullptr);
        if (r.gratis_text) {
            EXPECT_EQ(c->ui.gratis->text(), r.gratis_text);
        }
        // The sale cases end 90 s from now, which the timer reads as 1 minute 30.
        if (r.limited_gratis) {
            EXPECT_EQ(c->ui.limited_gratis->text(), r.limited_gratis);
            EXPECT_EQ(c->ui.limited_timer->text(), engine::messages().lookup("KEY_DURATION_MINUTES", 1, 30));
        }
    }
}

TEST_F(store_rows_test, a_sale_counts_down_each_frame_and_its_pane_goes_for_good_at_0) {
    auto p = pack();
    p.gratis = 40;
    p.lifetime = now() + 90;
    auto c = store_gold_item_controller::create(p, {});
    const double start = now();
    // 89 s are left, shown as 1 minute 29.
    velmora2::native::clock().set(start + 1);
    c->update(frame);
    EXPECT_EQ(c->ui.limited_timer->text(), engine::messages().lookup("KEY_DURATION_MINUTES", 1, 29));
    // Half a second is left. This countdown rounds down, so it already reads 0 seconds, but the
    // pane stays because the sale is not over: the text reaching 0 does not end it, the clock
    // does.
    velmora2::native::clock().set(start + 89.5);
    c->update(frame);
    EXPECT_EQ(c->ui.limited_timer->text(), engine::messages().lookup("KEY_DURATION_SECONDS", 0));
    EXPECT_FALSE(c->ui.limited->hidden());
    // Exactly 0 s are left, which ends the sale in this update: the pane hides and the countdown
    // stops.
    velmora2::native::clock().set(start + 90);
    c->update(frame);
    EXPECT_TRUE(c->ui.limited->hidden());
    EXPECT_FALSE(c->counting_down());
    EXPECT_TRUE(c->ui.gratis->hidden()) << "the free gold does not come back after a sale";
    // Stopped for good, whatever the clock does.
    velmora2::native::clock().set(start);
    // The clock is back where 90 s were left. The pane would return if the row compared the times
    // again, so its staying hidden shows that the stop is kept in the row.
    c->update(frame);
    EXPECT_TRUE(c->ui.limited->hidden());
}

TEST_F(store_rows_test, the_price_amount_and_ribbon_rules_of_a_gold_pack) {
    struct price_row {
        std::optional<std::string> price;
        std::string shown;
    };
    // A missing price and an empty one both fall back to "Buy"; any other text is shown as given,
    // currency sign included.
    for (const auto& r : {price_row{std::nullopt, "Buy"}, price_row{"", "Buy"}, price_row{"1,99 €", "1,99 €"}}) {
        auto p = pack();
        p.price_string = r.price;
        EXPECT_EQ(store_gold_item_controller::create(p, {})->ui.buy->text(), r.shown);
    }
    auto free = pack();
    // A pack without a value reads "Free!" where the amount would stand.
    free.value.reset();
    EXPECT_EQ(store_gold_item_controller::create(free, {})->ui.amount->text(), "Free!");

    struct ribbon_row {
        const char* name;
        std::vector<int> tags;
        std::optional<std::string> label;
        bool shown;
        std::string texture, text;
    };
    const std::string purple = "ui/bank/ribbon_bank_purple:filtered", red = "ui/bank/ribbon_bank_red:filtered";
    // The tag picks the picture and the words, and a label replaces just the words: a limited pack
    // labelled "Hot deal" stays red. Without tags the ribbon hides. A default or unknown tag still
    // shows it, in the layout's own purple and with no text.
    const ribbon_row ribbons[] = {
        {"none", {}, std::nullopt, false, purple, ""},
        {"limited first", {item::PRODUCT_TAG_LIMITED, item::PRODUCT_TAG_POPULAR}, std::nullopt, true, red, "Sale!"},
        {"popular", {item::PRODUCT_TAG_POPULAR}, std::nullopt, true, purple, "Popular!"},
        {"label keeps the colour", {item::PRODUCT_TAG_LIMITED}, "Hot deal", true, red, "Hot deal"},
        {"default without label", {item::PRODUCT_TAG_DEFAULT}, std::nullopt, true, purple, ""},
        {"unknown tag keeps the file's picture", {7}, std::nullopt, true, purple, ""},
    };
    for (const auto& r : ribbons) {
        SCOPED_TRACE(r.name);
        auto p = pack();
        p.tags = r.tags;
        p.label = r.label;
        auto c = store_gold_item_controller::create(p, {});
        EXPECT_EQ(c->ui.ribbon->hidden(), !r.shown);
        EXPECT_EQ(c->ui.ribbon->texture(), r.texture);
        EXPECT_EQ(c->ui.tag->text(), r.text);
    }
}

TEST_F(store_rows_test, a_tap_on_buy_hands_the_record_to_the_store_s_handler) {
    std::vector<std::string> bought;
    auto c = store_gold_item_controller::create(pack(), [&](const item::gold_pack_record& r) { bought.push_back(r.store_id); });
    c->ui.buy->click();
    EXPECT_EQ(bought, std::vector<std::string>{"com.example.gold_1"});
    // The controller repeats the category constant, so the two must stay equal; the next line
    // checks that a record nobody set a category on counts as paid.
    EXPECT_EQ(store_gold_item_controller::PRODUCT_CATEGORY_PAID, item::PRODUCT_CATEGORY_PAID);
    EXPECT_EQ(pack().category, item::PRODUCT_CATEGORY_PAID);
    // The three layout files hold every part the rows use.
    store_offer_item_controller::create({}, {});
    // An offer and a premium row are built merely to load their layouts, so that a part missing
    // from any of the three files turns up in the error log read below.
    store_premium_item_controller::create(feature("A", 1), {});
    // The message takes the first logged error. It is evaluated when the check fails, and then the
    // list has at least one entry.
    EXPECT_TRUE(log_texts(engine::log_level::error).empty()) << log_texts(engine::log_level::error).front();
}

// --- offers ----------------------------------------------------------------------------------

TEST_F(store_rows_test, an_offer_reads_free_and_its_button_and_film_strip_follow_its_kind) {
    struct row {
        int type;
        std::string button;
        bool film;
    };
    // The type chooses the button's words, and the film strip goes with the video type alone of
    // these four. The amount reads "Free!" for each of them.
    const row rows[] = {{store_offer_item_controller::PRODUCT_TYPE_DEFAULT, "Get Free Gold", false},
                        {store_offer_item_controller::PRODUCT_TYPE_VIDEO, "Watch", true},
                        {store_offer_item_controller::PRODUCT_TYPE_SPECIAL, "Complete Offer", false},
                        {store_offer_item_controller::PRODUCT_TYPE_INVITE, "Invite", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        item::offer_record o;
        o.icon_uri = "ui/bank/ill_inapp_free_1";
        o.description = "Watch a video!";
        o.type = r.type;
        int taps = 0;
        // The handler receives the record, so the store can tell from its type which kind of offer
        // was tapped.
        auto c = store_offer_item_controller::create(o, [&](const item::offer_record& got) {
            EXPECT_EQ(got.type, r.type);
            ++taps;
        });
        EXPECT_EQ(c->ui.amount->text(), "Free!");
        EXPECT_EQ(c->ui.description->text(), "Watch a video!");
        EXPECT_EQ(c->ui.product_icon->texture(), "ui/bank/ill_inapp_free_1:filtered");
        EXPECT_EQ(c->ui.complete->text(), r.button);
        EXPECT_EQ(c->ui.film->hidden(), !r.film);
        EXPECT_EQ(o.category, item::PRODUCT_CATEGORY_OFFER);
        c->ui.complete->click();
        // An offer has no countdown or animation; the update is called to show that it changes
        // nothing and raises no second tap.
        c->update(frame);  // nothing to do
        EXPECT_EQ(taps, 1);
    }
}

// --- premium features ------------------------------------------------------------------------

TEST_F(store_rows_test, a_premium_row_is_locked_only_below_its_required_level) {
    struct row {
        int required;
        bool locked;
    };
    // The levels 2, 3 and 4 lie around the player's 3: a feature that requires exactly the
    // player's level is open, and 4 is the first that locks.
    for (const auto& r : {row{2, false}, row{3, false}, row{4, true}}) {  // the player is at level 3
        SCOPED_TRACE(r.required);
        int handled = 0;
        auto c = store_premium_item_controller::create(feature("CASH_BOOST", r.required, "POPULAR"),
                                                       [&](const auto&, std::optional<std::string>) { ++handled; });
        EXPECT_EQ(c->id, "CASH_BOOST");
        EXPECT_EQ(c->locked, r.locked);
        EXPECT_EQ(c->ui.title->text(), "x2 Cash");
        EXPECT_EQ(c->ui.description->text(), "Twice the cash");
        EXPECT_EQ(c->ui.product_icon->texture(), "ui/icons/premium_items/ico_premium_cash:filtered");
        EXPECT_EQ(c->ui.buy->price(), "25");
        EXPECT_EQ(c->ui.buy->hidden(), r.locked);
        EXPECT_TRUE(c->ui.free->hidden());
        EXPECT_EQ(c->ui.buy_locked->hidden(), !r.locked);
        EXPECT_EQ(c->ui.lock->hidden(), !r.locked);
        EXPECT_EQ(c->ui.level_required->text(), r.locked ? "LVL 4" : "");
        // A locked row greys out its picture and rays by a named effect; an open row has an empty
        // effect name.
        EXPECT_EQ(c->ui.product_icon->effect(), r.locked ? "grayscale" : "");
        EXPECT_EQ(c->ui.rays->effect(), r.locked ? "grayscale" : "");
        // The click is sent even when the button is hidden behind the lock, and a locked row must
        // still not reach the handler.
        c->ui.buy->click();
        EXPECT_EQ(handled, r.locked ? 0 : 1);
        // Decided once: a level-up later keeps the row as it was built.
        auto s = velmora2::Player_GetInstance()->state();
        // Level 9 would open each of these features, yet the built row keeps its lock. To show the
        // new level the store has to build the row again.
        s.level = 9;
        velmora2::native::receive_player_state(s);
        EXPECT_EQ(c->locked, r.locked);
        // The rows of the loop share one player, so the level goes back to 3; left at 9, the case
        // that requires 4 would be built open.
        s.level = 3;
        velmora2::native::receive_player_state(s);
    }
}

TEST_F(store_rows_test, a_premium_row_s_ribbon_follows_its_tag) {
    struct row {
        std::string tag;
        bool shown;
        std::string texture, text;
    };
    // Unlike a gold pack, a premium row hides its ribbon for the default tag and for one it does
    // not know. The empty texture and text of those cases are placeholders and are not compared.
    for (const auto& r : {row{"POPULAR", true, "ui/bank/ribbon_bank_purple:filtered", "Popular!"},
                          row{"LIMITED", true, "ui/bank/ribbon_bank_red:filtered", "Sale!"},
                          row{"DEFAULT", false, "", ""}, row{"SEASONAL", false, "", ""}}) {
        SCOPED_TRACE(r.tag);
        auto c = store_premium_item_controller::create(feature("X", 1, r.tag), {});
        EXPECT_EQ(c->ui.ribbon->hidden(), !r.shown);
        if (r.shown) {
            EXPECT_EQ(c->ui.ribbon->texture(), r.texture);
            EXPECT_EQ(c->ui.tag->text(), r.text);
        }
    }
}

TEST_F(store_rows_test, gift_certificates_make_their_own_features_free_in_list_order) {
    using taps = std::vector<std::pair<std::string, std::optional<std::string>>>;
    taps seen;
    // Records the feature's id with the certificate's id; no certificate means that the feature is
    // to be paid for in gold.
    auto handler = [&](const velmora2::PremiumFeaturePtr& f, std::optional<std::string> id) { seen.emplace_back(f->getId(), id); };
    auto a = store_premium_item_controller::create(feature("A", 1), handler);
    auto b = store_premium_item_controller::create(feature("B", 1), handler);
    // The same feature "A" at level 9, out of reach for a level 3 player. It matches two
    // certificates in the list, so its lock is what keeps it from taking one.
    auto locked = store_premium_item_controller::create(feature("A", 9), handler);
    // Each entry holds the certificate's id, the feature it is for and a text. Of the two for "A"
    // the earlier one, g-1, wins, although g-3 has a text and g-1 has none. The one for "Z"
    // matches no row and is passed over.
    const std::vector<velmora2::store_certificate> list = {
        {"g-2", "B", "A present"}, {"g-1", "A", ""}, {"g-3", "A", "Later one"}, {"g-4", "Z", "Nobody's"}};
    // Each row gets the whole list and picks out its own entry, so the caller need not sort
    // certificates by feature.
    for (const auto& row : {a, b, locked}) row->on_certificates_updated(list);
    EXPECT_EQ(a->certificate_id, "g-1");
    // The certificate's text is shown as it is; an empty one leaves the free button without words,
    // but the button still replaces Buy.
    EXPECT_EQ(a->ui.free->text(), "");
    EXPECT_FALSE(a->ui.free->hidden());
    EXPECT_TRUE(a->ui.buy->hidden());
    EXPECT_EQ(b->certificate_id, "g-2");
    EXPECT_EQ(b->ui.free->text(), "A present");
    EXPECT_FALSE(locked->certificate_id) << "a locked row takes no certificate";
    EXPECT_TRUE(locked->ui.free->hidden());
    a->ui.free->click();
    b->ui.free->click();
    EXPECT_EQ(seen, (taps{{"A", "g-1"}, {"B", "g-2"}}));

    // Used up: the rows sell for gold again.
    a->on_certificates_updated({});
    // A list without a match undoes what the certificate did: the id is dropped, the free button
    // is cleared and hidden, and Buy returns. The tap below then reports no certificate, so a used
    // one cannot be sent twice.
    EXPECT_FALSE(a->certificate_id);
    EXPECT_TRUE(a->ui.free->hidden());
    EXPECT_EQ(a->ui.free->text(), "");
    EXPECT_FALSE(a->ui.buy->hidden());
    a->ui.buy->click();
    EXPECT_EQ(seen.back(), (std::pair<std::string, std::optional<std::string>>{"A", std::nullopt}));
}

TEST_F(store_rows_test, a_tap_on_a_locked_row_sounds_and_shakes_the_padlock_once_at_a_time) {
    int handled = 0;
    auto c = store_premium_item_controller::create(feature("A", 5), [&](const auto&, auto) { ++handled; });
    // The shake is measured in parts of the padlock's width, so the row is given a size first.
    c->root()->set_size(1, 0.2);
    const double width = c->ui.lock->size().x;
    // With a width of 0 the expected offsets would all be 0 and the checks below would pass
    // without any shake.
    ASSERT_GT(width, 0);
    c->ui.buy_locked->click();
    EXPECT_EQ(sounds(), std::vector<std::string>{"ui/UI_Error.wav"});
    ASSERT_TRUE(c->lock_shake());
    const auto shake = c->lock_shake();
    // The curve of the shake: the time as a fraction of 0.2 s against the swing, which goes right,
    // left, right and back to rest. The swing is scaled by 5 % of the padlock's width, so the
    // first knot, 0.4 at 0.06 s, moves it by 2 % of that width.
    const math::cspline s({0.0, 0.3, 0.6, 0.8, 1.0}, {0.0, 0.4, -0.2, 0.2, 0.0});
    // 0.2 s of 1/64 s updates: 12 steps inside, the 13th ends it at 0.
    for (int k = 1; k <= 12; ++k) {
        // After update k the time is k/64 s; for k = 3 that is 0.046875 s, or 0.234 of the shake.
        // The 12th update stands at 0.1875 s, still inside, and a 13th reaches 0.203 s.
        c->update(frame);
        EXPECT_NEAR(c->ui.lock->offset().x, 0.05 * width * s(k * frame / 0.2), 1e-12) << "update " << k;
        EXPECT_EQ(c->ui.lock->offset().y, 0.0);
        // A tap in the middle of the shake. The same shake must go on, and the offsets checked in
        // the later updates show that it was not started over.
        if (k == 3) {
            c->ui.buy_locked->click();  // while it runs: the sound, not a new shake
            EXPECT_EQ(c->lock_shake(), shake);
        }
    }
    c->update(frame);
    // The offset must be exactly 0, with no tolerance, or the padlock would creep a little with
    // each shake.
    EXPECT_EQ(c->ui.lock->offset(), (engine::vec2{0, 0}));
    EXPECT_FALSE(c->lock_shake()) << "forgotten once it ended";
    // Two taps so far, two sounds: the error sound does not wait for the shake to end.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ui/UI_Error.wav", "ui/UI_Error.wav"}));
    EXPECT_EQ(handled, 0) << "a locked row calls no handler";
    c->ui.buy_locked->click();
    EXPECT_NE(c->lock_shake(), nullptr) << "a new shake once the last one ended";
}

TEST_F(store_rows_test, a_row_without_its_layout_file_still_builds) {
    velmora_test::temp_dir empty;
    // Points the layouts at an empty directory after the usual set-up, so the rows below find no
    // file to load.
    engine::widget_toolkit().set_resource_root(empty.path().string());
    auto gold = store_gold_item_controller::create(pack(), {});
    auto premium = store_premium_item_controller::create(feature("A", 1), {});
    // A premium row also has to bear an empty feature pointer. It has nothing to sell, so its Buy
    // button ends up hidden.
    auto broken = store_premium_item_controller::create(velmora2::PremiumFeaturePtr(), {});
    // The row still has a root and its parts can be written and read, so code that fills in the
    // figures needs no special case for a lost layout.
    ASSERT_TRUE(gold->root());
    EXPECT_EQ(gold->ui.amount->text(), "500");
    // This row was given no handler, so the tap must pass without one being called.
    premium->ui.buy->click();
    // The missing file is reported in the error log, so the fallback does not hide it.
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
    EXPECT_TRUE(broken->ui.buy->hidden());
}

}  // namespace
