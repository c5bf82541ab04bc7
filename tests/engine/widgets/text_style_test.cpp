/*
 * Checks the text style value, the registry that hands styles out by name, and the colour helpers.
 * A style keeps its looks and, apart from them, a log of setter calls; comparison uses the looks
 * only. The registry makes nothing itself: it passes each name to the installed provider and notes
 * both the request and any miss.
 */
#include "engine/widgets/text_style.hpp"

#include <gtest/gtest.h>

#include "tests/support/headless.hpp"

namespace {

using engine::color_rgba;
using engine::text_style;

class text_style_test : public velmora_test::headless {};

TEST_F(text_style_test, starts_plain_with_black_secondary_colour) {
    text_style s(12, color_rgba(238, 227, 207), "Dimbo Regular.ttf");
    EXPECT_EQ(s.size(), 12);
    EXPECT_EQ(s.font(), "Dimbo Regular.ttf");
    EXPECT_EQ(s.unit(), engine::font_unit::device_independent);
    EXPECT_FALSE(s.dpi_dependent());
    EXPECT_FALSE(s.outline_enabled());
    EXPECT_FALSE(s.shadow_enabled());
    EXPECT_EQ(s.outline_radius(), 1);
    EXPECT_EQ(s.shadow_offset(), (engine::vec2{1, 1}));
    EXPECT_EQ(s.secondary_color(), (engine::color{0, 0, 0, 1}));
    EXPECT_TRUE(s.history().empty());
}

TEST_F(text_style_test, records_setter_calls_in_order_and_compares_by_looks) {
    text_style a(14, color_rgba(255, 255, 255), "Dimbo Regular.ttf", engine::font_unit::points);
    a.set_outline_radius(1);
    a.enable_outline();
    a.set_shadow_offset({3, 3});
    a.enable_shadow();
    a.set_secondary_color(color_rgba(0, 0, 0, 160));
    // A call is recorded even when it changes nothing, as with the radius that already was 1. The
    // alpha of 160 is A0 in hexadecimal.
    EXPECT_EQ(a.history(), (std::vector<std::string>{"set_outline_radius 1", "enable_outline true", "set_shadow_offset 3,3",
                                                     "enable_shadow true", "set_secondary_color #000000A0"}));
    EXPECT_TRUE(a.dpi_dependent());
    EXPECT_EQ(a.describe(), "Dimbo Regular.ttf 14pt #FFFFFFFF outline 1 shadow 3,3 on #000000A0");

    text_style b(14, color_rgba(255, 255, 255), "Dimbo Regular.ttf", engine::font_unit::points);
    b.enable_shadow();
    b.enable_outline();
    b.set_shadow_offset({3, 3});
    b.set_secondary_color(color_rgba(0, 0, 0, 160));
    // The radius was never set on b, but its default of 1 matches a.
    EXPECT_EQ(a, b);  // same looks, other order of making
    b.set_shadow_offset({2, 2});
    EXPECT_FALSE(a == b);
}

TEST_F(text_style_test, provider_answers_by_name_and_records_requests_and_misses) {
    auto& registry = engine::text_styles();
    EXPECT_FALSE(registry.has_provider());
    EXPECT_EQ(registry.find("small"), nullptr);  // no provider yet

    int made = 0;
    // The lambda counts into a local of this test, so it must not be called once the test has
    // returned.
    registry.set_provider([&](std::string_view name) -> engine::text_style_ptr {
        if (name != "small") return nullptr;
        ++made;
        return std::make_shared<text_style>(10, color_rgba(238, 227, 207), "Dimbo Regular.ttf");
    });
    auto first = registry.find("small");
    auto second = registry.find("small");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 10);
    // Compares the pointers, not the looks, which are the same.
    EXPECT_NE(first, second);  // every asker owns its own style
    EXPECT_EQ(made, 2);
    EXPECT_EQ(registry.find("nope"), nullptr);
    // The first entry is the question asked before a provider was set; it counts as a request and
    // also as a miss.
    EXPECT_EQ(registry.requests(), (std::vector<std::string>{"small", "small", "small", "nope"}));
    EXPECT_EQ(registry.misses(), (std::vector<std::string>{"small", "nope"}));

    registry.reset_provider();
    EXPECT_EQ(registry.find("small"), nullptr);
}

TEST_F(text_style_test, colour_helpers) {
    EXPECT_EQ(engine::color_hex(color_rgba(255, 208, 19)), "#FFD013FF");
    // Channels are fractions here: 2 is cut to 1, -1 to 0, and 0.5 of 255 is 127.5, rounded up to
    // 128 or 80 in hexadecimal.
    EXPECT_EQ(engine::color_hex(engine::color{2, -1, 0.5, 1}), "#FF0080FF");  // clamped
}

}  // namespace
