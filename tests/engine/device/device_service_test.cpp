/*
 * Exercises the device service through engine::device(): the screen metrics it starts with,
 * replacing and resetting them, the device facts, and the record of what was opened. The first
 * test asserts defaults without setting anything, so it depends on the service being in its reset
 * state when a test body begins. Later tests change that shared state and then read it back
 * through the same accessor. The last one pairs the two URL predicates with open_url, which
 * records an accepted address and logs a refused one.
 */
#include "engine/device/device_service.hpp"

#include <gtest/gtest.h>

#include "engine/core/assertion.hpp"
#include "engine/core/build_info.hpp"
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
    // Only width and height change here: 480x800 becomes 320x480 while the dpi of 240 and the
    // scale of 1.5 stay from the call before.
    engine::device().set_screen_size(320, 480);
    EXPECT_EQ(engine::device().screen(), (engine::screen_metrics{320, 480, 240, 1.5}));
    // The service is fetched again on each line of this test, so no reference is held across the
    // reset.
    engine::reset_services();
    EXPECT_EQ(engine::device().screen(), engine::screen_metrics{});
}

TEST_F(device_service_test, a_screen_without_pixels_is_refused) {
    struct bad_case {
        engine::screen_metrics metrics;
    };
    // Each row spoils one field and keeps the others valid: zero width, negative height, zero dpi,
    // zero scale. A throw can then only come from that field.
    for (const auto& c : {bad_case{{0, 960, 326, 2}}, bad_case{{640, -1, 326, 2}}, bad_case{{640, 960, 0, 2}},
                          bad_case{{640, 960, 326, 0}}}) {
        EXPECT_THROW(engine::device().set_screen(c.metrics), util::assertion_error);
    }
    // A refused set must leave the earlier metrics whole, with no field taken over before the
    // check fails.
    EXPECT_EQ(engine::device().screen(), engine::screen_metrics{});
}

}  // namespace

namespace {

using engine::device_opening;

TEST_F(device_service_test, tests_set_the_device_facts) {
    auto& d = engine::device();
    EXPECT_EQ(d.facts(), engine::device_facts{});
    EXPECT_EQ(d.network_type(), engine::network_wifi);
    d.set_facts({engine::network_mobile, "iPhone8,1", "iOS", "16.4", "unique-1"});
    // Overrides one field of the facts just set; the id, name and version checked below must
    // survive it.
    d.set_network_type(engine::network_none);
    // Compared with a plain 0 to pin the numeric value of network_none, not just its name.
    EXPECT_EQ(d.network_type(), 0);
    EXPECT_EQ(d.device_id(), "iPhone8,1");
    EXPECT_EQ(d.os_name(), "iOS");
    EXPECT_EQ(d.os_version(), "16.4");
    EXPECT_EQ(d.unique_id(), "unique-1");
    EXPECT_FALSE(d.debug());
    // The flag is not one of the device facts: the same reference d answers false before this line
    // and true after it, so it is read at the time of the call.
    engine::build().debug = true;
    EXPECT_TRUE(d.debug()) << "the engine's debug flag";
}

TEST_F(device_service_test, openings_are_recorded_in_call_order) {
    auto& d = engine::device();
    EXPECT_TRUE(d.open_url("https://www.example.com/page?a=1&b=2"));
    d.open_network_settings();
    EXPECT_TRUE(d.open_url("mailto:support@example.com?subject=Hi%20there"));
    d.open_location_settings();
    const std::vector<device_opening> expected = {
        {device_opening::kind::url, "https://www.example.com/page?a=1&b=2"},
        {device_opening::kind::network_settings, ""},
        {device_opening::kind::url, "mailto:support@example.com?subject=Hi%20there"},
        {device_opening::kind::location_settings, ""},
    };
    EXPECT_EQ(d.opened(), expected);
    EXPECT_EQ(describe(d.opened()[1]), "network settings");
    EXPECT_EQ(describe(d.opened()[0]), "url https://www.example.com/page?a=1&b=2");
}

TEST_F(device_service_test, what_is_no_url_is_refused_and_logged) {
    struct url_case {
        std::string url;
        bool openable;
        bool web;
    };
    const url_case cases[] = {
        {"https://example.com", true, true},
        {"HTTP://example.com/x", true, true},
        {"mailto:a@b.c", true, false},
        {"market://details?id=x", true, false},
        {"javascript:alert(1)", true, false},
        {"", false, false},
        {"https:", false, false},
        {"example.com/page", false, false},
        {"://x", false, false},
        {"https://a b", false, false},
        {"https://a\nb", false, false},
        {"https://a;$(rm${IFS}-rf${IFS}x)", true, true},  // handed over as one argument: no shell reads it
        {"1http://x", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::openable_url(c.url), c.openable) << c.url;
        EXPECT_EQ(engine::is_web_url(c.url), c.web) << c.url;
    }
    auto& d = engine::device();
    d.clear_opened();
    EXPECT_FALSE(d.open_url("https://a b"));
    EXPECT_FALSE(d.open_url(""));
    EXPECT_TRUE(d.opened().empty());
    // The table above also holds refused addresses, so a count of exactly two shows that the
    // predicates log no errors themselves; only open_url does.
    EXPECT_EQ(log_texts(engine::log_level::error).size(), 2u);
}

}  // namespace
