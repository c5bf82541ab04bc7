/*
 * Steps an animated stat bar by hand, frame by frame, and compares its text, fill, brightness,
 * zoom and ribbon with values worked out from the elapsed time. Progress changes are handed to the
 * bar directly, while boosts reach it through the player state and the bar notices them in its
 * next update. Both kinds of animation wait in one queue and play one after another, so the tests
 * count frames to know which is running. The clock that decides whether a boost is in force is set
 * separately from the frame time. The last test covers the separate boost badge.
 */
#include "game/scripts/ui/widgets/animated_stat_bar_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/scripts/lib/math.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/stat_boost.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/widgets/widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::widgets::animated_stat_bar_controller;

constexpr double now0 = 1'700'000'000;
constexpr double frame = 0.125;  // binary exact: eight frames make a run, twelve a highlight

class stat_bar_test : public velmora_test::dialog_fixture {
protected:
    // Widget kinds and text styles are in place before the bar is created from its layout file.
    // The clock and a player without boosts are set first too, so the bar starts with no modifier.
    void SetUp() override {
        dialog_fixture::SetUp();
        velmora2::native::register_widget_kinds();
        ui::load_text_styles();  // as the start-up does before any layout file loads
        velmora2::native::clock().set(now0);
        velmora2::player_state s;
        s.id = "p1";
        velmora2::native::receive_player_state(s);
        // The formatter casts to a whole number, which cuts the fraction off instead of rounding:
        // 62.5 is shown as "62".
        bar = animated_stat_bar_controller::create(
            {"ui/cash_bar.ui", 0.3, "CashBoostBonus",
             [](double v, double) { return std::to_string(static_cast<long long>(v)); }});
    }

    // Advances the bar by n frames of 0.125 seconds. It does not set the server clock, so a test
    // that needs a boost to end must move that itself.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) bar->update(frame);
    }

    // Sets the player's cash boosts: (factor, start, end) modifiers.
    static void boosts(std::vector<velmora2::modifier_record> mods) {
        // Starts from the current state and replaces only the bonuses, and an empty list leaves
        // the player with none. The bar shows no effect until a later step().
        auto s = velmora2::Player_GetInstance()->state();
        s.bonuses.clear();
        if (!mods.empty()) s.bonuses.push_back({"CashBoostBonus", std::move(mods), 0, 0});
        velmora2::native::receive_player_state(s);
    }

    std::string text() const { return bar->ui.text->text(); }
    bool ribbon_shown() const { return !bar->ui.ribbon->hidden(); }

    std::shared_ptr<animated_stat_bar_controller> bar;
};

TEST_F(stat_bar_test, set_up_from_the_layout_file) {
    EXPECT_DOUBLE_EQ(bar->ui.highlight->requested_width().value_or(0), 0.3);
    double more = bar->ui.more->preferred_size().x;
    // The fill stops short of the full width to leave room for three quarters of the "more"
    // widget. If that were 0.04 wide, the limit would be (0.3 - 0.03) / 0.3 = 0.9.
    EXPECT_DOUBLE_EQ(bar->progress_limit, (0.3 - 0.75 * more) / 0.3);
    EXPECT_TRUE(bar->ui.ribbon->hidden());
    EXPECT_EQ(bar->current_value, 0);
    EXPECT_FALSE(bar->modifier_end_time.has_value());
    EXPECT_EQ(log_texts(engine::log_level::error), std::vector<std::string>{});
}

TEST_F(stat_bar_test, successive_changes_run_one_second_each_from_where_the_last_was_heading) {
    bar->on_progress_changed(500, 1000);
    // Queued before a single frame has run, so this run must start from 500, where the first one
    // ends, and not from the 0 still shown.
    bar->on_progress_changed(300, 1000);
    EXPECT_EQ(bar->anim_queue.size(), 2u);
    // Frame by frame: value, bar fill, brightness and zoom at t = k / 8.
    const math::cspline brightness({0, 0.2, 0.8, 1}, {1, 2, 2, 1});
    // Eighths of 500 with the fraction cut off: 62.5, 125, 187.5 and so on.
    const char* first[] = {"62", "125", "187", "250", "312", "375", "437", "500"};
    for (int k = 1; k <= 8; ++k) {
        step();
        double t = k / 8.0;
        EXPECT_EQ(text(), first[k - 1]) << k;
        EXPECT_NEAR(bar->ui.progress->value(), 500 * t / 1000 * bar->progress_limit, 1e-12) << k;
        EXPECT_NEAR(bar->ui.progress->brightness(), k == 8 ? 1 : brightness(t), 1e-12) << k;
        // The zoom swings twice in a run: 1.2 at the first frame, 1 at the second, 0.8 at the
        // third, and back to 1 at the eighth.
        EXPECT_NEAR(bar->ui.text->zoom(), 1 + 0.2 * std::sin(4 * std::numbers::pi * t), 1e-12) << k;
    }
    // Half of the second run: 500 + (300 - 500) * 0.5 = 400. Starting from 0 would have given 150.
    step(4);
    EXPECT_EQ(text(), "400");
    step(4);
    EXPECT_EQ(text(), "300");
    EXPECT_TRUE(bar->anim_queue.empty());
}

TEST_F(stat_bar_test, the_same_value_and_maximum_start_no_second_run_but_a_new_maximum_does) {
    bar->on_progress_changed(500, 1000);
    bar->on_progress_changed(500, 1000);
    EXPECT_EQ(bar->anim_queue.size(), 1u);
    // The value stays at 500 but its share drops from 500/1000 to 500/2000, so the fill has to
    // move to a quarter of the limit.
    bar->on_progress_changed(500, 2000);
    EXPECT_EQ(bar->anim_queue.size(), 2u);
    // Sixteen frames play both queued runs to their end.
    step(16);
    EXPECT_NEAR(bar->ui.progress->value(), 0.25 * bar->progress_limit, 1e-12);
}

TEST_F(stat_bar_test, a_boost_bought_during_a_run_highlights_after_it_and_then_shows_its_ribbon) {
    bar->on_progress_changed(500, 1000);
    step(2);
    // The factor is what the boost adds, so 0.5 gives the multiplier 1 + 0.5 that the ribbon shows
    // as "x1.5".
    boosts({{"x1.5", 0.5, now0, now0 + 600}});
    step();  // seen: the highlight queues behind the run
    EXPECT_DOUBLE_EQ(bar->modifier, 0.5);
    EXPECT_EQ(bar->modifier_end_time, now0 + 600);
    EXPECT_EQ(bar->anim_queue.size(), 2u);
    // Two frames, one and these five make the eight of the run, which leaves only the highlight in
    // the queue.
    step(5);  // the run ends
    EXPECT_EQ(text(), "500");
    EXPECT_EQ(bar->anim_queue.size(), 1u);
    const math::cspline opacity({0, 0.5, 1}, {0, 1, 0});
    const math::cspline scale({0, 0.2, 0.5, 1}, {1, 1, 1.3, 1});
    for (int k = 1; k < 12; ++k) {
        step();
        // Share of the 1.5 second highlight that has passed; at k = 6 it is 0.5, where the opacity
        // peaks at 1 and the icon scale at 1.3.
        double t = k * frame / 1.5;
        EXPECT_NEAR(bar->ui.highlight->tint().a, std::clamp(opacity(t), 0.0, 1.0), 1e-9) << k;
        EXPECT_NEAR(bar->ui.icon->scale().x, scale(t), 1e-12) << k;
        EXPECT_FALSE(ribbon_shown()) << k;
    }
    step();
    EXPECT_TRUE(ribbon_shown());
    EXPECT_EQ(bar->ui.modifier->text(), "x1.5");
}

TEST_F(stat_bar_test, a_new_nearest_end_replays_the_highlight_and_the_end_of_the_boost_hides_the_ribbon) {
    boosts({{"a", 1.0, now0, now0 + 600}});
    // Enough for one frame to notice the boost and twelve to play its highlight. The ribbon then
    // reads 1 + 1.0, so its text comes from the factor and not from the name "a".
    step(13);
    EXPECT_EQ(bar->ui.modifier->text(), "x2");
    // The second boost ends sooner, which moves the nearest end from 600 to 300 seconds ahead and
    // so queues another highlight.
    boosts({{"a", 1.0, now0, now0 + 600}, {"b", 1.0, now0, now0 + 300}});
    step();
    EXPECT_EQ(bar->modifier_end_time, now0 + 300);
    EXPECT_EQ(bar->anim_queue.size(), 1u);
    step(12);
    EXPECT_TRUE(bar->anim_queue.empty());
    // Exactly the end of the longer boost: an end time no longer counts as in force. Losing the
    // boost hides the ribbon without queueing a highlight.
    velmora2::native::clock().set(now0 + 600);
    step();
    EXPECT_DOUBLE_EQ(bar->modifier, 0);
    EXPECT_FALSE(ribbon_shown());
    EXPECT_TRUE(bar->anim_queue.empty());
}

TEST_F(stat_bar_test, a_highlight_that_ends_after_its_boost_shows_no_ribbon_and_no_stale_factor) {
    boosts({{"a", 0.5, now0, now0 + 1}});
    step();
    velmora2::native::clock().set(now0 + 1);  // the boost ends during the highlight
    step();
    EXPECT_FALSE(ribbon_shown());
    step(12);
    EXPECT_TRUE(bar->anim_queue.empty());
    EXPECT_FALSE(ribbon_shown());

    // A factor that changes during the highlight: the ribbon shows the factor in force.
    boosts({{"b", 0.5, now0 + 1, now0 + 100}});
    step();
    // Both boosts end together, so the nearest end stays the same while the factor in force
    // changes. The ribbon must read "x2", from the larger factor 1.0; adding the two up would give
    // "x2.5".
    boosts({{"b", 0.5, now0 + 1, now0 + 100}, {"c", 1.0, now0 + 1, now0 + 100}});
    // 3.75 seconds, longer than two whole highlights, so the queue has time to play out.
    step(30);
    EXPECT_TRUE(ribbon_shown());
    EXPECT_EQ(bar->ui.modifier->text(), "x2");
}

TEST_F(stat_bar_test, hint_texts) {
    bar->set_hint("Max: 2 000");
    bar->set_more_hint("3");
    EXPECT_EQ(bar->ui.hint->text(), "Max: 2 000");
    EXPECT_EQ(bar->ui.more_hint->text(), "3");
}

// The badge takes the whole multiplier, so 1.0 means no boost and keeps the ribbon hidden, whereas
// the bar above works with the added part. It also keeps one decimal, "x2.0" where the bar writes
// "x2".
TEST_F(stat_bar_test, boost_badge_ribbon_reads_the_full_multiplier) {
    auto badge = ui::widgets::stat_boost::create(
        {"ui/ico_cash:filtered", "ui/bank/ribbon_bank_red:filtered", ui::text_styles().get("badge")});
    EXPECT_EQ(badge->ui.ribbon->parent(), badge->ui.icon.get());
    EXPECT_EQ(badge->ui.mod_label->parent(), badge->ui.ribbon.get());
    EXPECT_EQ(badge->ui.mod_label->text(), "x1.0");
    EXPECT_EQ(badge->ui.ribbon->id(), "ribbon");
    EXPECT_EQ(badge->ui.mod_label->id(), "modifier_label");
    struct {
        double value;
        bool shown;
        const char* text;
    } cases[] = {{1.0, false, "x1.0"}, {2, true, "x2.0"}, {1.5, true, "x1.5"}};
    for (const auto& c : cases) {
        badge->set_modifier(c.value);
        EXPECT_EQ(!badge->ui.ribbon->hidden(), c.shown) << c.value;
        EXPECT_EQ(badge->ui.mod_label->text(), c.text) << c.value;
    }
    badge->play_activation_animation();
}

}  // namespace
