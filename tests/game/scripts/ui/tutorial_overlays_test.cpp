// The tutorial overlays, stepped frame by frame: the tap view's press and ring pulses, the
// swipe view's four phases and its arrow's angle and path, the brief view that ignores taps for
// its first two thirds of a second and then pulses its hint, the police brief view that takes a
// tap at once and blinks its lights, and the arrow view's bob. Pointing overlays added over a
// window take no touches: what lies below gets them.

#include "game/scripts/ui/tutorial_overlays.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/widgets/toolkit.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

constexpr double pi = std::numbers::pi;
using engine::vec2;

class plain_window : public ui::core::window {
public:
    static constexpr ui::core::view_type kind_name = "test.plain_window";
    engine::widget_ptr build_ui() {
        auto root = std::make_shared<engine::widget>();
        root->set_id("window");
        root->set_size(1, 1);
        button = std::make_shared<engine::text_button>();
        button->set_id("under");
        button->set_origin(0.4, 0.4);
        button->set_size(0.2, 0.2);
        root->add_child(button);
        return root;
    }
    std::shared_ptr<engine::text_button> button;
};

class tutorial_overlays_test : public velmora_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        window = ui::core::view::builder<plain_window>().build();
        engine::views().set_root_view(window->pdata());
    }
    static vec2 sprite_size(std::string_view texture) { return engine::widget_toolkit().texture(texture).size; }
    static double ratio() { return ui::config().screen_ratio; }
    // Where a sprite's tip (fractions of its size) lies.
    static vec2 tip_of(const engine::overlay_sprite& s, vec2 tip) {
        const vec2 size = sprite_size(s.texture());
        return s.requested_origin() + vec2{size.x * tip.x, size.y * tip.y};
    }

    std::shared_ptr<plain_window> window;
};

// Frames of 0.25 s (exact in binary): the phase, its time after the frame, the finger's scale
// and the rings emitted so far.
TEST_F(tutorial_overlays_test, the_tap_view_pulses_three_rings_then_presses_frame_by_frame) {
    auto tap = ui::create_tap_view({0.5, 0.5}, pi / 4);
    window->add_subview(*tap);
    EXPECT_EQ(tap->rings->emitted(), 0) << "no update before the first frame";
    struct frame {
        std::size_t phase;
        double time;
        double scale;
        int rings;
    };
    const std::vector<frame> frames{
        {0, 0.25, 1.0, 1},  {0, 0.5, 1.0, 2},   {0, 0.75, 1.0, 2},  {0, 1.0, 1.0, 3},
        {1, 0.0, 1.0, 3},  // past the phase: the next phase at time 0, nothing else changes
        {1, 0.25, 0.8125, 3}, {1, 0.5, 0.75, 3}, {1, 0.75, 0.8125, 3}, {1, 1.0, 1.0, 3},
        {0, 0.0, 1.0, 3},     {0, 0.25, 1.0, 4},  // the count starts again in the new phase 1
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        tick(0.25);  // the view framework updates the shown view
        EXPECT_EQ(tap->phases.phase(), frames[i].phase);
        EXPECT_DOUBLE_EQ(tap->phases.time(), frames[i].time);
        EXPECT_DOUBLE_EQ(tap->finger->scale().x, frames[i].scale);
        EXPECT_EQ(tap->rings->emitted(), frames[i].rings);
    }
    EXPECT_EQ(tap->rings->rings().size(), 1u) << "a ring lasts 0.6 s";
}

TEST_F(tutorial_overlays_test, the_tap_view_places_its_pieces_and_loses_a_phases_overshoot) {
    const vec2 at{0.3, 0.7};
    auto tap = ui::create_tap_view(at, pi / 4);
    const vec2 tip = tip_of(*tap->finger, ui::tutorial_overlay_assets::fingertip);
    EXPECT_NEAR(tip.x, at.x, 1e-12);
    EXPECT_NEAR(tip.y, at.y, 1e-12);
    EXPECT_EQ(tap->finger->pivot(), ui::tutorial_overlay_assets::fingertip) << "it turns about the fingertip";
    EXPECT_DOUBLE_EQ(tap->finger->rotation(), pi / 4);
    EXPECT_TRUE(tap->finger->shadow());
    EXPECT_EQ(tap->finger->shadow_offset(), (vec2{4, 4}));
    EXPECT_EQ(tap->finger->texture(), "ui/tutorial/tutorial_finger_ill:filtered");
    const auto rings = tap->rings->requested_origin();
    EXPECT_NEAR(rings.x + 0.125, at.x, 1e-12);
    EXPECT_NEAR(rings.y + 0.125 * ratio(), at.y, 1e-12);
    EXPECT_DOUBLE_EQ(tap->rings->ring_duration(), 0.6);
    EXPECT_EQ(tap->rings->particle_color(), (engine::color{1, 1, 1, 1}));

    // Frames of 0.5 s: only two rings before the phase ends.
    tap->update(0.5);
    tap->update(0.5);
    tap->update(0.5);
    EXPECT_EQ(tap->rings->emitted(), 2);
    EXPECT_EQ(tap->phases.phase(), 1u);
    // A jump past the phase's end: the next phase starts at 0, the overshoot is lost.
    tap->update(0.75);
    tap->update(0.75);
    EXPECT_EQ(tap->phases.phase(), 0u);
    EXPECT_DOUBLE_EQ(tap->phases.time(), 0.0);

    tap->set_pos({0.6, 0.2});
    const vec2 moved = tip_of(*tap->finger, ui::tutorial_overlay_assets::fingertip);
    EXPECT_NEAR(moved.x, 0.6, 1e-12);
    EXPECT_NEAR(moved.y, 0.2, 1e-12);
}

TEST_F(tutorial_overlays_test, the_swipe_arrow_points_along_the_swipe) {
    struct row {
        const char* name;
        vec2 from, to;
        double angle;
    };
    for (const auto& r : {row{"right to left", {0.8, 0.5}, {0.4, 0.5}, pi}, row{"left to right", {0.4, 0.5}, {0.8, 0.5}, 0.0},
                          row{"upwards", {0.5, 0.8}, {0.5, 0.4}, pi / 2}, row{"downwards", {0.5, 0.4}, {0.5, 0.8}, 3 * pi / 2}}) {
        SCOPED_TRACE(r.name);
        auto swipe = ui::create_swipe_view(r.from, r.to, pi / 4);
        EXPECT_NEAR(swipe->arrow_angle, r.angle, 1e-12);
        EXPECT_NEAR(swipe->arrow->rotation(), r.angle, 1e-12);
        EXPECT_DOUBLE_EQ(swipe->finger->rotation(), pi / 4) << "the finger keeps the caller's angle";
    }
}

// The card swipe from right to left, frames of 0.25 s.
TEST_F(tutorial_overlays_test, the_swipe_view_runs_its_four_phases_frame_by_frame) {
    const vec2 from{0.8, 0.5}, to{0.4, 0.5};
    auto swipe = ui::create_swipe_view(from, to, pi / 4);
    const vec2 size = sprite_size(ui::tutorial_overlay_assets::arrow);
    // The arrow's path, r = (-1, 0).
    EXPECT_NEAR(swipe->arrow_start.x, from.x - 2 * size.x, 1e-12);
    EXPECT_NEAR(swipe->arrow_start.y, from.y - size.y * 0.5, 1e-12);
    EXPECT_NEAR(swipe->arrow_end.x, to.x - 1.5 * size.x, 1e-12);
    EXPECT_NEAR(swipe->arrow_end.y, to.y - size.y * 0.5, 1e-12);
    // Built with one update at 0: the finger at the start, not yet visible.
    EXPECT_TRUE(swipe->arrow->hidden());
    EXPECT_TRUE(swipe->rings->hidden());
    EXPECT_DOUBLE_EQ(swipe->finger->opacity(), 0.0);

    window->add_subview(*swipe);
    auto finger_at = [&] { return tip_of(*swipe->finger, ui::tutorial_overlay_assets::fingertip); };
    auto arrow_at = [&](double f) { return swipe->arrow_start + (swipe->arrow_end - swipe->arrow_start) * f; };

    tick(0.25);  // phase 1 at 0.25
    EXPECT_NEAR(swipe->finger->opacity(), 0.25 / 0.3, 1e-12);
    EXPECT_NEAR(finger_at().x, from.x, 1e-12);
    tick(0.25);  // past 0.3: phase 2 at 0
    EXPECT_EQ(swipe->phases.phase(), 1u);
    EXPECT_TRUE(swipe->arrow->hidden()) << "nothing changes in the frame that moves on";
    tick(0.25);  // phase 2 at 0.25
    EXPECT_FALSE(swipe->arrow->hidden());
    EXPECT_FALSE(swipe->rings->hidden());
    EXPECT_EQ(swipe->rings->emitted(), 1);
    EXPECT_DOUBLE_EQ(swipe->arrow->opacity(), 0.25);
    EXPECT_NEAR(swipe->arrow->requested_origin().x, arrow_at(0.125).x, 1e-12);
    tick(0.25);
    tick(0.25);
    tick(0.25);  // phase 2 at 1.0
    EXPECT_EQ(swipe->rings->emitted(), 3);
    EXPECT_NEAR(swipe->arrow->requested_origin().x, arrow_at(0.5).x, 1e-12);
    tick(0.25);  // phase 3 at 0
    tick(0.75);  // phase 3 at 0.75: the finger three quarters along, pressed hardest
    EXPECT_EQ(swipe->phases.phase(), 2u);
    EXPECT_NEAR(finger_at().x, from.x + (to.x - from.x) * 0.75, 1e-12);
    EXPECT_DOUBLE_EQ(swipe->finger->opacity(), 1.0);
    EXPECT_NEAR(swipe->finger->scale().x, 0.8, 1e-12);
    EXPECT_NEAR(swipe->arrow->opacity(), 0.25, 1e-12);
    EXPECT_NEAR(swipe->arrow->requested_origin().x, arrow_at(0.875).x, 1e-12);
    tick(0.25);  // phase 3 at 1.0
    EXPECT_NEAR(swipe->finger->scale().x, 0.2 / 0.5625 * 0.0625 + 0.8, 1e-12);
    tick(0.25);  // phase 4 at 0
    tick(0.25);  // phase 4 at 0.25
    EXPECT_EQ(swipe->phases.phase(), 3u);
    EXPECT_TRUE(swipe->arrow->hidden());
    EXPECT_TRUE(swipe->finger->hidden());
    EXPECT_FALSE(swipe->rings->hidden()) << "the rings are left as they were";
    tick(0.25);
    tick(0.25);  // past 0.5: phase 1 again at 0
    tick(0.25);
    EXPECT_EQ(swipe->phases.phase(), 0u);
    EXPECT_FALSE(swipe->finger->hidden());
    EXPECT_TRUE(swipe->rings->hidden());
}

TEST_F(tutorial_overlays_test, pointing_overlays_take_no_touches_of_their_own) {
    auto finger = ui::create_tap_view(window->button->screen_rect().center(), pi);
    auto swipe = ui::create_swipe_view({0.6, 0.5}, {0.4, 0.5}, pi / 4);
    auto arrow = ui::create_arrow_view(window->button->screen_rect().center(), 0);
    window->add_subview(*finger);
    window->add_subview(*swipe);
    window->add_subview(*arrow);
    EXPECT_TRUE(tap(*window->button));
    EXPECT_EQ(window->button->click_count(), 1) << "the button under the finger gets the tap";
    EXPECT_NE(screen().find("overlay_sprite #finger [ui/tutorial/tutorial_finger_ill:filtered] turned 180 deg"), std::string::npos)
        << screen();
    window->remove_subview(*finger);
    finger->finalize();
    EXPECT_EQ(screen().find("turned 180 deg"), std::string::npos);
}

TEST_F(tutorial_overlays_test, the_brief_view_ignores_taps_for_two_thirds_of_a_second_then_pulses_its_hint) {
    auto brief = ui::create_brief_view("Sal", "Buy [color v='#00FF00']low[/color].", "ui/characters/ch_advisor_modal:filtered");
    install_closing_delegate(brief);
    ui::core::view_controller().show_modal_view(brief);
    EXPECT_EQ(brief->ui.hint->text(), text("KEY_TUTORIAL_TAP_TO_CONTINUE"));
    EXPECT_EQ(brief->ui.hint->text_color()->a, 0.0);
    // Frames of 0.125 s: the counter grows by 0.1875 a frame and reaches 1 in the sixth.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        tick(0.125);
        EXPECT_FALSE(brief->ui.root->enabled());
        EXPECT_EQ(brief->ui.hint->text_color()->a, 0.0);
        tap(*brief->ui.root);
        EXPECT_EQ(finished_calls, 0) << "a tap in the first 2/3 s does nothing";
    }
    tick(0.125);
    EXPECT_TRUE(brief->ui.root->enabled());
    const double a = 0.75 - 0.25 * std::cos(2 * pi * 0.125);
    EXPECT_NEAR(brief->ui.hint->text_color()->a, a, 1e-12);
    EXPECT_NEAR(brief->ui.hint->zoom(), 1 + 0.2 * (a - 0.5), 1e-12);
    tick(0.125 * 8 / 3);  // counter 1.625: alpha 0.75 - 0.25 cos(1.25 pi), below 1, zoom over 1
    EXPECT_NEAR(brief->ui.hint->text_color()->a, 0.75 - 0.25 * std::cos(2 * pi * 0.625), 1e-12);
    tap(*brief->ui.root);
    tap(*brief->ui.root);
    EXPECT_EQ(finished_calls, 1) << "the first tap after that finalizes it, once";
    EXPECT_FALSE(has_modal_views());
}

TEST_F(tutorial_overlays_test, the_brief_view_stands_the_character_on_its_line) {
    auto brief = ui::create_brief_view("Sal", "Hello", "ui/characters/ch_advisor_modal:filtered");
    const vec2 c = brief->ui.character->preferred_size();
    const double y = std::max(0.6, c.y);
    EXPECT_NEAR(brief->ui.character->requested_origin().x, (1 - c.x) / 2, 1e-12);
    EXPECT_NEAR(brief->ui.character->requested_origin().y, y - c.y, 1e-12);
    EXPECT_NEAR(brief->ui.frame->requested_origin().y, y, 1e-12);
    EXPECT_EQ(brief->ui.frame->texture(), "ui/modal_wide_window:filtered");
    EXPECT_EQ(brief->ui.text_box->texture(), "ui/frame_modal_light:filtered");
    const auto& cfg = ui::config();
    const auto box = brief->ui.text_box->margins();
    EXPECT_NEAR(brief->ui.text->requested_width().value_or(0), 1 - 4 * cfg.hspacing - box.left - box.right, 1e-12);
}

TEST_F(tutorial_overlays_test, the_police_brief_takes_a_tap_at_once_and_blinks_its_lights) {
    auto police = ui::create_brief_police_view("Detective", "You're busted.", std::string(ui::busted_modal::detective_picture));
    install_closing_delegate(police);
    ui::core::view_controller().show_modal_view(police);
    EXPECT_EQ(police->ui.title->text(), "Busted!");
    // Placement.
    const auto at = police->ui.character->requested_origin();
    EXPECT_NEAR(police->ui.red_light->requested_origin().x, at.x - 0.27, 1e-12);
    EXPECT_NEAR(police->ui.blue_light->requested_origin().x, at.x + 0.15, 1e-12);
    EXPECT_NEAR(police->ui.blue_light->requested_origin().y, at.y + 0.04, 1e-12);
    const double y = police->ui.frame->requested_origin().y;
    EXPECT_LE(y, 0.6);
    EXPECT_NEAR(at.y + police->ui.character->requested_height().value_or(0), y, 1e-12) << "the character stands on the frame";

    // The lights, sweep by sweep (0.5 s each, frames of 0.25 s): the left light at alpha v, the
    // right at 255 - v, each in the colour of its sweep.
    auto check = [&](int sweep, double v) {
        SCOPED_TRACE("sweep " + std::to_string(sweep) + " value " + std::to_string(v));
        auto l = ui::busted_modal::left_light_color(sweep), r = ui::busted_modal::right_light_color(sweep);
        l.a = v / 255;
        r.a = (255 - v) / 255;
        EXPECT_EQ(police->ui.red_light->tint(), l);
        EXPECT_EQ(police->ui.blue_light->tint(), r);
    };
    // A frame shows the value at the progress the sweep had when the frame began.
    check(1, 255);  // the update at build
    tick(0.25);
    check(1, 255);
    tick(0.25);
    check(1, 127.5);
    tick(0.25);
    check(1, 0);  // the first sweep ends; the second runs back from 0
    tick(0.25);
    check(2, 0);
    tick(0.25);
    check(2, 127.5);
    tick(0.25);
    tick(0.25);
    check(3, 255);

    tap(*police->ui.root);
    EXPECT_EQ(finished_calls, 1);

    auto fresh = ui::create_brief_police_view("Detective", "Again.", std::string(ui::busted_modal::detective_picture));
    install_closing_delegate(fresh);
    ui::core::view_controller().show_modal_view(fresh);
    tap(*fresh->ui.root);
    EXPECT_EQ(finished_calls, 2) << "a tap in its very first frame closes it";
}

TEST_F(tutorial_overlays_test, the_arrow_view_bobs_towards_its_point) {
    const vec2 at{0.5, 0.5};
    auto view = ui::create_arrow_view(at, 0);
    const vec2 size = sprite_size(ui::tutorial_overlay_assets::arrow);
    const vec2 rest = at - vec2{size.x, size.y / 2};
    const vec2 m{0.25 * size.x * std::cos(pi), -0.25 * size.x * std::sin(pi) * ratio()};
    EXPECT_NEAR(view->arrow->requested_origin().x, rest.x + m.x, 1e-12) << "elapsed 0: the full offset";
    view->update(0.3);
    EXPECT_NEAR(view->arrow->requested_origin().x, rest.x, 1e-12) << "half the bob: at rest";
    view->update(0.3);
    EXPECT_NEAR(view->arrow->requested_origin().x, rest.x + m.x, 1e-12) << "every 0.6 s";
}

}  // namespace
