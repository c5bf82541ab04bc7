// The upgrade description panel over the crew data of the native core and the player's
// profile: its three states by owned level, player level and requirement, the effect row, the
// tier marks and their pulse, following the profile's changes and leaving it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/upgrade_description.hpp"
#include "game/scripts/velmora2/profile.hpp"
#include "game/scripts/velmora2/skill_groups.hpp"
#include "native/core/player.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using panel = ui::widgets::upgrade_description;
// Skill ids as the crew data numbers them. Levels of couriers carry a figure and so get an effect
// row; item has none.
constexpr int couriers = 1, item = 2;

class upgrade_description_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // Widget kinds and text styles are in place before a test creates a panel, and the session is
    // logged in so that set_player has a player state to copy.
    void SetUp() override {
        dialog_fixture::SetUp();
        velmora2::native::register_widget_kinds();
        ui::load_text_styles();
        start_session();
        log_in();
    }
    // The player at a level owning a level of the runners.
    static void set_player(int level, int owned_couriers) {
        // Works on a copy of the whole state and changes two fields, so the rest of the player
        // stays as it was. Sending it back through receive_player_state is what lets an open panel
        // hear of the change.
        auto s = velmora2::Player_GetInstance()->state();
        s.level = level;
        s.skill_levels[couriers] = owned_couriers;
        velmora2::native::receive_player_state(std::move(s));
    }
    static std::string text(std::string_view key) { return engine::messages().lookup(key); }
};

TEST_F(upgrade_description_test, the_descriptions_mirror_the_native_skill_group) {
    auto groups = velmora2::skill_groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "SMUGGLERSHIP");
    ASSERT_EQ(groups[0].skills.size(), 3u);
    auto runners = velmora2::find_skill_description(couriers);
    ASSERT_TRUE(runners);
    EXPECT_EQ(runners->type, "COURIERS");
    EXPECT_EQ(runners->levels.max_level, 6);
    const auto* third = runners->levels.find(3);
    ASSERT_TRUE(third);
    // The expected title and description are looked up through the native keys, so the test
    // compares the two sides and not a fixed wording.
    auto native = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkillById(couriers)->getLevel(3);
    EXPECT_EQ(third->title, velmora2::StringsDatabase().get(native->getTitleKey()));
    EXPECT_EQ(third->description, velmora2::StringsDatabase().get(native->getDescriptionKey()));
    EXPECT_EQ(third->value, 4);
    EXPECT_EQ(third->player_level_requirement, 4);
    EXPECT_EQ(third->cost, 3000);
    // The last level is 6, so 7 is not found, and neither is skill 99; both lookups answer
    // something false instead of failing.
    EXPECT_FALSE(runners->levels.find(7));
    EXPECT_FALSE(velmora2::find_skill_description(99));
}

TEST_F(upgrade_description_test, the_state_follows_the_owned_level_the_player_level_and_the_next_level) {
    struct row {
        // The first two numbers go into the profile; the third is the level that the panel
        // describes.
        int player_level, owned, level;
        panel::panel_state state;
        std::string price_title;
        std::string style;
    };
    // A level is owned once the owned level reaches it, so owning 4 covers 3 as well. It is
    // buyable only as the next one, owned + 1, and only when the player level meets its
    // requirement. In the last row the player is level 10, well above the 6 needed, but owns 2 and
    // so cannot buy 4; the title names the player level all the same.
    const row table[] = {
        {5, 3, 3, panel::panel_state::owned, text("KEY_UPGRADE_OWNED"), "upgrade_state_owned"},
        {5, 4, 3, panel::panel_state::owned, text("KEY_UPGRADE_OWNED"), "upgrade_state_owned"},
        {4, 2, 3, panel::panel_state::buyable, text("KEY_UPGRADE_PRICE"), "upgrade_state_available"},  // requirement met exactly
        {3, 2, 3, panel::panel_state::not_available, "Level 4 Required", "upgrade_state_not_available"},
        {10, 2, 4, panel::panel_state::not_available, "Level 6 Required", "upgrade_state_not_available"},  // not the next level
    };
    for (const auto& r : table) {
        SCOPED_TRACE(std::to_string(r.player_level) + "/" + std::to_string(r.owned) + "/" + std::to_string(r.level));
        set_player(r.player_level, r.owned);
        auto p = panel::create(couriers, r.level);
        EXPECT_EQ(p->state, r.state);
        EXPECT_EQ(p->price_title->text(), r.price_title);
        // The expected style is built anew from its key and matched by its primary colour alone.
        EXPECT_EQ(p->price_title->text_style()->primary_color(), ui::text_styles().get(r.style).build()->primary_color());
        const bool buyable = r.state == panel::panel_state::buyable;
        EXPECT_EQ(p->price_icon->hidden(), !buyable);
        EXPECT_EQ(p->price_value->hidden(), !buyable);
        EXPECT_EQ(p->buy_button->hidden(), !buyable);
        // The button text and the background are the same in all three states; the state decides
        // only whether the button shows.
        EXPECT_EQ(p->buy_button->text(), text("KEY_UPGRADE_BUY_UPGRADE"));
        EXPECT_EQ(p->widget->texture(), "ui/upgrades/details_background");
    }
}

TEST_F(upgrade_description_test, title_tiers_effect_row_and_price) {
    set_player(4, 2);
    auto p = panel::create(couriers, 3);
    auto native = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")->getSkillById(couriers)->getLevel(3);
    EXPECT_EQ(p->title->text(), velmora2::StringsDatabase().get(native->getTitleKey()));
    // There is one mark for each of the 6 levels. Three are lit because the panel describes level
    // 3; the owned level, 2 here, plays no part in the texture.
    ASSERT_EQ(p->tiers.size(), 6u);
    for (std::size_t i = 0; i < p->tiers.size(); ++i)
        EXPECT_EQ(p->tiers[i]->texture(), i < 3 ? "ui/upgrades/indicator_tier_large_on" : "ui/upgrades/indicator_tier_large");
    ASSERT_TRUE(p->effect_row);
    // The row shows the step from the level below to this one: level 2 gives 3 and level 3 gives
    // 4.
    EXPECT_EQ(p->effect_row->find<engine::text_label>("previous")->text(), "3");
    EXPECT_EQ(p->effect_row->find<engine::text_label>("value")->text(), "4");
    EXPECT_EQ(p->effect_row->find<engine::picture>("arrow")->texture(), "ui/arrow_result");
    EXPECT_EQ(p->price_value->text(), "3 000");

    auto first = panel::create(couriers, 1);  // no level below: from 0
    EXPECT_EQ(first->effect_row->find<engine::text_label>("previous")->text(), "0");
    EXPECT_FALSE(panel::create(item, 2)->effect_row);  // suppliers change no figure
}

TEST_F(upgrade_description_test, marks_above_the_owned_level_pulse_once_a_second) {
    set_player(10, 2);
    // With 2 levels owned the first two marks stay opaque. The other four pulse together, both the
    // lit ones of levels 3 and 4 and the unlit ones of 5 and 6.
    auto p = panel::create(couriers, 4);
    // t: 0, 0.25, 0.5, 0.75, 1.0 -> 1.0, 0.6, 0.2, 0.6, 1.0
    const double expected[] = {1.0, 0.6, 0.2, 0.6, 1.0};
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        // Step 0 looks at the panel as created, before any update; four updates of 0.25 then
        // complete one cycle, with its low point of 0.2 halfway.
        if (step > 0) p->update(0.25);
        for (std::size_t i = 0; i < p->tiers.size(); ++i) {
            // The tint stays white, so the pulse moves the alpha and leaves the colours of the
            // texture alone.
            const auto& c = p->tiers[i]->tint();
            EXPECT_EQ(c.r, 1);
            EXPECT_EQ(c.g, 1);
            EXPECT_EQ(c.b, 1);
            EXPECT_NEAR(c.a, i < 2 ? 1.0 : expected[step], 1e-9);
        }
    }
}

TEST_F(upgrade_description_test, a_profile_change_redraws_and_destroy_leaves_the_profile) {
    set_player(4, 2);
    auto p = panel::create(couriers, 3);
    auto& profile = velmora2::profile();
    // Creating the panel registered one delegate with the profile; the counts further down show
    // that it is taken back.
    EXPECT_EQ(profile.delegate_count(), 1u);
    ASSERT_EQ(p->state, panel::panel_state::buyable);
    set_player(4, 3);  // the member arrived
    EXPECT_EQ(p->state, panel::panel_state::owned);
    EXPECT_TRUE(p->buy_button->hidden());
    // Half a second is the low point of the pulse, where a pulsing mark at 0.2 is easiest to tell
    // from an opaque one. Index 2 is the mark of level 3, which has just become owned.
    p->update(0.5);
    EXPECT_NEAR(p->tiers[2]->tint().a, 1.0, 1e-9);  // owned now: opaque
    EXPECT_NEAR(p->tiers[3]->tint().a, 0.2, 1e-9);

    profile.notify_stats_updated();  // heard and ignored
    profile.notify_deal_completed();
    // The pointer still holds the panel after destroy, so its state can be read. Going back to 2
    // owned levels would make level 3 buyable again if the panel were still listening.
    p->destroy();
    EXPECT_EQ(profile.delegate_count(), 0u);
    set_player(4, 2);
    EXPECT_EQ(p->state, panel::panel_state::owned);  // no longer follows

    { auto gone = panel::create(couriers, 2); EXPECT_EQ(profile.delegate_count(), 1u); }
    // Dropping the last pointer leaves the profile too, without a call to destroy.
    EXPECT_EQ(profile.delegate_count(), 0u);
}

TEST_F(upgrade_description_test, an_unknown_level_gives_an_empty_frame_and_a_logged_error) {
    engine::logs().start_recording();
    // Two ways to miss: a skill that does not exist, and a level past the last one of couriers.
    for (auto [skill, level] : {std::pair{99, 1}, std::pair{couriers, 9}}) {
        auto p = panel::create(skill, level);
        // A panel is returned even then, but its title is null and it has no marks, so code that
        // reads the title has to check it first.
        EXPECT_FALSE(p->title);
        EXPECT_TRUE(p->tiers.empty());
        EXPECT_TRUE(p->widget->children().empty());
    }
    EXPECT_EQ(engine::logs().texts(engine::log_level::error).size(), 2u);
    engine::logs().stop_recording();
}

}  // namespace
