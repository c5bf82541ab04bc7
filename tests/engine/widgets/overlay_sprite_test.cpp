// The overlay kinds: sprites that turn, fade and cast a shadow without changing their
// rectangle, rings that live their duration on the frame clock, and a layer of them that lets
// every touch through to what lies below.

#include "engine/widgets/overlay_sprite.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/widgets/button.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "tests/support/headless.hpp"

namespace {

class overlay_sprite_test : public velmora_test::headless {};

TEST_F(overlay_sprite_test, a_sprite_turns_fades_and_casts_a_shadow_without_moving_its_rectangle) {
    auto s = std::make_shared<engine::overlay_sprite>();
    s->set_id("finger");
    s->set_texture("ui/tutorial/tutorial_finger_ill:filtered");
    s->set_origin(0.2, 0.3);
    // Taken before any effect is set, to compare with the rectangle after all of them.
    const engine::rect before = s->screen_rect();
    // No size was set, so the sprite takes its texture's.
    EXPECT_EQ(before.size, engine::widget_toolkit().texture("ui/tutorial/tutorial_finger_ill:filtered").size);
    s->set_rotation(std::numbers::pi / 2);
    s->set_shadow(true);
    s->set_shadow_offset({4, 4});
    s->set_opacity(1.5);
    EXPECT_EQ(s->opacity(), 1.0) << "clamped";
    // Comparisons with NaN are false, so it slips through a plain clamp to a range and needs a
    // rule of its own.
    s->set_opacity(std::nan(""));
    EXPECT_EQ(s->opacity(), 1.0) << "a value that is no number is taken as opaque";
    s->set_opacity(0.25);
    EXPECT_EQ(s->screen_rect(), before);
    // The rotation is given in radians and dumped in degrees, so half of pi reads as 90.
    EXPECT_EQ(engine::dump_line(*s),
              "overlay_sprite #finger [ui/tutorial/tutorial_finger_ill:filtered] turned 90 deg opacity 0.25 shadow 4,4");
}

TEST_F(overlay_sprite_test, rings_live_their_duration_on_the_frame_clock) {
    engine::focus_rings r;
    r.set_ring_duration(0.6);
    r.emit();
    // The steps are sums of powers of two, which doubles hold exactly; the ages below can
    // therefore be compared without a tolerance.
    tick(0.25);
    r.emit();
    // Ages are listed with the oldest ring first.
    EXPECT_EQ(r.rings(), (std::vector<double>{0.25, 0.0}));
    tick(0.25);
    tick(0.125);
    // The first ring would be 0.25 + 0.25 + 0.125 = 0.625 s old, past its 0.6 s, while the second
    // is at 0.375 s.
    EXPECT_EQ(r.rings(), (std::vector<double>{0.375})) << "the first ring is over at 0.6 s";
    // Counts the rings ever sent out, including those already over.
    EXPECT_EQ(r.emitted(), 2);
    tick(0.25);
    EXPECT_TRUE(r.rings().empty());
    EXPECT_NE(engine::dump_line(r).find("rings 0.6 s #FFFFFFFF (0 rings)"), std::string::npos) << engine::dump_line(r);
}

TEST_F(overlay_sprite_test, a_layer_of_overlays_lets_touches_through) {
    auto root = std::make_shared<engine::widget>();
    root->set_size(1, 1);
    auto below = std::make_shared<engine::text_button>();
    below->set_origin(0.4, 0.4);
    below->set_size(0.2, 0.2);
    root->add_child(below);
    auto layer = std::make_shared<engine::overlay_layer>();
    layer->set_size(1, 1);
    auto sprite = std::make_shared<engine::overlay_sprite>();
    sprite->set_origin(0.4, 0.4);
    sprite->set_size(0.2, 0.2);
    layer->add_child(sprite);
    layer->add_child(std::make_shared<engine::focus_rings>());
    root->add_child(layer);
    // The layer was added last and its sprite covers the button's exact rectangle, yet the search
    // goes through both to the button.
    EXPECT_EQ(root->touch_target({0.5, 0.5}), below.get());
    // The layer covers the whole root but is no target itself, so a spot with only the layer above
    // it has none.
    EXPECT_EQ(root->touch_target({0.9, 0.9}), nullptr);
}

TEST_F(overlay_sprite_test, the_kinds_take_their_properties_by_name) {
    // A kind that is not registered under its name would come back as null.
    for (const char* kind : {"overlay_layer", "overlay_sprite", "focus_rings"})
        EXPECT_NE(engine::widget_kinds().widget(kind), nullptr) << kind;
}

}  // namespace
