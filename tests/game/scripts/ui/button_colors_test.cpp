#include "game/scripts/ui/button_colors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::rgba8;

// A tintable button that records each colour it is given.
struct recording_button {
    enum class state { normal, pressed, disabled };
    struct call {
        std::string what;
        state s;
        engine::color c;
        friend bool operator==(const call&, const call&) = default;
    };
    std::vector<call> calls;
    void set_primary_color(state s, engine::color c) { calls.push_back({"primary", s, c}); }
    void set_secondary_color(state s, engine::color c) { calls.push_back({"secondary", s, c}); }
};

using state = recording_button::state;

TEST(button_colors, set_button_colors_sets_normal_then_pressed_primary_then_secondary) {
    recording_button btn;
    ui::set_button_colors(btn, ui::button_colors.red);
    EXPECT_EQ(btn.calls, (std::vector<recording_button::call>{
                             {"primary", state::normal, rgba8{230, 98, 54, 255}.to_color()},
                             {"secondary", state::normal, rgba8{176, 33, 33, 255}.to_color()},
                             {"primary", state::pressed, rgba8{255, 105, 31, 255}.to_color()},
                             {"secondary", state::pressed, rgba8{226, 18, 18, 255}.to_color()},
                         }));
}

TEST(button_colors, the_four_presets) {
    struct row {
        const char* name;
        ui::button_color_set colors;
    };
    for (const auto& r : {
             row{"orange", {{255, 190, 56, 255}, {209, 97, 10, 255}, {255, 190, 56, 255}, {209, 97, 10, 255}}},
             row{"green", {{38, 228, 96, 255}, {15, 168, 23, 255}, {38, 228, 96, 255}, {15, 168, 23, 255}}},
             row{"blue", {{24, 159, 223, 255}, {29, 127, 189, 255}, {24, 159, 223, 255}, {29, 127, 189, 255}}},
             row{"red", {{230, 98, 54, 255}, {176, 33, 33, 255}, {255, 105, 31, 255}, {226, 18, 18, 255}}},
         }) {
        const auto* preset = ui::button_colors.find(r.name);
        ASSERT_NE(preset, nullptr) << r.name;
        EXPECT_EQ(*preset, r.colors) << r.name;
    }
    EXPECT_EQ(ui::button_colors.find("purple"), nullptr);
}

TEST(button_colors, only_red_changes_when_pressed) {
    for (const auto* preset : {&ui::button_colors.orange, &ui::button_colors.green, &ui::button_colors.blue}) {
        EXPECT_EQ(preset->primary0, preset->primary1);
        EXPECT_EQ(preset->secondary0, preset->secondary1);
    }
    recording_button btn;
    ui::set_button_colors(btn, ui::button_colors.green);
    EXPECT_EQ(btn.calls[0].c, btn.calls[2].c);
    EXPECT_EQ(btn.calls[1].c, btn.calls[3].c);
    EXPECT_NE(ui::button_colors.red.primary0, ui::button_colors.red.primary1);
}

TEST(button_colors, any_record_with_the_four_fields_can_be_put_on) {
    recording_button btn;
    ui::button_color_set own{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ui::set_button_colors(btn, own);
    ASSERT_EQ(btn.calls.size(), 4u);
    EXPECT_EQ(btn.calls[3].c, (engine::color{13 / 255.0, 14 / 255.0, 15 / 255.0, 16 / 255.0}));
}

}  // namespace
