/*
 * Checks that a set of four colours reaches an engine button as its normal and pressed tints. The
 * tests put a preset or a hand-made set on headless buttons with set_button_colors, then read it
 * back three ways: the button's history of colour calls, its per-state getters and its one-line
 * dump. The preset values are spelled out once as literal RGBA numbers, so a changed shade fails
 * here. A touch test then follows which tint is current while a button is held.
 */
#include "game/scripts/ui/button_colors.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/button.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "tests/support/headless.hpp"

namespace {

using ui::rgba8;
using state = engine::tintable_button::state;

class button_colors_test : public velmora_test::headless {
protected:
    // The universal buttons are engine text and container buttons.
    static std::vector<std::shared_ptr<engine::tintable_button>> buttons() {
        // Both buttons are made afresh on each call, so a preset put on in one pass of the loop
        // leaves nothing in the colour history of the next.
        auto text = std::make_shared<engine::text_button>();
        text->set_text("OK");
        text->set_texture("ui/equipment/btn_64_universal:filtered");
        auto container = std::make_shared<engine::container_button>();
        container->set_texture("ui/button_universal:filtered");
        return {text, container};
    }
    // Goes through to_color and color_hex, so an expected line has the same spelling as the
    // history entry it is compared with.
    static std::string hex(rgba8 c) { return engine::color_hex(c.to_color()); }
};

TEST_F(button_colors_test, each_preset_goes_on_a_real_button_normal_then_pressed_primary_then_secondary) {
    for (const char* name : {"orange", "green", "blue", "red"}) {
        // find gives null for a name it does not know, so the loop above may list only existing
        // presets; the_four_presets asserts that these four are found.
        const auto& preset = *ui::button_colors.find(name);
        for (const auto& btn : buttons()) {
            ui::set_button_colors(*btn, preset);
            // The whole vector is compared, so the order of the calls counts as well as their
            // values: both normal colours first, then both pressed ones, and no fifth call.
            EXPECT_EQ(btn->color_history(), (std::vector<std::string>{
                                                 "primary normal " + hex(preset.primary0),
                                                 "secondary normal " + hex(preset.secondary0),
                                                 "primary pressed " + hex(preset.primary1),
                                                 "secondary pressed " + hex(preset.secondary1),
                                             }))
                << name << " on " << btn->kind();
            // The history only shows what was called; the getters show what the button kept for
            // each state.
            EXPECT_EQ(btn->primary_color(state::normal), preset.primary0.to_color()) << name;
            EXPECT_EQ(btn->secondary_color(state::normal), preset.secondary0.to_color()) << name;
            EXPECT_EQ(btn->primary_color(state::pressed), preset.primary1.to_color()) << name;
            EXPECT_EQ(btn->secondary_color(state::pressed), preset.secondary1.to_color()) << name;
        }
    }
}

TEST_F(button_colors_test, the_screen_dump_shows_the_colours_once_set) {
    auto btn = std::make_shared<engine::text_button>();
    btn->set_text("Ditch");
    btn->set_texture("ui/button_universal:filtered");
    // A button without colours has no tint part in its dump at all.
    EXPECT_EQ(engine::dump_line(*btn), "text_button \"Ditch\" [ui/button_universal:filtered]");
    ui::set_button_colors(*btn, ui::button_colors.red);
    // Each channel is two hex digits with alpha last: red's primary0 of 230, 98, 54, 255 becomes
    // E6, 62, 36, FF. Within a state the primary stands before the slash and the secondary after
    // it.
    EXPECT_EQ(engine::dump_line(*btn),
              "text_button \"Ditch\" [ui/button_universal:filtered] tint normal #E66236FF/#B02121FF pressed "
              "#FF691FFF/#E21212FF");
    // With one colour set, the state without colours is left out and the missing primary of the
    // other state prints as a dash.
    auto only_one = std::make_shared<engine::container_button>();
    only_one->set_secondary_color(state::pressed, rgba8{1, 2, 3, 4}.to_color());
    EXPECT_EQ(engine::dump_line(*only_one), "container_button tint pressed -/#01020304");
}

TEST_F(button_colors_test, the_four_presets) {
    struct row {
        const char* name;
        ui::button_color_set colors;
    };
    for (const auto& r : {
             // The four groups are primary0, secondary0, primary1, secondary1, so the third and
             // fourth are the pressed pair.
             row{"orange", {{255, 190, 56, 255}, {209, 97, 10, 255}, {255, 190, 56, 255}, {209, 97, 10, 255}}},
             row{"green", {{38, 228, 96, 255}, {15, 168, 23, 255}, {38, 228, 96, 255}, {15, 168, 23, 255}}},
             row{"blue", {{24, 159, 223, 255}, {29, 127, 189, 255}, {24, 159, 223, 255}, {29, 127, 189, 255}}},
             row{"red", {{230, 98, 54, 255}, {176, 33, 33, 255}, {255, 105, 31, 255}, {226, 18, 18, 255}}},
         }) {
        const auto* preset = ui::button_colors.find(r.name);
        ASSERT_NE(preset, nullptr) << r.name;
        EXPECT_EQ(*preset, r.colors) << r.name;
    }
    // An unknown name gives null, with no fallback to another preset.
    EXPECT_EQ(ui::button_colors.find("purple"), nullptr);
}

TEST_F(button_colors_test, only_red_changes_when_pressed) {
    for (const auto* preset : {&ui::button_colors.orange, &ui::button_colors.green, &ui::button_colors.blue}) {
        EXPECT_EQ(preset->primary0, preset->primary1);
        EXPECT_EQ(preset->secondary0, preset->secondary1);
    }
    // What a real button shows before and while it is held down.
    auto shown = [](const engine::tintable_button& b) {
        // Both getters are dereferenced, so the button must already have both colours for its
        // current state. The pair holds copies, which lets green_up below keep the look from
        // before the touch.
        return std::pair{*b.primary_color(b.current_state()), *b.secondary_color(b.current_state())};
    };
    auto green = std::make_shared<engine::text_button>();
    ui::set_button_colors(*green, ui::button_colors.green);
    auto red = std::make_shared<engine::text_button>();
    ui::set_button_colors(*red, ui::button_colors.red);
    const auto green_up = shown(*green);
    EXPECT_EQ(shown(*red), std::pair(rgba8{230, 98, 54, 255}.to_color(), rgba8{176, 33, 33, 255}.to_color()));
    green->touch_began({});
    red->touch_began({});
    // Checked first, because the unchanged green would also pass if the touch had never pressed a
    // button.
    ASSERT_EQ(red->current_state(), state::pressed);
    EXPECT_EQ(shown(*green), green_up);
    EXPECT_EQ(shown(*red), std::pair(rgba8{255, 105, 31, 255}.to_color(), rgba8{226, 18, 18, 255}.to_color()));
    // Cancelling a touch, as opposed to ending it, must also bring the button back to its normal
    // state.
    red->touch_cancelled();
    EXPECT_EQ(red->current_state(), state::normal);
}

TEST_F(button_colors_test, any_record_with_the_four_fields_can_be_put_on) {
    auto btn = std::make_shared<engine::container_button>();
    ui::button_color_set own{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ui::set_button_colors(*btn, own);
    ASSERT_EQ(btn->color_history().size(), 4u);
    // Channels are scaled by 255, so the fourth group 13, 14, 15, 16 has to arrive as 13/255 to
    // 16/255 in the pressed secondary colour. Sixteen different numbers make any swap of fields or
    // channels visible.
    EXPECT_EQ(btn->secondary_color(state::pressed), (engine::color{13 / 255.0, 14 / 255.0, 15 / 255.0, 16 / 255.0}));
}

}  // namespace
