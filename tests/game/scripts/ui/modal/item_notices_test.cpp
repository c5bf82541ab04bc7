// The item notices of the equipment shop: the delivered notice and the sell confirmation, what
// each shows, which result each way out leaves, and what a finalize from outside (the full
// reset) leaves out.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/l10n/markup.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal/item_delivery_confirmation.hpp"
#include "game/scripts/ui/modal/item_sell_confirmation.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::item_delivery_confirmation;
using ui::item_sell_confirmation;

// Items of the shipped data: 2 (level 4, sells for 750, stats 1 and 4), 3 (level 2, sells for
// 400, stat 21 at 5 %), 8 (level 7, sells for 2 500, stats 1 and 3).
class item_notices_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // The tables are loaded before any notice is built, since the tests compare styles and texts
    // with them. The login comes last and puts the player at level 4, below the level 7 of item 8.
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        ui::load_config();
        ui::load_text_styles();
        // The hint's inline picture shows only for a texture the manifest knows.
        ASSERT_TRUE(engine::textures().load_manifest(velmora_test::game_dir / "textures" / "manifest.dump"));
        // Routes the markup's question about a texture to the manifest just loaded. The boost
        // hint's three runs depend on it, since its middle run is a picture.
        engine::markup_hooks().texture_known = [](std::string_view id) {
            return engine::textures().resolve(id).has_value();
        };
        log_in(login_reply("p1", "Rook", 4));
    }

    static velmora2::ItemPtr item(int id) { return velmora2::ItemsDatabase().getItem(id); }
    // Expected styles are built from the same table by name, so a test checks which style is used
    // and survives a change to the style's values.
    static engine::text_style style(const char* name) { return *ui::text_styles().get(name).build(); }

    // The shown stats of a notice, in the order they stand in the line.
    static std::vector<std::string> shown_stats(const ui::item_notice_parts& p) {
        std::vector<std::string> out;
        const auto& all = p.stats->widgets.stats;
        auto cells = all.find(p.stats_line.get());
        // A line with no recorded cells yields an empty list, which is what the test of an item
        // without effects relies on.
        if (cells == all.end()) return out;
        // The outer loop walks the layout to get the display order; the inner one finds the stat
        // id whose value widget stands at that place. Hidden cells are skipped, and each hit
        // becomes "id:text", such as "1:" followed by the shown value.
        for (const auto& entry : p.stats_line->layout()->items())
            for (const auto& [id, cell] : cells->second)
                if (cell.value == entry.widget && !cell.value->hidden())
                    out.push_back(std::to_string(id) + ":" + cell.value->text());
        return out;
    }
    // Builds the expected list by letting item_widget_row fill a detached widget. Comparing it
    // with shown_stats checks that the notice shows the item's stats in the same order; it doesn't
    // check the values independently.
    static std::vector<std::string> stats_of(int item_id) {
        std::vector<std::string> out;
        auto probe = std::make_shared<engine::widget>();
        ui::widgets::item_widget_row cells;
        cells.add_item_stats(*probe, item(item_id));
        // The cells are keyed by the widget's address, so probe must live until the loop ends. The
        // lookup with at throws if nothing was recorded for it, so pass only items that have
        // stats.
        for (const auto& [id, cell] : cells.widgets.stats.at(probe.get()))
            out.push_back(std::to_string(id) + ":" + cell.value->text());
        return out;
    }

    // Sets the player's cash boost: (factor, start, end) modifiers; none drops the bonus.
    static void cash_boost(std::vector<velmora2::modifier_record> mods) {
        // Edits a copy of the player's state and sends it back through the receiving function.
        // Existing bonuses are cleared first, so repeated calls replace the boost and never add a
        // second one.
        auto s = velmora2::Player_GetInstance()->state();
        s.bonuses.clear();
        if (!mods.empty()) s.bonuses.push_back({"CashBoostBonus", std::move(mods), 0, 0});
        velmora2::native::receive_player_state(s);
    }

    // The openers as the shop shows them, as dialogs: the notice is closed, then the result is
    // read and only a choice acted on.
    template <class T>
    void open(const std::shared_ptr<T>& v) {
        // The callback writes to the fixture through this, so a dialog must not outlive the test
        // that opened it.
        ui::core::show_dialog(v, [this](std::optional<typename T::result_code> r) {
            ++finished;
            // The two notices have separate result enums. Storing the number lets one field serve
            // both, with nullopt kept for an end without a result.
            outcome = r ? std::optional<int>(static_cast<int>(*r)) : std::nullopt;
            if (r && static_cast<int>(*r) == 0) ++acted;  // GOTO_SHOP / SELL
        });
    }

    // The full reset's way with open modals: dismissed (closed, then finalized).
    static void full_reset_modals() {
        for (auto& v : modal_views()) ui::core::view_controller().dismiss_modal_view(v);
    }

    // Tells a callback that reported no result from one that never ran; outcome alone is empty in
    // both cases.
    int finished = 0;
    int acted = 0;
    std::optional<int> outcome;
};

TEST_F(item_notices_test, the_delivered_notice_shows_the_item_with_its_level_name_picture_and_stats) {
    // Built but not opened: the content can be checked without a dialog, and no result may exist
    // yet at the end.
    auto v = ui::core::view::builder<item_delivery_confirmation>().build(item(8));
    const auto& p = v->ui.parts;
    EXPECT_EQ(v->item, item(8));
    EXPECT_EQ(p.title->text(), "New Item Delivered!");
    EXPECT_EQ(*p.title->text_style(), style("modal_window_title"));
    EXPECT_EQ(p.icon->texture(), "ui/vault/backlight_vault:filtered");
    EXPECT_EQ(ui::widgets::picture_with_backlight::icon(*p.icon)->texture(), "ui/ico_items_modal:filtered");
    EXPECT_EQ(p.close_button->texture(), "ui/btn_close:filtered");
    EXPECT_EQ(v->ui.character->texture(), "ui/characters/ch_advisor_modal:filtered");
    EXPECT_EQ(p.level_badge->texture(), "ui/equipment/frame_item_level:filtered");
    EXPECT_EQ(p.level_badge->count(), 7);
    EXPECT_EQ(*p.level_badge->text_style(), style("badge_gold"));
    EXPECT_EQ(p.name->text(), velmora2::StringsDatabase().get(item(8)->getNameKey()));
    EXPECT_FALSE(p.name->text().empty());
    EXPECT_EQ(*p.name->text_style(), style("normal_hl_green"));
    EXPECT_FALSE(p.name->word_wrap());
    // An item above the player's level (7 against 4) shows unlocked all the same.
    EXPECT_FALSE(p.picture->lock().has_value());
    // Compared as a whole list first. The two lines after it pin the size and the first id, so two
    // empty lists could not pass as equal.
    EXPECT_EQ(shown_stats(p), stats_of(8));
    EXPECT_EQ(shown_stats(p).size(), 2u);
    // The colon belongs to the check: "1:" matches stat 1 but not an id such as 13.
    EXPECT_EQ(shown_stats(p).front().rfind("1:", 0), 0u);
    EXPECT_EQ(v->ui.goto_shop->text(), "Check it Out!");
    EXPECT_EQ(v->ui.goto_shop->texture(), "ui/btn_lower_normal:filtered");
    EXPECT_EQ(*v->ui.goto_shop->text_style(), style("button_regular"));
    // The same number that a tap on this button leaves as its result in the test of the ways out.
    EXPECT_EQ(v->ui.goto_shop->tag(), 0);
    EXPECT_EQ(p.button_separator->texture(), "ui/gold_line_large:filtered");
    EXPECT_FALSE(v->result().has_value());
}

TEST_F(item_notices_test, the_sell_notice_shows_the_item_its_sell_price_and_no_hint_without_a_boost) {
    auto v = item_sell_confirmation::create(item(2));
    const auto& p = v->ui.parts;
    EXPECT_EQ(p.title->text(), "Do you want to sell?");
    EXPECT_EQ(p.icon->texture(), "ui/backlight_busted:filtered");
    EXPECT_EQ(ui::widgets::picture_with_backlight::icon(*p.icon)->texture(), "ui/ico_warning_modal:filtered");
    EXPECT_EQ(p.level_badge->count(), 4);
    EXPECT_EQ(*p.level_badge->text_style(), style("badge"));
    EXPECT_EQ(p.name->text(), velmora2::StringsDatabase().get(item(2)->getNameKey()));
    EXPECT_EQ(*p.name->text_style(), style("normal_hl"));
    EXPECT_FALSE(p.picture->lock().has_value());
    EXPECT_EQ(shown_stats(p), stats_of(2));
    EXPECT_EQ(v->ui.sell.button->find<engine::text_label>("label")->text(), "Sell");
    EXPECT_EQ(v->ui.sell.button->find<engine::picture>("icon")->texture(), "ui/ico_cash_small:filtered");
    EXPECT_EQ(v->ui.sell.price_label->text(), "750");
    // Asserted before the next line dereferences the optional, so a missing width fails the test
    // instead of being undefined behaviour.
    ASSERT_TRUE(v->ui.sell.button->requested_width().has_value());
    EXPECT_GE(*v->ui.sell.button->requested_width(), 0.5);
    EXPECT_EQ(v->ui.boost_hint, nullptr);
    // Besides the null member, the frame itself is searched, since a hint could be laid out
    // without being kept in the member.
    EXPECT_EQ(v->frame->find<engine::rich_text_label>("boost_hint"), nullptr);
}

TEST_F(item_notices_test, the_boost_hint_shows_the_extra_cash_only_while_a_boost_runs) {
    // Read once so that all windows share one reference. They lie at least ten seconds to either
    // side of it, far more than the test takes.
    const double now = velmora2::server_time();
    struct boost_case {
        const char* name;
        std::vector<velmora2::modifier_record> mods;
        // The expected extra cash, or nullopt when no hint may appear. For item 8 with a factor of
        // 0.5 it is 2500 * 0.5 = 1250.
        std::optional<std::string> extra;
    };
    const boost_case cases[] = {
        {"running half again", {{"m", 0.5, now - 10, now + 100}}, ui::format::digit(1250)},
        {"ended, the record still there", {{"m", 0.5, now - 100, now - 10}}, std::nullopt},
        {"not begun", {{"m", 0.5, now + 10, now + 100}}, std::nullopt},
        {"no bonus", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        cash_boost(c.mods);
        auto v = item_sell_confirmation::create(item(8));
        EXPECT_EQ(v->ui.sell.price_label->text(), ui::format::digit(2500)) << c.name;
        // The literal pins the grouping with a space. The line above alone would still pass if the
        // formatter changed.
        EXPECT_EQ(v->ui.sell.price_label->text(), "2 500") << c.name;
        if (!c.extra) {
            EXPECT_EQ(v->ui.boost_hint, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(v->ui.boost_hint, nullptr) << c.name;
        EXPECT_EQ(v->ui.boost_hint->text(), engine::messages().lookup("KEY_ITEM_SELL_CASH_BONUS_HINT", *c.extra));
        // The plain text leaves out the inline picture, so the spaces on its two sides meet after
        // the plus sign.
        EXPECT_EQ(v->ui.boost_hint->plain_text(), "+  1 250 Cash Boost Bonus") << c.name;
        // Text, picture, text. The size is asserted because the next line indexes the second run,
        // whose text is the picture's texture id.
        ASSERT_EQ(v->ui.boost_hint->runs().size(), 3u) << c.name;
        EXPECT_EQ(v->ui.boost_hint->runs()[1].text, "ui/icons/ico_cash_tiny:filtered") << c.name;
        EXPECT_EQ(*v->ui.boost_hint->text_style(), style("small_hl"));
    }
}

TEST_F(item_notices_test, set_item_on_an_open_sell_notice_replaces_every_line) {
    cash_boost({{"m", 0.5, velmora2::server_time() - 1, velmora2::server_time() + 100}});
    auto v = item_sell_confirmation::create(item(8));
    open(v);
    // Holding the old button keeps it alive after set_item has replaced it, so its signal can
    // still be fired further down.
    auto first_button = v->ui.sell.button;
    ASSERT_NE(v->ui.boost_hint, nullptr);
    // The boost ends while the notice is open. set_item must look at the boost again, or the hint
    // from the first item would remain.
    cash_boost({});
    v->set_item(item(3));
    EXPECT_EQ(v->item, item(3));
    EXPECT_EQ(v->ui.parts.level_badge->count(), 2);
    EXPECT_EQ(v->ui.parts.name->text(), velmora2::StringsDatabase().get(item(3)->getNameKey()));
    EXPECT_EQ(shown_stats(v->ui.parts), stats_of(3));
    EXPECT_EQ(v->ui.sell.price_label->text(), "400");
    EXPECT_EQ(v->ui.boost_hint, nullptr);
    // Nothing of the first item is left in the frame.
    EXPECT_EQ(v->frame->find<engine::rich_text_label>("boost_hint"), nullptr);
    EXPECT_NE(first_button, v->ui.sell.button);
    EXPECT_EQ(v->frame->find<engine::container_button>("sell"), v->ui.sell.button);
    // The count catches leftovers that a search by name could miss, such as an old line still
    // standing beside its replacement.
    EXPECT_EQ(v->frame->layout()->items().size(), 7u);  // title .. separator, button row
    // The old button's subscription went with it.
    first_button->clicked.notify(*first_button);
    EXPECT_EQ(finished, 0);
    // The replacement must be connected in turn: one tap finishes the dialog once, with result 0
    // for selling.
    ASSERT_TRUE(tap(*v->ui.sell.button));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(outcome, 0);
}

TEST_F(item_notices_test, an_item_without_effects_leaves_an_empty_stats_line) {
    // Made by hand instead of being taken from the database, with no effects set. The name key is
    // borrowed from item 3 so that the name lookup has a real entry.
    auto bare = std::make_shared<velmora2::Item>();
    bare->id = 99;
    bare->level_required = 1;
    bare->sell_price = 10;
    bare->name_key = item(3)->getNameKey();
    velmora2::ItemPtr none{std::shared_ptr<const velmora2::Item>(bare)};
    auto delivered = ui::core::view::builder<item_delivery_confirmation>().build(none);
    EXPECT_TRUE(shown_stats(delivered->ui.parts).empty());
    // Starts from an item with two stats, so the empty line afterwards shows that set_item removed
    // the old cells and didn't merely add none.
    auto sell = item_sell_confirmation::create(item(2));
    sell->set_item(none);
    EXPECT_TRUE(shown_stats(sell->ui.parts).empty());
    EXPECT_EQ(sell->ui.sell.price_label->text(), "10");
}

// Each way out of each notice: the button, the close button, Back and the full reset.
TEST_F(item_notices_test, each_way_out_leaves_its_result_and_only_a_choice_is_acted_on) {
    enum way { button, close_button, back_key, reset };
    struct way_case {
        bool sell;
        way how;
        std::optional<int> result;
    };
    // In both notices 0 is the choice, while 1 comes from the close button and Back alike. The
    // reset rows have no result at all.
    const way_case cases[] = {
        {false, button, 0}, {false, close_button, 1}, {false, back_key, 1}, {false, reset, std::nullopt},
        {true, button, 0},  {true, close_button, 1},  {true, back_key, 1},  {true, reset, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.sell ? "sell " : "delivered ") + std::to_string(c.how);
        finished = acted = 0;
        // A marker that no way out produces. After a reset it must still be there, which shows
        // that the callback didn't run; nullopt could also have come from a callback.
        outcome = 42;
        // The common base pointer lets the checks below serve both notices. It also keeps the view
        // alive, so the raw button pointers stay valid after the branch ends.
        std::shared_ptr<ui::core::view> v;
        const engine::button* main_button = nullptr;
        const engine::button* close = nullptr;
        if (c.sell) {
            auto s = item_sell_confirmation::create(item(2));
            open(s);
            main_button = s->ui.sell.button.get();
            close = s->ui.parts.close_button.get();
            v = s;
        } else {
            auto d = ui::core::view::builder<item_delivery_confirmation>().build(item(2));
            open(d);
            main_button = d->ui.goto_shop.get();
            close = d->ui.parts.close_button.get();
            v = d;
        }
        ASSERT_TRUE(has_modal_views()) << name;
        // Cleared after opening, so the sound check for the close button hears only the closing.
        engine::sounds().clear_record();
        switch (c.how) {
        case button: ASSERT_TRUE(tap(*main_button)) << name; break;
        case close_button: ASSERT_TRUE(tap(*close)) << name; break;
        case back_key: v->back(); break;
        case reset: full_reset_modals(); break;
        }
        EXPECT_TRUE(v->finalized()) << name;
        EXPECT_FALSE(has_modal_views()) << name;
        // The opener hears every end but the full reset's dismissal, which has no follow-up.
        const int heard = c.how == reset ? 0 : 1;
        // A reset leaves the marker in place; the other ways replace it with the result from the
        // table.
        const std::optional<int> expected = c.how == reset ? std::optional<int>(42) : c.result;
        EXPECT_EQ(finished, heard) << name;
        EXPECT_EQ(outcome, expected) << name;
        // Acted on only for result 0. An empty optional doesn't equal 0, so the reset rows expect
        // no action too.
        EXPECT_EQ(acted, c.result == 0 ? 1 : 0) << name;
        if (c.how == close_button) {
            EXPECT_EQ(engine::sounds().heard(), (std::vector<std::string>{"ui/UI_Back.wav"})) << name;
        }
        // Once finished, a second tap or Back changes nothing.
        v->back();
        EXPECT_EQ(finished, heard) << name;
        EXPECT_EQ(outcome, expected) << name;
    }
}

TEST_F(item_notices_test, a_sell_notice_given_a_close_time_closes_itself_there_without_a_result) {
    const double now = velmora2::server_time();
    auto v = item_sell_confirmation::create(item(2));
    open(v);
    // Three frames with no close time set: an unset time must not count as one already reached.
    tick(1.0 / 60, 3);
    EXPECT_FALSE(v->finalized());  // unset: it stays
    v->autoclose_at = now + 10;
    // The server clock is moved by hand, while the ticks add up to less than a tenth of a second.
    // The closing therefore follows server time and not the time passed in frames.
    velmora2::native::clock().set(now + 9.5);
    tick(1.0 / 60);
    EXPECT_FALSE(v->finalized());
    // Exactly the set time is enough to close; the notice doesn't wait for the clock to pass it.
    velmora2::native::clock().set(now + 10);
    tick(1.0 / 60);
    EXPECT_TRUE(v->finalized());
    // Unlike a full reset, closing by time does reach the opener, once and without a result, so
    // nothing is sold.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(outcome, std::nullopt);
    EXPECT_EQ(acted, 0);
}

}  // namespace
