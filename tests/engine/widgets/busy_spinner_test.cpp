// The busy spinner: a fixed square that layouts never stretch, turning on the frame clock.

#include "engine/widgets/busy_spinner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/widgets/layout.hpp"
#include "engine/widgets/text_label.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "tests/support/headless.hpp"

namespace {

constexpr double eps = 1e-9;

class busy_spinner_test : public velmora_test::headless {};

TEST_F(busy_spinner_test, is_a_square_of_its_diameter_that_layouts_do_not_stretch) {
    auto spinner = std::make_shared<engine::busy_spinner>();
    // 24 units on a screen of 360 x 640 units.
    EXPECT_NEAR(spinner->preferred_size().x, 24.0 / 360, eps);
    EXPECT_NEAR(spinner->preferred_size().y, 24.0 / 640, eps);
    spinner->set_diameter(36);
    EXPECT_NEAR(spinner->preferred_size().x, 0.1, eps);

    // In a tall, wide row beside a stretching label it keeps its own size.
    auto holder = std::make_shared<engine::widget>();
    auto row = std::make_shared<engine::horizontal_layout>();
    auto label = std::make_shared<engine::text_label>();
    label->set_hsize_policy(engine::size_policy::expanding);
    row->add_widget(spinner);
    row->add_widget(label);
    holder->set_layout(row);
    holder->set_size(1, 0.5);
    holder->update_layout();
    EXPECT_NEAR(spinner->geometry().size.x, 0.1, eps);
    EXPECT_NEAR(spinner->geometry().size.y, 36.0 / 640, eps);
    EXPECT_EQ(engine::dump_line(*spinner), "busy_spinner");
}

// How far apart two angles are around the circle.
double apart(double a, double b) {
    double d = std::fmod(std::abs(a - b), 360);
    return std::min(d, 360 - d);
}

TEST_F(busy_spinner_test, turns_once_a_turn_time_on_the_frame_clock) {
    tick(0.3);  // made later than the clock's start: it turns from where it was made
    auto spinner = std::make_shared<engine::busy_spinner>();
    EXPECT_DOUBLE_EQ(spinner->angle(), 0);
    tick(0.25);
    EXPECT_NEAR(spinner->angle(), 90, 1e-6);
    tick(0.25, 3);
    EXPECT_NEAR(apart(spinner->angle(), 0), 0, 1e-6);
    tick(0.125);
    EXPECT_NEAR(spinner->angle(), 45, 1e-6);

    // A new turn time goes on from the angle the wheel has.
    spinner->set_turn_time(2);
    EXPECT_NEAR(spinner->angle(), 45, 1e-6);
    tick(0.5);
    EXPECT_NEAR(spinner->angle(), 135, 1e-6);
    spinner->set_turn_time(0);
    tick(1);
    EXPECT_NEAR(spinner->angle(), 135, 1e-6) << "still";

    // Over many frames of an odd length the angle stays within one turn.
    spinner->set_turn_time(0.7);
    for (int i = 0; i < 500; ++i) {
        tick(1.0 / 60);
        ASSERT_GE(spinner->angle(), 0);
        ASSERT_LT(spinner->angle(), 360);
    }
}

}  // namespace
