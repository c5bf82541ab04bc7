/*
 * Checks how the side-menu gesture slides the window aside to show the menu and back again, by
 * comparing the window's offset after each frame with a computed linear slide. slide_offsets()
 * gives the expected positions, run_frames() collects the real ones and expect_offsets() compares
 * them. Time moves only when a test ticks the frame loop, so a slide can be stopped halfway to
 * tap, drag, go back or close at once. A test first builds the frame with start() or
 * build_frame(), because the window and the gesture do not exist before that.
 */
#include "game/scripts/ui/side_menu_gesture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/scripts/ui/side_menu_fixture.hpp"

namespace {

using velmora_test::side_menu_fixture;
// Has to equal the fixture's dt. Inside the tests the name means the fixture's member, while
// slide_offsets() uses this one; if they differed, the expected offsets would belong to another
// frame length than the one ticked.
constexpr double dt = 1.0 / 32;
constexpr double slide = ui::side_menu_gesture::slide_time;
constexpr const char* close_sound = "ui/SFX_Menu_Close.wav";

// The offsets of a linear slide from `from` to `to` frame by frame at 1/32 s: four steps
// inside the 0.15 s and the exact end on the fifth.
std::vector<double> slide_offsets(double from, double to) {
    std::vector<double> out;
    double elapsed = 0;
    for (int i = 0; i < 5; ++i) {
        elapsed = std::min(elapsed + dt, slide);
        // Opening from 0 to 0.8 gives about 0.167, 0.333, 0.5 and 0.667. The fifth step would
        // reach 0.15625 s, is cut to 0.15 s and returns `to` itself, so the end carries no
        // rounding.
        out.push_back(elapsed >= slide ? to : from + (to - from) * elapsed / slide);
    }
    return out;
}

class side_menu_gesture_test : public side_menu_fixture {
protected:
    std::vector<double> run_frames(int n) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            tick(dt);
            // Read after the tick, so the first entry is the position after one frame and not the
            // one the slide starts from.
            out.push_back(offset());
        }
        return out;
    }
    static void expect_offsets(const std::vector<double>& got, const std::vector<double>& want) {
        // The sizes are checked first because the loop indexes both lists by the length of `got`.
        // A failure leaves only this helper, and the calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "frame " << i + 1;
    }
    // A point at half height. With the menu open the strip covers x from 0.8 to 1, so the touches
    // at 0.85 and 0.9 land on it.
    static engine::vec2 strip(double x) { return {x, 0.5}; }
};

TEST_F(side_menu_gesture_test, opening_slides_the_window_aside_frame_by_frame_and_lays_the_gesture_over_the_strip) {
    start();
    gesture->show_profile_info();
    ASSERT_NE(menu(), nullptr);
    // The menu, the open state and the strip are all there before the first frame; only the offset
    // waits for the ticks.
    EXPECT_TRUE(window->is_open());
    EXPECT_EQ(window->native()->menu(), menu()->pdata());
    EXPECT_DOUBLE_EQ(gesture->menu_width(), 0.8);
    auto strip_view = gesture->move_gesture();
    ASSERT_NE(strip_view, nullptr);
    EXPECT_EQ(strip_view->superview(), window->native().get());
    EXPECT_DOUBLE_EQ(strip_view->origin().x, 0.8);
    EXPECT_DOUBLE_EQ(strip_view->size().x, 1 - 0.8);
    EXPECT_DOUBLE_EQ(strip_view->size().y, 1);
    EXPECT_TRUE(static_cast<bool>(gesture->animation_closure()));

    // Six frames for a slide of five: the extra one shows that the window stays at 0.8 once it has
    // arrived.
    expect_offsets(run_frames(6), {slide_offsets(0, 0.8)[0], slide_offsets(0, 0.8)[1], slide_offsets(0, 0.8)[2],
                                   slide_offsets(0, 0.8)[3], 0.8, 0.8});
    EXPECT_FALSE(static_cast<bool>(gesture->animation_closure()));
    EXPECT_EQ(sounds_heard(close_sound), 0);
}

TEST_F(side_menu_gesture_test, nothing_opens_without_a_player_or_while_a_menu_is_open_or_closing) {
    build_frame();  // no login: no player object
    gesture->show_profile_info();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(window->is_open());

    // The same gesture that refused before the login now opens, so the player is looked for when
    // the menu is shown and not when the gesture is created.
    log_in(login_reply("p7", "Rook", 1, 0));
    open_menu();
    auto first = menu();
    gesture->show_profile_info();
    EXPECT_EQ(menu(), first);
    gesture->hide_profile_info();
    tick(dt);
    gesture->show_profile_info();  // still closing
    EXPECT_EQ(menu(), first);
    // With the single frame above this makes the five frames of the close. The show call in
    // between neither stopped nor lengthened it.
    tick(dt, 4);
    EXPECT_EQ(menu(), nullptr);
    gesture->hide_profile_info();  // no menu: nothing, no sound
    EXPECT_EQ(sounds_heard(close_sound), 1);
}

TEST_F(side_menu_gesture_test, a_tap_on_the_strip_closes_with_the_slide_the_sound_and_the_end_steps_in_order) {
    start();
    open_menu();
    std::vector<std::string> steps;
    ui::core::view_delegate d;
    // Records the state at the very moment the menu is finalized. After the tick everything is
    // gone and the order of the end steps could no longer be read from the objects.
    d.finished = [&](ui::core::view&) {
        steps.push_back(std::string("menu finalized: window ") + (window->is_open() ? "open" : "closed") +
                        ", offset " + std::to_string(offset()) + ", gesture " +
                        (window->native()->subviews().empty() ? "gone" : "there"));
    };
    ui::core::delegate_builder(std::move(d)).build(menu());
    // Keeps the menu object alive after the gesture lets go of it, so that valid() can still be
    // asked.
    auto menu_view = menu();

    EXPECT_TRUE(engine::views().tap(strip(0.9)));
    EXPECT_EQ(sounds_heard(close_sound), 1);
    // Only four of the five frames, so the state just before the end can be checked apart from the
    // last step.
    expect_offsets(run_frames(4), {slide_offsets(0.8, 0)[0], slide_offsets(0.8, 0)[1], slide_offsets(0.8, 0)[2],
                                   slide_offsets(0.8, 0)[3]});
    EXPECT_TRUE(window->is_open());  // open until the very end of the close
    EXPECT_TRUE(steps.empty());
    tick(dt);
    // The order of the end: the window is closed at offset 0, then the menu is finalized, and the
    // strip is removed after that.
    EXPECT_EQ(steps, std::vector<std::string>{"menu finalized: window closed, offset 0.000000, gesture there"});
    EXPECT_FALSE(window->is_open());
    EXPECT_DOUBLE_EQ(offset(), 0);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(menu_view->valid());
    EXPECT_EQ(gesture->move_gesture(), nullptr);
    EXPECT_TRUE(window->native()->subviews().empty());
    EXPECT_FALSE(static_cast<bool>(gesture->animation_closure()));

    // The engine saw the close of the window before the removal of the gesture.
    const auto& events = engine::views().events();
    auto close = std::find_if(events.begin(), events.end(),
                              [](const std::string& e) { return e.rfind("close side menu", 0) == 0; });
    auto removal = std::find_if(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("remove subview move_gesture_view", 0) == 0;
    });
    ASSERT_NE(close, events.end());
    ASSERT_NE(removal, events.end());
    // Both iterators point into the same list, so the smaller one is the earlier event. This holds
    // only if both were found, hence the two asserts before it.
    EXPECT_LT(close, removal);
    EXPECT_EQ(sounds_heard(close_sound), 1);
}

struct drag_case {
    const char* name;
    std::vector<double> moves;  // x of each move, from the first touch on
    std::vector<double> offsets_during;  // the window offset after each move
    bool closes;
    // The offset at the moment of release, from which the expected closing or reopening slide is
    // computed.
    double slide_from;
};

class side_menu_drag : public side_menu_gesture_test, public ::testing::WithParamInterface<drag_case> {};

TEST_P(side_menu_drag, the_window_follows_the_finger_clamped_and_the_release_direction_decides) {
    const auto& c = GetParam();
    start();
    open_menu();
    ASSERT_TRUE(engine::views().touch_down(strip(0.85)));
    std::vector<double> during;
    for (double x : c.moves) {
        engine::views().touch_move(strip(x));
        // The offset is the finger's own x held between 0 and 0.8, not the distance moved since
        // the touch at 0.85: a move to 0.8 gives 0.8, one to 0.95 also 0.8, and one to -0.2 gives
        // 0.
        during.push_back(offset());
    }
    expect_offsets(during, c.offsets_during);
    // Released where the last move ended, so the release adds no movement and the direction comes
    // from the moves alone.
    engine::views().touch_up(strip(c.moves.back()));
    EXPECT_EQ(sounds_heard(close_sound), c.closes ? 1 : 0);
    auto want = slide_offsets(c.slide_from, c.closes ? 0.0 : 0.8);
    expect_offsets(run_frames(5), want);
    EXPECT_EQ(menu() == nullptr, c.closes);
    EXPECT_EQ(window->is_open(), !c.closes);
    EXPECT_FALSE(static_cast<bool>(gesture->animation_closure()));
}

// The last step decides, not the whole path: 0.6, 0.5, 0.55 ends to the left of its start but
// opens again. The last case also ends rightward, yet it closes, because from 0.75 to 0.759 it
// covers only 0.009 and counts as a tap.
INSTANTIATE_TEST_SUITE_P(
    cases, side_menu_drag,
    ::testing::Values(
        drag_case{"left_release_closes", {0.8, 0.7, 0.6, 0.5}, {0.8, 0.7, 0.6, 0.5}, true, 0.5},
        drag_case{"last_move_right_opens_again", {0.8, 0.6, 0.5, 0.55}, {0.8, 0.6, 0.5, 0.55}, false, 0.55},
        drag_case{"past_the_menu_width_stays_at_w", {0.8, 0.9, 0.95}, {0.8, 0.8, 0.8}, false, 0.8},
        drag_case{"past_the_left_edge_stays_at_0", {0.8, 0.3, -0.2}, {0.8, 0.3, 0.0}, true, 0.0},
        drag_case{"a_path_below_hspacing_is_a_tap", {0.75, 0.755, 0.759}, {0.75, 0.755, 0.759}, true, 0.759}),
    [](const ::testing::TestParamInfo<drag_case>& info) { return std::string(info.param.name); });

TEST_F(side_menu_gesture_test, back_twice_during_one_close_restarts_the_slide_from_where_the_window_stands) {
    start();
    open_menu();
    engine::views().back();
    auto first = run_frames(2);
    expect_offsets(first, {slide_offsets(0.8, 0)[0], slide_offsets(0.8, 0)[1]});
    engine::views().back();
    EXPECT_EQ(sounds_heard(close_sound), 2);
    // Two frames into the close the window stands at about 0.467. The second Back starts a new
    // slide of five full frames from there, not the three that were left, and plays the sound
    // again.
    expect_offsets(run_frames(5), slide_offsets(first.back(), 0));
    EXPECT_EQ(menu(), nullptr);
    engine::views().back();  // closed: nothing
    EXPECT_EQ(sounds_heard(close_sound), 2);
}

TEST_F(side_menu_gesture_test, closing_at_once_during_the_open_slide_leaves_nothing_running) {
    start();
    gesture->show_profile_info();
    tick(dt, 2);
    auto menu_view = menu();
    gesture->hide_profile_info(true);
    // Checked without a tick: with true the close is complete when the call returns, and it makes
    // no sound.
    EXPECT_DOUBLE_EQ(offset(), 0);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(menu_view->valid());
    EXPECT_FALSE(window->is_open());
    EXPECT_EQ(gesture->move_gesture(), nullptr);
    EXPECT_FALSE(static_cast<bool>(gesture->animation_closure()));
    EXPECT_EQ(sounds_heard(close_sound), 0);
    // Five frames would finish an open slide that was still running, so an offset that stays at 0
    // proves it was dropped.
    tick(dt, 5);
    EXPECT_DOUBLE_EQ(offset(), 0);

    // It opens again afresh, with a new menu.
    open_menu();
    EXPECT_NE(menu(), nullptr);
    // menu_view still holds the old menu, so a new one cannot have the same address and the
    // comparison is reliable.
    EXPECT_NE(menu(), menu_view);
    EXPECT_DOUBLE_EQ(offset(), 0.8);
}

TEST_F(side_menu_gesture_test, a_right_release_during_the_close_slide_opens_again_from_there) {
    start();
    open_menu();
    gesture->hide_profile_info();
    auto closing = run_frames(2);
    ASSERT_TRUE(engine::views().touch_down(strip(0.85)));
    // The touch takes over from the running close slide, and the step from 0.6 to 0.7 makes the
    // release a rightward one.
    engine::views().touch_move(strip(0.6));
    engine::views().touch_move(strip(0.7));
    engine::views().touch_up(strip(0.7));
    EXPECT_EQ(sounds_heard(close_sound), 1);
    // The slide back runs from 0.7, where the finger let go, over five frames: about 0.721, 0.742,
    // 0.763, 0.783 and then 0.8. The one close sound is from the earlier hide call.
    expect_offsets(run_frames(5), slide_offsets(0.7, 0.8));
    EXPECT_TRUE(window->is_open());
    EXPECT_NE(menu(), nullptr);
}

}  // namespace
