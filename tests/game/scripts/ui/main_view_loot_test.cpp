// The main screen module's helpers: the loot drops of a reward in their fixed order and with
// their fields, the boost bonus (0 is a value, no boost is none) and the level-up check that
// shows one screen per rise, above level 2 only.

#include <gtest/gtest.h>

#include "native/core/server_time.hpp"
#include "tests/game/scripts/ui/main_view_fixture.hpp"

namespace {

class main_view_loot_test : public velmora_test::main_view_fixture {
protected:
    void SetUp() override {
        main_view_fixture::SetUp();
        log_in_player();
        build();
    }
    // The levels the screen asked the level-up screen for so far.
    std::vector<int> levelups() const {
        std::vector<int> out;
        for (const auto& c : nav->calls)
            if (c.rfind("show_levelup ", 0) == 0) out.push_back(std::stoi(c.substr(13)));
        return out;
    }
};

TEST_F(main_view_loot_test, the_drops_come_in_the_tables_order_with_their_fields) {
    int collected = 0;
    ui::loot_record loot;
    loot.pos = {0.4, 0.3};
    // Filled in another order than the drops come.
    loot.fame = ui::loot_entry{3, [&] { ++collected; }};
    loot.rp_bonus = ui::loot_entry{2, {}};
    loot.rp = ui::loot_entry{10.9, {}};
    loot.commodity = ui::commodity_loot_entry{{7, {}}, 3};
    loot.cash_bonus = ui::loot_entry{12, {}};
    loot.cash = ui::loot_entry{125.75, {}};
    auto drops = ui::get_map_drop_items(loot);
    ASSERT_EQ(drops.size(), 6u);
    struct expected {
        int slot;
        const char* icon;
        const char* text;
        const char* hint;
        const char* sound;
        double delay;
    };
    const expected rows[] = {
        {1, "ui/map/items/item_cash:filtered", "+125", "Cash", "ui/SFX_Get_Money.wav", 1.0},
        {3, "ui/map/items/item_cash:filtered", "+12", "Bonus", "ui/SFX_Get_Money.wav", 1.05},
        {1, "ui/icons/commodities/commodity_icons/ico_map_co_3:filtered", "+7", "Coke", "ui/SFX_Loot.wav", 1.0},
        {2, "ui/main/ico_topbar_rp:filtered", "+10", "Respect", "ui/SFX_Loot.wav", 1.1},
        {4, "ui/main/ico_topbar_rp:filtered", "+2", "Bonus", "ui/SFX_Loot.wav", 1.15},
        {0, "ui/icons/ico_fame_56:filtered", "+3", "Fame", "ui/SFX_Loot.wav", 1.2},
    };
    for (std::size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drops[i].pos, (engine::vec2{0.4, 0.3}));
        EXPECT_EQ(drops[i].slot, rows[i].slot);
        EXPECT_EQ(drops[i].icon, rows[i].icon);
        EXPECT_EQ(drops[i].text, rows[i].text);
        EXPECT_EQ(drops[i].hint, rows[i].hint);
        EXPECT_EQ(drops[i].sound, rows[i].sound);
        EXPECT_EQ(drops[i].autocollect_delay, rows[i].delay);
    }
    // Handed to the overlay: its sound plays, and its routine runs once when it is collected.
    view->ui.dealers_overlay->dropLoot(drops[5].loot());
    EXPECT_EQ(sounds().back(), "ui/SFX_Loot.wav");
    ASSERT_EQ(view->ui.dealers_overlay->dropped_loot().size(), 1u);
    EXPECT_EQ(view->ui.dealers_overlay->dropped_loot()[0]->hint, "Fame");
    frames(80);  // past its 1.2 s
    view->ui.dealers_overlay->collectLoot();
    EXPECT_EQ(collected, 1);
}

TEST_F(main_view_loot_test, a_record_with_only_respect_and_fame_gives_two_drops_in_that_order) {
    ui::loot_record loot;
    loot.fame = ui::loot_entry{1, {}};
    loot.rp = ui::loot_entry{4, {}};
    auto drops = ui::get_map_drop_items(loot);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].hint, "Respect");
    EXPECT_EQ(drops[1].hint, "Fame");
    EXPECT_TRUE(ui::get_map_drop_items({}).empty());
}

TEST_F(main_view_loot_test, the_boost_bonus_tells_zero_from_no_value) {
    auto& p = *velmora2::Player_GetInstance();
    EXPECT_FALSE(ui::eval_bonus(p, 100, "CashBoostBonus")) << "no boost: no value";
    double now = velmora2::server_time();
    server_state([&](auto& s) {
        s.bonuses = {{"CashBoostBonus", {{"boost", 0.5, now - 1, now + 60}}, 0, 0},
                     {"RespectBoostBonus", {{"boost", 0.1, now - 1, now + 60}}, 0, 0}};
    });
    auto& q = *velmora2::Player_GetInstance();
    EXPECT_EQ(ui::eval_bonus(q, 25, "CashBoostBonus"), 12);
    EXPECT_EQ(ui::eval_bonus(q, 9, "RespectBoostBonus"), 0) << "rounded down to 0, a value";
    // A boost whose modifier has run out has a factor of 0: no value.
    velmora2::native::clock().set(now + 61);
    EXPECT_FALSE(ui::eval_bonus(q, 100, "CashBoostBonus"));
}

TEST_F(main_view_loot_test, the_level_up_check_shows_one_screen_per_rise_above_level_2) {
    server_state([](auto& s) { s.level = 2; });
    auto check = ui::check_levelup_routine(view, velmora2::Player_GetInstance());
    check.check();
    EXPECT_TRUE(levelups().empty());
    server_state([](auto& s) { s.level = 3; });
    check.check();
    check.check();  // the bonus drop checks again: no second screen
    EXPECT_EQ(levelups(), (std::vector<int>{3}));
    server_state([](auto& s) { s.level = 4; });
    check.check();
    EXPECT_EQ(levelups(), (std::vector<int>{3, 4}));
}

TEST_F(main_view_loot_test, reaching_level_2_shows_no_screen) {
    auto check = ui::check_levelup_routine(view, velmora2::Player_GetInstance());
    server_state([](auto& s) { s.level = 2; });
    check.check();
    EXPECT_TRUE(levelups().empty());
    EXPECT_EQ(check.level(), 1);
}

}  // namespace
