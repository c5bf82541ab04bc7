/*
 * Checks a widget made of two pictures, in which the backlight is the outer one and the icon its
 * only child. The tests build it through the factory and get the icon back through a lookup on the
 * outer picture. A texture provider set before each test supplies two different sizes, so a size
 * taken from the wrong picture shows up. The pair has to keep the icon's size both on its own and
 * inside a layout.
 */
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"

#include <gtest/gtest.h>

#include "engine/widgets/widget_dump.hpp"
#include "engine/widgets/widgets.hpp"
#include "engine/widgets/toolkit.hpp"
#include "tests/support/headless.hpp"

namespace {

using ui::widgets::picture_with_backlight;

class picture_with_backlight_test : public velmora_test::headless {
protected:
    void SetUp() override {
        headless::SetUp();
        // The icon is smaller than the rays' own picture, which must not count.
        engine::widget_toolkit().set_texture_provider([](std::string_view id) -> std::optional<engine::texture_info> {
            engine::texture_info t;
            // The two sizes differ on both axes, and other ids get no texture at all, so a wrong
            // picture name cannot pass unnoticed.
            if (id == "ui/ico_warning_modal:filtered") t.size = {0.12, 0.08};
            else if (id == "ui/backlight_busted:filtered") t.size = {0.3, 0.2};
            else return std::nullopt;
            return t;
        });
    }
};

TEST_F(picture_with_backlight_test, the_icon_covers_its_backlight_exactly) {
    auto backlight = picture_with_backlight::create("ui/ico_warning_modal:filtered", "ui/backlight_busted:filtered");
    EXPECT_EQ(backlight->texture(), "ui/backlight_busted:filtered");
    ASSERT_EQ(backlight->children().size(), 1u);
    auto icon = picture_with_backlight::icon(*backlight);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->texture(), "ui/ico_warning_modal:filtered");

    // The outer picture is moved after it was built, so the equal rectangles below also prove that
    // the icon follows it.
    backlight->set_origin(0.4, 0.3);
    EXPECT_EQ(backlight->preferred_size(), (engine::vec2{0.12, 0.08})) << "the icon's size, not the rays'";
    EXPECT_EQ(icon->screen_rect(), backlight->screen_rect());
    EXPECT_EQ(backlight->hsize_policy(), engine::size_policy::fixed);
    EXPECT_EQ(backlight->vsize_policy(), engine::size_policy::fixed);
    EXPECT_EQ(engine::dump_widget_tree(*backlight),
              "picture [ui/backlight_busted:filtered]\n  picture [ui/ico_warning_modal:filtered]\n");
}

TEST_F(picture_with_backlight_test, a_layout_does_not_stretch_it) {
    auto row = std::make_shared<engine::widget>();
    row->set_origin(0, 0);
    // The row is 0.3 tall against the icon's 0.08, and much wider, so there is room to stretch on
    // both axes.
    row->set_size(1, 0.3);
    auto layout = std::make_shared<engine::horizontal_layout>();
    row->set_layout(layout);
    auto backlight = picture_with_backlight::create("ui/ico_warning_modal:filtered", "ui/backlight_busted:filtered");
    auto filler = std::make_shared<engine::widget>();
    // The filler asks for as much width as it can get, so the spare width has somewhere to go
    // other than the backlight.
    filler->set_hsize_policy(engine::size_policy::maximum);
    layout->add_widget(backlight);
    layout->add_widget(filler);
    EXPECT_EQ(backlight->screen_rect().size, (engine::vec2{0.12, 0.08}));
    EXPECT_EQ(picture_with_backlight::icon(*backlight)->screen_rect(), backlight->screen_rect());
}

TEST_F(picture_with_backlight_test, icon_of_another_widget_is_null) {
    // A picture without children must give null, not an error.
    engine::picture plain;
    EXPECT_EQ(picture_with_backlight::icon(plain), nullptr);
}

}  // namespace
