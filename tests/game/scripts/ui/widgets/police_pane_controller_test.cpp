// The police pane driven frame by frame: heat levels, cool-down, the heat preview, and the
// shield's activation, highlight and expiry at the exact protection boundaries.

#include <gtest/gtest.h>

#include "engine/core/frame_loop.hpp"
#include "game/scripts/ui/widgets/police_pane_controller.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"
#include "tests/support/session.hpp"

namespace {

using ui::widgets::police_pane_controller;

// Sixty-four frames make a second. Since 1/64 has an exact binary form, 32 frames add up to
// exactly 0.5 s and a step that ends there is not missed by rounding.
constexpr double dt = 1.0 / 64;  // binary-exact

class police_pane_test : public velmora_test::dialog_fixture, public velmora_test::native_session {
protected:
    // The pane is created last, after the widget kinds are registered, the resource root is set
    // and the player is logged in.
    void SetUp() override {
        dialog_fixture::SetUp();
        velmora2::native::register_widget_kinds();
        engine::widget_toolkit().set_resource_root((velmora_test::game_dir).string());
        start_session();
        log_in();
        pane = police_pane_controller::create();
    }

    // The player's heat: `points` of a bar of 100 at now, cooling by `rate` a second.
    static void set_heat(double points, double rate, std::optional<std::pair<double, double>> protection = {}) {
        // Works on a copy of the player's state and sends it back whole, so fields not touched
        // here stay as they were. The bonuses are cleared first, so each call replaces the earlier
        // protection instead of adding one.
        auto st = velmora2::Player_GetInstance()->state();
        st.police_exposure = {points, 100, rate, now()};
        st.bonuses.clear();
        if (protection) {
            velmora2::bonus_record b;
            b.type = "PoliceProtectionBonus";
            // The pair holds start and end as absolute server times, not as durations.
            b.start_time = protection->first;
            b.end_time = protection->second;
            st.bonuses.push_back(b);
        }
        velmora2::native::receive_player_state(st);
    }
    static double now() { return velmora2::server_time(); }
    static void set_now(double t) { velmora2::native::clock().set(t); }

    // Advances the animations by n frames without setting the server clock. Heat and protection
    // follow that clock, so a test that needs them to change calls set_now and then runs a frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) pane->update(dt);
    }

    std::shared_ptr<police_pane_controller> pane;
};

// No frame has run yet, so this is the look that creation alone gives, and the heat level is still
// empty.
TEST_F(police_pane_test, starts_with_the_heat_part_and_no_cooldown_or_shield) {
    EXPECT_FALSE(pane->ui.heat_pane->hidden());
    EXPECT_TRUE(pane->ui.cooldown_pane->hidden());
    EXPECT_TRUE(pane->ui.shield_pane->hidden());
    EXPECT_FALSE(pane->ui.shield_pane->enabled());
    EXPECT_TRUE(pane->ui.rays->hidden());
    EXPECT_DOUBLE_EQ(pane->exposure_padding, 0.95 * pane->ui.heat_drop->preferred_size().x);
    EXPECT_FALSE(pane->heat_level.has_value());
}

TEST_F(police_pane_test, display_values_keep_the_padding_at_both_ends) {
    const double p = 0.02, w = 0.4;
    // With padding 0.02 and width 0.4 an empty bar shows 0.05 and a full one 0.95. A delta of 0.5
    // takes half of the inner width 0.36, which is 0.18 / 0.4 = 0.45, with no padding added.
    EXPECT_DOUBLE_EQ(police_pane_controller::eval_exposure_bar_display_value(0, p, w), p / w);
    EXPECT_DOUBLE_EQ(police_pane_controller::eval_exposure_bar_display_value(1, p, w), (w - p) / w);
    EXPECT_DOUBLE_EQ(police_pane_controller::eval_exposure_bar_display_delta_value(0.5, p, w), (w - 2 * p) * 0.5 / w);
}

struct heat_case {
    const char* name;
    double points;  // of 100
    double rate;
    const char* word;
    // When this is false the pane must be hidden and the timer text below is not compared.
    bool cooling;
    const char* timer;
};
// Lets a failing case print its name in place of the raw bytes of the struct.
void PrintTo(const heat_case& c, std::ostream* os) { *os << c.name; }
class heat_levels : public police_pane_test, public ::testing::WithParamInterface<heat_case> {};

TEST_P(heat_levels, show_word_fill_and_cooldown) {
    const auto& c = GetParam();
    set_heat(c.points, c.rate);
    frames(1);
    EXPECT_EQ(pane->ui.bust_hint->text(), c.word);
    EXPECT_EQ(pane->ui.cooldown_pane->hidden(), !c.cooling);
    if (c.cooling) {
        EXPECT_EQ(pane->ui.cooldown_timer->text(), c.timer);
    }
    // The expected fill is computed from the real width and the pane's own padding, so it holds
    // for other artwork too.
    const double w = pane->ui.exposure->size().x;
    EXPECT_DOUBLE_EQ(pane->ui.exposure->heat(),
                     police_pane_controller::eval_exposure_bar_display_value(c.points / 100, pane->exposure_padding, w));
}

// The timer is points divided by rate: 24 / 0.5 gives 48 s, and 25 / 0.25 gives 100 s, shown as 1m
// 40s. Exactly 25 points already reads Suspicious and exactly 50 Alert. Cooling needs both heat
// and a rate, so "cold" fails for want of points and the danger case for want of a rate.
INSTANTIATE_TEST_SUITE_P(cases, heat_levels,
                         ::testing::Values(heat_case{"cold", 0, 1, "Safe", false, ""},
                                           heat_case{"safe_cooling", 24, 0.5, "Safe", true, "48s"},
                                           heat_case{"suspicious_at_a_quarter", 25, 0.25, "Suspicious", true, "1m 40s"},
                                           heat_case{"alert", 50, 1, "Alert", true, "50s"},
                                           heat_case{"danger_never_cooling", 100, 0, "Danger", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(police_pane_test, the_cooldown_ends_and_the_level_word_follows_the_heat) {
    set_heat(26, 1);  // 26 points, one a second: level 2 down to 25 points included
    frames(1);
    EXPECT_EQ(pane->ui.bust_hint->text(), "Suspicious");
    // One second on, the heat is exactly 25, which still belongs to the upper level.
    set_now(now() + 1);
    frames(1);
    EXPECT_EQ(pane->ui.bust_hint->text(), "Suspicious");
    // At 24 points the word drops, and at one point a second 24 s remain.
    set_now(now() + 1);
    frames(1);
    EXPECT_EQ(pane->ui.bust_hint->text(), "Safe");
    EXPECT_EQ(pane->ui.cooldown_timer->text(), "24s");
    // The heat has now reached 0, so there is nothing left to count down.
    set_now(now() + 24);
    frames(1);
    EXPECT_TRUE(pane->ui.cooldown_pane->hidden());
}

TEST_F(police_pane_test, the_heat_preview_scales_points_to_the_bar_and_nothing_without_a_player) {
    set_heat(10, 0);
    frames(1);
    // 20 points of a bar of 100 are a share of 0.2, which is then scaled to the inner width of the
    // bar.
    pane->set_heat_delta(20);
    const double w = pane->ui.exposure->size().x;
    EXPECT_DOUBLE_EQ(pane->ui.exposure->heat_delta(),
                     police_pane_controller::eval_exposure_bar_display_delta_value(0.2, pane->exposure_padding, w));
    pane->set_heat_delta(0);
    EXPECT_EQ(pane->ui.exposure->heat_delta(), 0);
    // The preview was cleared just before, so the 0 afterwards shows that a call without a player
    // sets nothing.
    velmora2::Player_Destroy();
    pane->set_heat_delta(20);
    EXPECT_EQ(pane->ui.exposure->heat_delta(), 0);
}

TEST_F(police_pane_test, a_protection_starting_now_swaps_in_the_shield_then_highlights_it) {
    const double t0 = now();
    // The start equals the current time and the end lies 120 s ahead, which the timer shows as 2m.
    set_heat(60, 1, std::make_pair(t0, t0 + 120));
    frames(1);  // start == now counts as running: activation and highlight queued
    EXPECT_TRUE(pane->shield_active);
    EXPECT_EQ(pane->anim_queue.size(), 2u);
    EXPECT_EQ(pane->ui.shield_timer->text(), "2m");
    EXPECT_FALSE(pane->ui.heat_pane->hidden()) << "the swap happens at the top of the slide";
    frames(32);  // 0.5 s of slide up
    EXPECT_TRUE(pane->ui.heat_pane->hidden());
    EXPECT_FALSE(pane->ui.heat_pane->enabled());
    EXPECT_FALSE(pane->ui.shield_pane->hidden());
    EXPECT_TRUE(pane->ui.shield_pane->enabled());
    frames(34);  // the slide back, then the sequence ends
    EXPECT_EQ(pane->ui.root->offset().y, 0);
    // The activation has left the queue and the highlight waits behind it: the two play one after
    // the other, not together.
    EXPECT_EQ(pane->anim_queue.size(), 1u);
    frames(1);
    EXPECT_FALSE(pane->ui.rays->hidden()) << "the highlight shows the rays";
    // Together with the frame before, this gives the highlight 61 frames, about 0.95 s, to finish.
    frames(60);
    EXPECT_TRUE(pane->ui.rays->hidden());
    EXPECT_TRUE(pane->anim_queue.empty());
}

TEST_F(police_pane_test, extending_plays_one_highlight_and_the_end_time_itself_still_counts) {
    const double t0 = now();
    // The protection began 10 s ago, so it is already running at the first frame. The 200 frames,
    // a little over 3 s, let the opening animations drain, so that the later queue sizes count
    // only new ones.
    set_heat(0, 1, std::make_pair(t0 - 10, t0 + 5));
    frames(200);
    ASSERT_TRUE(pane->anim_queue.empty());
    // The start stays the same and only the end moves, which is what marks this as an extension
    // and not a new protection.
    set_heat(0, 1, std::make_pair(t0 - 10, t0 + 10));  // bought more
    frames(1);
    EXPECT_EQ(pane->anim_queue.size(), 1u) << "highlight only, no activation";
    frames(100);
    set_now(t0 + 10);  // now == end: still running
    frames(1);
    EXPECT_TRUE(pane->shield_active);
    EXPECT_TRUE(pane->anim_queue.empty());
    // Half a second past the end the shield goes inactive at once, while the panes wait for the
    // one queued animation.
    set_now(t0 + 10.5);
    frames(1);
    EXPECT_FALSE(pane->shield_active);
    EXPECT_EQ(pane->anim_queue.size(), 1u);
    // Half a second of frames brings the animation to its swap, where the heat part returns.
    frames(32);
    EXPECT_FALSE(pane->ui.heat_pane->hidden());
    EXPECT_TRUE(pane->ui.shield_pane->hidden());
    EXPECT_EQ(pane->ui.bust_hint->text(), "Safe");
}

TEST_F(police_pane_test, a_protection_not_yet_started_keeps_the_heat_part) {
    const double t0 = now();
    // The start is one second ahead and the clock is not moved, so the bonus is present in the
    // state but not yet running.
    set_heat(0, 1, std::make_pair(t0 + 1, t0 + 5));
    frames(1);
    EXPECT_FALSE(pane->shield_active);
    EXPECT_TRUE(pane->anim_queue.empty());
}

TEST_F(police_pane_test, without_a_player_only_the_queued_animations_play) {
    const double t0 = now();
    set_heat(30, 1, std::make_pair(t0, t0 + 60));
    // This one frame, with the player still there, queues the activation and the highlight that
    // must play on afterwards.
    frames(1);
    velmora2::Player_Destroy();
    // The word is kept to show that frames without a player leave the heat part's text alone.
    const std::string word = pane->ui.bust_hint->text();
    frames(200);
    EXPECT_TRUE(pane->anim_queue.empty());
    EXPECT_FALSE(pane->ui.shield_pane->hidden());
    EXPECT_EQ(pane->ui.bust_hint->text(), word);
}

}  // namespace
