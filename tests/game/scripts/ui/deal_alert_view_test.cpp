// The deal alert: the supplier of the commodity, the red fill the purchase would reach, and its
// two results through the button, the close button and Back.

#include <gtest/gtest.h>

#include <optional>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/deal_alert_view.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using result = ui::deal_alert_view::result_code;

// Joins the dialog fixture with a logged-in session. The session is needed because the tests read
// the player, and `storage()` dereferences it without a check.
class deal_alert_view_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        start_session();
        log_in();
    }
    // Copies the player's state, replaces the whole storage list with this single entry and
    // delivers it as if it came from the server. Storages set earlier are gone afterwards, so a
    // test can count on one only.
    static void storage(int commodity, std::int64_t usage, std::int64_t capacity) {
        auto s = velmora2::Player_GetInstance()->state();
        s.storages = {{commodity, usage, capacity}};
        velmora2::native::receive_player_state(std::move(s));
    }
    // Builds the expected title from the game data by the same keys, so a renamed level does not
    // break the test, while a wrong level still does.
    static std::string item_title(int level) {
        auto skill = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkill("ITEM");
        return velmora2::StringsDatabase().get(skill->getLevel(level)->getTitleKey());
    }
};

TEST_F(deal_alert_view_test, the_storage_line_shows_usage_plus_amount_in_red_over_the_capacity) {
    struct fill_case {
        std::int64_t usage, capacity, amount;
        const char* text;
    };
    // 90 + 25 gives 115 over 100. The second case has no capacity at all and must print 3/0, and
    // the third starts above its capacity: 120 + 1 gives 121, with no cap at 100.
    for (const auto& c : {fill_case{90, 100, 25, "[c v='#FF0000']115[/c]/100"}, fill_case{0, 0, 3, "[c v='#FF0000']3[/c]/0"},
                          fill_case{120, 100, 1, "[c v='#FF0000']121[/c]/100"}}) {
        storage(1, c.usage, c.capacity);
        auto v = ui::deal_alert_view::create(1, c.amount, "2 min");
        EXPECT_EQ(v->ui.storage_fill->text(), c.text);
        // The text still holds the raw markup, so comparing it does not prove that a colour is
        // applied. The tint of the first run shows that the tag was parsed.
        EXPECT_EQ(v->ui.storage_fill->runs().front().tint, engine::parse_hex_color("#FF0000")) << c.text;
    }
    auto v = ui::deal_alert_view::create(1, 25, "2 min");
    const std::string name = velmora2::StringsDatabase().get(velmora2::CommoditiesDatabase().get(1)->getNameKey());
    EXPECT_EQ(v->ui.storage_hint->text(), name + " storage");
    EXPECT_EQ(v->ui.dialog.title->text(), "Too much!");
    EXPECT_EQ(v->ui.buy->text(), "Buy Anyway");
    EXPECT_EQ(v->ui.hint->text(), engine::messages().lookup("KEY_DEAL_ALERT_HINT"));
    EXPECT_NE(v->ui.hint->text().find("[c v='#FF0000']Rent Space[/c]"), std::string::npos);
    EXPECT_NE(v->ui.hint->text().find("[c v='#FFD013']Ditch[/c]"), std::string::npos);
    EXPECT_EQ(v->duration, "2 min") << "taken, not shown";
}

TEST_F(deal_alert_view_test, commodities_one_and_two_share_a_supplier_and_three_has_the_second_level) {
    struct supplier_case {
        int commodity;
        const char* picture;
        int level;
    };
    // From commodity 2 upwards the level is the commodity less one: 3 gives 2 and 7 gives 6.
    // Commodity 1 shares level 1 and the picture with 2, as there is no level 0.
    for (const auto& c : {supplier_case{1, "ui/characters/ch_supplier_modal_1_2:filtered", 1},
                          supplier_case{2, "ui/characters/ch_supplier_modal_1_2:filtered", 1},
                          supplier_case{3, "ui/characters/ch_supplier_modal_3:filtered", 2},
                          supplier_case{7, "ui/characters/ch_supplier_modal_7:filtered", 6}}) {
        auto v = ui::deal_alert_view::create(c.commodity, 5, "");
        EXPECT_EQ(v->ui.dialog.character->texture(), c.picture) << c.commodity;
        EXPECT_EQ(v->ui.dialog.speaker->text(), "Supplier, " + item_title(c.level)) << c.commodity;
    }
}

TEST_F(deal_alert_view_test, only_the_button_buys_and_close_and_back_cancel) {
    enum class how { buy, close, back };
    // The number pins the numeric value behind the result code in addition to its name, so
    // reordering the codes fails here.
    struct result_case {
        how press;
        result expected;
        int number;
    };
    for (const auto& c : {result_case{how::buy, result::RESULT_BUY, 0}, result_case{how::close, result::RESULT_CANCEL, 1},
                          result_case{how::back, result::RESULT_CANCEL, 1}}) {
        std::optional<result> seen;
        int calls = 0;
        // The callback writes to locals by reference, which works because the dialogue ends within
        // the same pass. The optional tells a close that carries a result from one that carries
        // none.
        auto v = ui::deal_alert_view::show(2, 5, "", [&](std::optional<result> r) {
            seen = r;
            ++calls;
        });
        ASSERT_TRUE(has_modal_views());
        if (c.press == how::buy) {
            ASSERT_TRUE(tap(*v->ui.buy));
        } else if (c.press == how::close) {
            ASSERT_TRUE(tap(*v->ui.dialog.close_button));
        } else {
            v->back();
        }
        // One call exactly: giving a result also closes the view, and that closing must not report
        // a second time.
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(seen);
        EXPECT_EQ(*seen, c.expected);
        EXPECT_EQ(static_cast<int>(*seen), c.number);
        EXPECT_FALSE(has_modal_views());
    }
}

}  // namespace
