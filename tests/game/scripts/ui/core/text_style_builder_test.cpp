/*
 * Checks that the builder gathers font, colour, outline and shadow settings through chained
 * setters and that build() turns them into an engine style. Setters change the builder in place,
 * while build() applies outline, shadow and secondary colour in that fixed order, leaving out
 * outline or shadow when it is off. The style's history() records the calls made on it, which lets
 * the tests see both the order and the skipped steps. A finished style is independent of the
 * builder, so either can change without affecting the other.
 */
#include "game/scripts/ui/core/text_style_builder.hpp"

#include <gtest/gtest.h>

#include "tests/support/headless.hpp"

namespace {

using engine::color_rgba;
using ui::core::text_style_builder;

class text_style_builder_test : public velmora_test::headless {};

const engine::color cream = color_rgba(238, 227, 207);

TEST_F(text_style_builder_test, a_description_never_changed_builds_a_plain_style) {
    text_style_builder d(12, cream, "Dimbo Regular.ttf");
    // Channels here run from 0 to 1, unlike the 0 to 255 of color_rgba, so this is opaque black
    // and appears in the history as #000000FF.
    EXPECT_EQ(d.secondary_color(), (engine::color{0, 0, 0, 1}));
    EXPECT_EQ(d.outline_radius(), 1);
    EXPECT_EQ(d.shadow_offset(), (engine::vec2{1, 1}));
    EXPECT_FALSE(d.dpi_dependent());

    auto s = d.build();
    EXPECT_EQ(s->size(), 12);
    EXPECT_EQ(s->primary_color(), cream);
    EXPECT_EQ(s->font(), "Dimbo Regular.ttf");
    EXPECT_EQ(s->unit(), engine::font_unit::device_independent);
    EXPECT_FALSE(s->outline_enabled());
    EXPECT_FALSE(s->shadow_enabled());
    EXPECT_EQ(s->secondary_color(), (engine::color{0, 0, 0, 1}));
    // Only the secondary colour is set: outline and shadow steps did not run.
    EXPECT_EQ(s->history(), (std::vector<std::string>{"set_secondary_color #000000FF"}));
}

TEST_F(text_style_builder_test, setters_chain_and_build_in_the_fixed_order) {
    auto s = text_style_builder(14, color_rgba(255, 255, 255), "Dimbo Regular.ttf")
                 .setup_outline(true)
                 .setup_shadow(true, engine::vec2{3, 3})
                 .set_secondary_color(color_rgba(0, 0, 0, 160))
                 .set_dpi_dependent(true)
                 .build();
    EXPECT_EQ(s->unit(), engine::font_unit::points);
    // The radius 1 is the default, as setup_outline got none, and alpha 160 is A0 in hex. The
    // secondary colour comes last, and the dpi setting leaves no entry: it shows in unit()
    // instead.
    EXPECT_EQ(s->history(), (std::vector<std::string>{"set_outline_radius 1", "enable_outline true", "set_shadow_offset 3,3",
                                                     "enable_shadow true", "set_secondary_color #000000A0"}));
}

TEST_F(text_style_builder_test, optional_arguments_keep_the_current_values) {
    struct row {
        bool outline;
        std::optional<double> radius;
        bool shadow;
        std::optional<engine::vec2> offset;
        double want_radius;
        engine::vec2 want_offset;
    };
    // The last row switches both effects off yet passes values: the builder must still store
    // radius 3 and offset 4,4 for a later switch-on.
    const row rows[] = {
        {true, std::nullopt, true, std::nullopt, 1, {1, 1}},
        {true, 2.0, true, engine::vec2{2, 3}, 2, {2, 3}},
        {false, 3.0, false, engine::vec2{4, 4}, 3, {4, 4}},
    };
    for (const auto& r : rows) {
        // A fresh builder for each row, since a radius left from the row before would hide a wrong
        // default.
        text_style_builder d(10, cream, "HelveticaNeue.ttf");
        d.setup_outline(r.outline, r.radius).setup_shadow(r.shadow, r.offset);
        EXPECT_EQ(d.outline_radius(), r.want_radius);
        EXPECT_EQ(d.shadow_offset(), r.want_offset);
        EXPECT_EQ(d.outline_enabled(), r.outline);
        auto s = d.build();
        EXPECT_EQ(s->outline_enabled(), r.outline);
        EXPECT_EQ(s->shadow_enabled(), r.shadow);
        // With the outline off, build() never hands the radius to the style, so there is nothing
        // to compare.
        if (r.outline) {
            EXPECT_EQ(s->outline_radius(), r.want_radius);
        }
    }
    // A later call without a radius keeps the one set before.
    text_style_builder d(10, cream, "HelveticaNeue.ttf");
    d.setup_outline(true, 2.0).setup_outline(true);
    EXPECT_EQ(d.outline_radius(), 2);
}

TEST_F(text_style_builder_test, every_build_is_a_new_style_and_later_changes_affect_only_later_builds) {
    text_style_builder d(16, cream, "Curse Casual.ttf");
    d.setup_outline(true);
    // Built between the two setup calls, so it has the outline but not the shadow.
    auto before = d.build();
    d.setup_shadow(true, engine::vec2{2, 2});
    auto after = d.build();
    EXPECT_NE(before.get(), after.get());
    EXPECT_FALSE(before->shadow_enabled());
    EXPECT_TRUE(after->shadow_enabled());
    // They differ only in the shadow.
    before->set_shadow_offset({2, 2});
    before->enable_shadow();
    // The two styles received their calls in different orders, so equality has to rest on the
    // settings and not on the history.
    EXPECT_EQ(*before, *after);
    // Changing one built style leaves the next build alone.
    after->set_primary_color(color_rgba(1, 2, 3));
    EXPECT_EQ(d.build()->primary_color(), cream);
}

}  // namespace
