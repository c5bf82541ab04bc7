// The chase screen (each way it ends, only once, and Skip only inside its window; the timeline
// it plays and its one result sound) and the runaway screen (runner, line, reward, entry and
// its handler).

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/animations/chase_screen.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/modal/chase_runaway_view.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/widgets/game_widgets.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using ui::chase_runaway_view;
using ui::chase_view;

// 1/64 is exact in binary, so sums of whole frames carry no rounding error and 64 steps make
// exactly 1.0.
constexpr double frame = 1.0 / 64;

// The chase scene is replaced by a bare widget that does nothing by itself: a test ends it through
// `completed` and reads what the view wrote to it from `sunk`. The runaway screen's random draws
// come from `picks`. Both hooks are installed again for each test, because their lambdas hold this
// fixture.
class screens_test : public velmora_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        chase_view::set_scene_factory([this](const chase_view::scene_args& a) {
            args = a;
            chase_view::scene s;
            s.widget = std::make_shared<engine::widget>();
            s.widget->set_id("chase");
            // The view's handler hangs on the fixture's own signal, so `completed.notify()` stands
            // for the scene reaching its end.
            s.connect_completed = [this](std::function<void()> h) {
                return completed.connect_scoped([h = std::move(h)] { h(); });
            };
            s.set_property = [this](std::string_view name, double value) { sunk.emplace_back(name, value); };
            return s;
        });
        // Each draw logs the range asked for and takes the next queued number, or the low bound
        // once the queue is empty. Queued numbers are not checked against the range, so a test
        // must queue ones that fit.
        chase_runaway_view::set_random_source([this](int low, int high) {
            ranges.emplace_back(low, high);
            if (picks.empty()) return low;
            int n = picks.front();
            picks.pop_front();
            return n;
        });
        engine::sounds().clear_record();
    }

    // Steps frames of 1/64 s until `seconds` have passed since the screen was built.
    void run_until(double seconds) {
        // The half frame makes the clock stop at the frame nearest to `seconds`. For 1.4, which is
        // 89.6 frames, it stops at frame 90 (1.40625 s); for 0.35, which is 22.4 frames, at frame
        // 22 (0.34375 s). Times count from the last reset of `elapsed`, so a later call goes on
        // from where the former stopped, and an earlier time steps nothing.
        while (elapsed + frame / 2 < seconds) {
            tick(frame);
            elapsed += frame;
        }
    }

    // Restarts the clock, so that `run_until` counts from the building of this screen. The handler
    // counts the ends and notes how many modals are still open when it runs, which shows whether
    // the screen closed before calling it.
    std::shared_ptr<chase_view> show_chase(bool busted = false, std::optional<std::string> city = "Harbour Row") {
        elapsed = 0;
        return chase_view::show(std::move(city), 3, 5, 12, busted, [this](auto) {
            ++ends;
            modals_at_end = modal_views().size();
        });
    }

    template <class T>
    static std::shared_ptr<T> the_modal() {
        // Null unless exactly one modal is open, so a match with the expected view also proves
        // that nothing else is showing.
        auto views = modal_views();
        if (views.size() != 1) return nullptr;
        return std::dynamic_pointer_cast<T>(views.front());
    }

    // The full reset's way with open modals: dismissed (closed, then finalized).
    static void full_reset_modals() {
        for (auto& v : modal_views()) ui::core::view_controller().dismiss_modal_view(v);
    }

    static std::vector<std::string> heard() { return engine::sounds().heard(); }

    engine::native_signal<> completed;
    chase_view::scene_args args;
    // Property writes in the order they reached the scene, with repeated names kept.
    std::vector<std::pair<std::string, double>> sunk;
    std::deque<int> picks;
    std::vector<std::pair<int, int>> ranges;
    double elapsed = 0;
    int ends = 0;
    // Starts at a count no test reaches, so a check for 0 fails if the handler did not run at all.
    std::size_t modals_at_end = 99;
};

TEST_F(screens_test, the_chase_screen_shows_the_deal_on_its_scene_with_skip_hidden) {
    auto v = show_chase(true);
    EXPECT_EQ(the_modal<chase_view>(), v);
    EXPECT_EQ(args.city, "Harbour Row");
    EXPECT_EQ(args.courier_tag, 3);
    EXPECT_EQ(args.commodity_id, 5);
    EXPECT_EQ(args.amount, 12);
    EXPECT_TRUE(args.busted);
    EXPECT_EQ(v->ui.skip->text(), "Skip");
    EXPECT_EQ(v->ui.skip->texture(), chase_view::skip_texture);
    EXPECT_TRUE(v->ui.skip->hidden());
    EXPECT_FALSE(v->skip_offered());
    EXPECT_EQ(v->ui.skip->parent(), v->ui.scene.get()) << "laid over the scene";

    // A missing city and an empty one both reach the scene as "NY".
    for (auto city : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        full_reset_modals();
        show_chase(false, city);
        EXPECT_EQ(args.city, "NY") << "a reply without a place name";
    }
}

struct skip_case {
    double at;
    bool ends;
};

TEST_F(screens_test, skip_ends_the_screen_only_inside_its_window) {
    // The times lie on both sides of each edge. At 1.2 the button is visible but still popping in,
    // so it takes no input yet; at 4.4 it is still visible but already refuses.
    const skip_case cases[] = {{0.5, false}, {1.2, false}, {1.4, true}, {2.5, true},
                               {4.25, true}, {4.4, false}, {5.0, false}};
    for (const auto& c : cases) {
        ends = 0;
        auto v = show_chase();
        run_until(c.at);
        EXPECT_EQ(v->skip_offered(), c.ends) << c.at;
        // A tap where the button stands, and a click that bypasses hit-testing.
        tap(*v->ui.skip);
        // Where the tap has already ended the screen, this click must not count a second end.
        // Outside the window it shows that the view itself refuses, whatever the hit test said.
        v->ui.skip->click();
        EXPECT_EQ(ends, c.ends ? 1 : 0) << c.at;
        EXPECT_EQ(v->result(), c.ends ? std::optional(chase_view::skipped) : std::nullopt) << c.at;
        if (c.ends) {
            EXPECT_EQ(modals_at_end, 0u) << "closed before on_finished";
        }
        full_reset_modals();
        EXPECT_EQ(ends, c.ends ? 1 : 0) << "the reset adds no end";
    }
}

TEST_F(screens_test, the_skip_button_pops_in_and_out_around_its_window) {
    auto v = show_chase();
    // This stops at frame 63. The next call then steps a single frame, to exactly 1.0, where the
    // button has just appeared and its scale is still the starting 0.8.
    run_until(1.0 - frame);
    EXPECT_TRUE(v->ui.skip->hidden());
    run_until(1.0);
    EXPECT_FALSE(v->ui.skip->hidden());
    EXPECT_DOUBLE_EQ(v->ui.skip->scale().x, 0.8);
    EXPECT_FALSE(v->skip_offered());
    run_until(1.2);
    // The pop overshoots: the scale goes from 0.8 to above 1 and settles at exactly 1.0 by 1.4,
    // when input opens.
    EXPECT_GT(v->ui.skip->scale().x, 1.0);
    run_until(1.4);
    EXPECT_DOUBLE_EQ(v->ui.skip->scale().x, 1.0);
    EXPECT_TRUE(v->skip_offered());
    run_until(4.4);
    EXPECT_FALSE(v->skip_offered());
    EXPECT_FALSE(v->ui.skip->hidden());
    run_until(4.7);
    EXPECT_TRUE(v->ui.skip->hidden());
    EXPECT_DOUBLE_EQ(v->ui.skip->scale().x, 0.8);
}

TEST_F(screens_test, back_ends_the_chase_at_any_moment) {
    // The moments lie before, inside and after the skip window, and 7.0 is past the end of the
    // timeline. The later three use a busted deal, so both outcomes are covered.
    for (double at : {0.0, 0.5, 2.0, 4.5, 6.0, 7.0}) {
        ends = 0;
        auto v = show_chase(at > 3);
        run_until(at);
        engine::views().back();
        EXPECT_EQ(ends, 1) << at;
        EXPECT_EQ(v->result(), chase_view::back_key) << at;
        EXPECT_FALSE(has_modal_views()) << at;
    }
}

TEST_F(screens_test, the_scene_completing_ends_it_and_nothing_ends_it_twice) {
    auto v = show_chase();
    run_until(2.0);
    completed.notify();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(v->result(), chase_view::completed);
    EXPECT_EQ(modals_at_end, 0u);
    // Everything after the end does nothing.
    completed.notify();
    v->ui.skip->click();
    v->back();
    engine::views().back();
    // `v` still owns the closed view, so its methods can be called after the end. Finalizing it
    // now must not report again or replace the stored result.
    v->finalize();
    tick(frame, 10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(v->result(), chase_view::completed);
}

TEST_F(screens_test, skip_then_back_or_completion_ends_once) {
    auto v = show_chase();
    run_until(2.0);
    v->ui.skip->click();
    completed.notify();
    v->back();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(v->result(), chase_view::skipped);
}

TEST_F(screens_test, a_chase_closed_by_the_full_reset_calls_nothing_and_stops_its_timeline) {
    auto v = show_chase(true);
    run_until(2.0);
    full_reset_modals();
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(v->result(), std::nullopt);
    // A copy, so the comparison below shows whether later frames still changed the view's state.
    const auto props = v->scene_state();
    completed.notify();
    // Far enough for the result sound to have played, had the timeline gone on running.
    run_until(7.0);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(heard().empty()) << "no result sound after the screen went";
    EXPECT_EQ(v->scene_state(), props);
}

TEST_F(screens_test, the_chase_plays_its_timeline_into_the_scene_with_one_result_sound) {
    for (bool busted : {true, false}) {
        engine::sounds().clear_record();
        sunk.clear();
        auto v = show_chase(busted);
        EXPECT_EQ(v->scene_state().at("camera_zoom"), ui::animations::chase_zoom_start) << "advanced at build";
        // The result sound falls between 4.0 and 7.0, so it must not be heard yet.
        run_until(4.0);
        EXPECT_TRUE(heard().empty());
        run_until(7.0);
        EXPECT_EQ(heard(), (std::vector<std::string>{std::string(busted ? ui::animations::chase_fail_sound
                                                                         : ui::animations::chase_getaway_sound)}));
        EXPECT_EQ(v->scene_state().at("camera_zoom"), ui::animations::chase_zoom_end);
        EXPECT_EQ(v->scene_state().at("fade_opacity"), 0.9);
        // Saturation is written only for a busted deal; after a getaway the key is absent rather
        // than neutral.
        EXPECT_EQ(v->scene_state().count("saturation"), busted ? 1u : 0u);
        ASSERT_FALSE(sunk.empty());
        EXPECT_EQ(sunk.back().second, v->scene_state().at(sunk.back().first)) << "the scene gets each value";
        EXPECT_EQ(ends, 0) << "the timeline's end is not the scene's completion";
        // Ending the screen here also closes it before the next round builds its own.
        completed.notify();
        EXPECT_EQ(ends, 1);
        ends = 0;
    }
}

TEST_F(screens_test, a_skipped_chase_plays_no_result_sound) {
    auto v = show_chase(true);
    run_until(2.0);
    v->ui.skip->click();
    run_until(7.0);
    // An empty record also means that the skip button makes no sound of its own.
    EXPECT_TRUE(heard().empty());
}

TEST_F(screens_test, the_game_chase_widget_plays_the_deal_for_the_whole_timeline) {
    // Without a factory the view builds the game's own chase widget, which runs its length and
    // then completes without help from the test.
    chase_view::set_scene_factory(nullptr);
    auto v = show_chase(true);
    auto w = std::dynamic_pointer_cast<velmora2::native::chase_widget>(v->ui.scene);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->city(), "Harbour Row");
    EXPECT_EQ(w->courier_tag(), 3);
    EXPECT_EQ(w->commodity_id(), 5);
    EXPECT_EQ(w->amount(), 12);
    EXPECT_TRUE(w->busted());
    EXPECT_EQ(w->length(), ui::animations::chase_scene_length);
    // Stops at frame 403 (6.296875 s), just before the widget's end; the next call stops at frame
    // 410 (6.40625 s), just after it.
    run_until(6.3);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(heard(), (std::vector<std::string>{std::string(ui::animations::chase_fail_sound)}));
    EXPECT_EQ(v->scene_state().at("fade_opacity"), 0.9) << "the fade comes before the end";
    run_until(6.4);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(v->result(), chase_view::completed);

    // Skipped, the widget is left as it was and completes no more.
    ends = 0;
    auto s = show_chase(false);
    run_until(2.0);
    ASSERT_TRUE(tap(*s->ui.skip));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(s->result(), chase_view::skipped);
    // Past the widget's full length, where it would have completed had it not been skipped.
    run_until(8.0);
    EXPECT_EQ(ends, 1);
}

// Unlike the runaway screen, which may be shown without a handler, the chase throws when it gets
// none.
TEST(chase_view_contract, on_finished_is_required) {
    EXPECT_THROW(chase_view::show("x", 1, 1, 1, false, nullptr), std::logic_error);
}

// --- runaway screen ---------------------------------------------------------------------------

TEST_F(screens_test, the_runaway_screen_shows_runner_line_and_the_whole_reward) {
    // Draws count from 1, so 2 picks index 1 of the runner's three lines. The reward of 12.7 loses
    // its fraction and shows as 12.
    picks = {2};
    auto v = chase_runaway_view::show(3, 12.7);
    EXPECT_EQ(the_modal<chase_runaway_view>(), v);
    const auto& runners = velmora2::couriers();
    EXPECT_EQ(v->ui.dialog.character->texture(), "ui/characters/ch_runner_modal_2:filtered");
    EXPECT_EQ(v->ui.dialog.title->text(), "Close Call!");
    EXPECT_EQ(v->ui.speaker->text(), "Runner, Hank");
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(v->ui.text->text(), runners.chase_texts[2][1]);
    EXPECT_EQ(v->ui.reward_label->text(), "Reward");
    EXPECT_EQ(v->ui.reward_icon->texture(), "ui/main/ico_topbar_rp:filtered");
    EXPECT_EQ(v->ui.reward->text(), "12 RP");
    EXPECT_EQ(v->ui.btn_ok->text(), "Collect!");
    EXPECT_EQ(v->ui.btn_ok->texture(), "ui/btn_lower_normal:filtered");

    const std::pair<double, const char*> rewards[] = {{0, "0 RP"}, {1, "1 RP"}, {99.99, "99 RP"}, {250, "250 RP"}};
    for (const auto& [rp, shown] : rewards) EXPECT_EQ(chase_runaway_view::reward_text(rp), shown);
}

// The reward the deal flow hands on is bounded there; one without a 64-bit whole part shows as 0
// when it is not finite and as the nearest whole number when it lies beyond them.
TEST_F(screens_test, a_runaway_reward_without_a_whole_part_falls_back) {
    // Fractions are cut toward zero, so -0.5 shows as 0 without a sign. 2^62 still fits, while
    // 2^63 is one more than the largest 64-bit value and becomes that value. Converting such a
    // double directly is undefined in C++, so the range has to be checked first. Infinities give 0
    // and not the nearest limit, unlike 1e300.
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> rewards[] = {{-0.5, "0 RP"},
                                                      {-7.9, "-7 RP"},
                                                      {0x1p62, "4611686018427387904 RP"},
                                                      {std::numeric_limits<double>::quiet_NaN(), "0 RP"},
                                                      {inf, "0 RP"},
                                                      {-inf, "0 RP"},
                                                      {0x1p63, "9223372036854775807 RP"},
                                                      {1e300, "9223372036854775807 RP"},
                                                      {-1e300, "-9223372036854775808 RP"}};
    for (const auto& [rp, shown] : rewards) EXPECT_EQ(chase_runaway_view::reward_text(rp), shown) << rp;
    auto v = chase_runaway_view::show(3, 1e300);
    EXPECT_EQ(v->ui.reward->text(), "9223372036854775807 RP");
}

TEST_F(screens_test, runners_one_and_two_draw_from_the_same_lines) {
    std::vector<std::string> one, two;
    for (int n = 1; n <= 3; ++n) {
        // One number for each of the two screens, so both draw the same line.
        picks = {n, n};
        auto a = chase_runaway_view::show(1, 1);
        auto b = chase_runaway_view::show(2, 1);
        one.push_back(a->ui.text->text());
        two.push_back(b->ui.text->text());
        EXPECT_EQ(a->ui.speaker->text(), "Runner, Brick");
        EXPECT_EQ(b->ui.speaker->text(), "Runner, Jay");
        full_reset_modals();
    }
    EXPECT_EQ(one, two);
    // Different draws must give different lines; otherwise the equality above would hold for one
    // constant text.
    EXPECT_NE(one[0], one[1]);
}

TEST_F(screens_test, the_runaway_screen_takes_input_only_after_its_entry) {
    int handled = 0;
    auto v = chase_runaway_view::show(4, 5, [&](auto) {
        ++handled;
        modals_at_end = modal_views().size();
    });
    elapsed = 0;
    // A missing height becomes 0 and stops the test at the next check; the offset checks would
    // otherwise compare zero with zero.
    const double height = v->ui.dialog.character->requested_height().value_or(0);
    ASSERT_GT(height, 0);
    EXPECT_DOUBLE_EQ(v->ui.dialog.character->offset().y, height / 10);
    EXPECT_TRUE(v->ui.btn_ok->hidden());
    EXPECT_FALSE(v->pdata()->enabled());
    run_until(0.35);
    // About halfway through the slide, half of the starting offset of a tenth of the height is
    // left.
    EXPECT_NEAR(v->ui.dialog.character->offset().y, height / 20, height / 100);
    tap(*v->ui.btn_ok);
    EXPECT_EQ(handled, 0);
    // Stops at frame 45 (0.703125 s), when the slide is over and the button has just appeared at
    // its starting scale.
    run_until(0.71);
    EXPECT_DOUBLE_EQ(v->ui.dialog.character->offset().y, 0);
    EXPECT_FALSE(v->ui.btn_ok->hidden());
    EXPECT_DOUBLE_EQ(v->ui.btn_ok->scale().x, 0.8);
    // The tap may or may not report a hit; what must hold is that the handler has not run.
    EXPECT_FALSE(tap(*v->ui.btn_ok) && handled) << "still no input while the button pops";
    run_until(1.1);
    EXPECT_DOUBLE_EQ(v->ui.btn_ok->scale().x, 1.0);
    EXPECT_TRUE(v->pdata()->enabled());
    ASSERT_TRUE(tap(*v->ui.btn_ok));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(modals_at_end, 0u);
    EXPECT_EQ(v->result(), chase_runaway_view::collected);
    v->back();
    EXPECT_EQ(handled, 1);
}

TEST_F(screens_test, back_ends_the_runaway_screen_at_once_during_its_entry) {
    int handled = 0;
    auto v = chase_runaway_view::show(6, 5, [&](auto) { ++handled; });
    run_until(0.2);
    // Back works while taps are still shut out, so the player need not wait for the entry.
    engine::views().back();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(v->result(), chase_runaway_view::back_key);
    EXPECT_FALSE(has_modal_views());
}

TEST_F(screens_test, the_runaway_screen_without_handler_or_closed_by_the_reset) {
    chase_runaway_view::show(7, 5);
    engine::views().back();
    EXPECT_FALSE(has_modal_views());

    int handled = 0;
    auto v = chase_runaway_view::show(7, 5, [&](auto) { ++handled; });
    full_reset_modals();
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(v->result(), std::nullopt);
}

// An unknown tag leaves the line and the name empty and logs an error, but the screen still opens.
// No draw is made, as there is no list to draw from.
TEST_F(screens_test, a_runner_tag_from_outside_the_eight_shows_an_empty_line) {
    auto v = chase_runaway_view::show(9, 5);
    EXPECT_EQ(v->ui.text->text(), "");
    EXPECT_EQ(v->ui.speaker->text(), "Runner, ");
    EXPECT_TRUE(ranges.empty()) << "no line to draw";
    EXPECT_FALSE(log_texts(engine::log_level::error).empty());
}

}  // namespace
