#include "engine/device/device_service.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/core/service.hpp"
#include "tests/support/headless.hpp"

namespace {

using device_service_test = velmora_test::headless;

TEST_F(device_service_test, starts_as_a_portrait_retina_phone) {
    const auto& d = engine::device();
    EXPECT_EQ(d.screen_width(), 640);
    EXPECT_EQ(d.screen_height(), 960);
    EXPECT_EQ(d.screen_size(), (engine::vec2{640, 960}));
    EXPECT_DOUBLE_EQ(d.dpi(), 326);
    EXPECT_DOUBLE_EQ(d.scale(), 2);
}

TEST_F(device_service_test, tests_set_the_screen_and_a_reset_restores_it) {
    engine::device().set_screen({480, 800, 240, 1.5});
    EXPECT_EQ(engine::device().screen(), (engine::screen_metrics{480, 800, 240, 1.5}));
    engine::device().set_screen_size(320, 480);
    EXPECT_EQ(engine::device().screen(), (engine::screen_metrics{320, 480, 240, 1.5}));
    engine::reset_services();
    EXPECT_EQ(engine::device().screen(), engine::screen_metrics{});
}

TEST_F(device_service_test, a_screen_without_pixels_is_refused) {
    struct bad_case {
        engine::screen_metrics metrics;
    };
    for (const auto& c : {bad_case{{0, 960, 326, 2}}, bad_case{{640, -1, 326, 2}}, bad_case{{640, 960, 0, 2}},
                          bad_case{{640, 960, 326, 0}}}) {
        EXPECT_THROW(engine::device().set_screen(c.metrics), util::assertion_error);
    }
    EXPECT_EQ(engine::device().screen(), engine::screen_metrics{});
}

}  // namespace
