// The avatar crop view: the selection square, the fit of photos of every shape on screens of
// several sizes, the zoom limits, the rectangle and scale Done hands back after drags and
// pinches through the engine's touch handling, and its buttons and Back.

#include "game/scripts/ui/image_customization_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/device/device_service.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "tests/game/scripts/ui/dialog_fixture.hpp"

namespace {

using engine::rect;
using engine::vec2;
using ui::image_customization_view;

// A photo known only by its name and header: the width and height are set, and no pixel data is
// supplied.
velmora2::ImagePtr photo(std::uint32_t w, std::uint32_t h) {
    auto p = std::make_shared<engine::gallery_photo>();
    p->name = std::to_string(w) + "x" + std::to_string(h) + ".png";
    p->header = {engine::image_format::png, w, h};
    return std::make_shared<velmora2::Image>(p);
}

// Loads the text styles and the UI config for each test, and opens the view with a callback that
// records what Done hands back.
class image_customization_view_test : public velmora_test::dialog_fixture {
protected:
    void SetUp() override {
        dialog_fixture::SetUp();
        ui::load_text_styles();
        ui::load_config();
    }
    // The count tells a callback that never ran from one that handed back zeros, and shows a
    // repeated call.
    struct handed_back {
        int calls = 0;
        rect area;
        double scale = 0;
    };
    // The callback keeps a reference to `out`, so the record must live until the view can no
    // longer call it. Leaving `another` empty opens the view without a routine for Choose Another.
    std::shared_ptr<image_customization_view> open(velmora2::ImagePtr img, handed_back& out,
                                                   image_customization_view::choose_another_routine another = {}) {
        return image_customization_view::show(std::move(img), std::move(another), [&out](rect area, double scale) {
            EXPECT_FALSE(has_modal_views()) << "the view is closed before the area is handed back";
            ++out.calls;
            out.area = area;
            out.scale = scale;
        });
    }
};

TEST_F(image_customization_view_test, photos_of_every_shape_fit_the_square_on_every_screen_and_done_hands_back_the_crop) {
    struct screen_size {
        int w, h;
    };
    struct photo_size {
        const char* name;
        std::uint32_t w, h;
    };
    const screen_size screens[] = {{640, 960}, {1080, 1920}, {768, 1024}, {1920, 1080}};
    const photo_size photos[] = {{"portrait", 1200, 1600}, {"landscape", 1600, 1200}, {"square", 1000, 1000},
                                 {"tiny", 50, 40},         {"huge", 16384, 16384},   {"tall and narrow", 300, 2000},
                                 {"wide and low", 2000, 200}};
    for (const auto& s : screens) {
        // Set before the view opens, because the square's height as a fraction of the screen
        // depends on the screen's shape.
        engine::device().set_screen_size(s.w, s.h);
        // Sizes in the view are fractions of the screen. At 640x960 the side is 256 pixels, which
        // is 0.4 of the width but about 0.267 of the height.
        const double side = 0.4 * s.w;  // the square's side in pixels
        for (const auto& p : photos) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + p.name);
            // The shorter side of the photo comes down to the square's, never up.
            const double expected = std::min(1.0, side / std::min(p.w, p.h));
            handed_back got;
            auto v = open(photo(p.w, p.h), got);
            EXPECT_DOUBLE_EQ(v->sel_size.x, 0.4);
            EXPECT_DOUBLE_EQ(v->sel_size.y * s.h, side) << "as many pixels high as wide";
            // In spite of its name, sel_center is the square's top left corner: 0.3 plus half of
            // 0.4 gives the middle of the screen.
            EXPECT_DOUBLE_EQ(v->sel_center.x + v->sel_size.x / 2, 0.5);
            EXPECT_DOUBLE_EQ(v->sel_center.y + v->sel_size.y / 2, 0.5);
            // For the 1200x1600 photo at 640x960 the fit is 256 / 1200, about 0.213, so the photo
            // is shown 256 pixels wide and about 341 high.
            EXPECT_NEAR(v->scale, expected, 1e-12);
            // The zoom limit is the inverse of the fit, where one photo pixel covers one screen
            // pixel: 1200 / 256 = 4.6875 for that photo, and 1 for a photo that was not scaled
            // down.
            EXPECT_NEAR(v->picture->zoom_max(), 1 / expected, 1e-9);
            EXPECT_EQ(v->picture->getZoomValue(), 1.0);
            EXPECT_NEAR(v->picture->size().x * s.w, p.w * expected, 1e-6);
            EXPECT_NEAR(v->picture->size().y * s.h, p.h * expected, 1e-6);

            // Left where it starts: the rectangle at the photo's corner, the fit as the scale.
            ASSERT_TRUE(tap(*v->ui.done));
            EXPECT_EQ(got.calls, 1);
            EXPECT_NEAR(got.area.origin.x, 0, 1e-9);
            EXPECT_NEAR(got.area.origin.y, 0, 1e-9);
            // The rectangle is measured in pixels of the scaled photo. Dividing by the scale leads
            // back to the photo's own: 256 / 0.2133 is about 1200, the portrait's full width.
            EXPECT_DOUBLE_EQ(got.area.size.x, side);
            EXPECT_DOUBLE_EQ(got.area.size.y, side);
            EXPECT_NEAR(got.scale, expected, 1e-12);

            // Moved and zoomed: the square stays inside the shown photo where it covers the
            // square, the rectangle keeps its size, and the scale is zoom times fit.
            handed_back moved;
            v = open(photo(p.w, p.h), moved);
            const vec2 c = v->sel_center + v->sel_size * 0.5;
            // The fingers go from 0.2 to 0.3 apart, which asks for a zoom of 1.5. The 1000x1000
            // photo at 1920x1080 has a fit of 0.768 and so stops at about 1.302.
            engine::views().pinch(c, 0.2, 0.3, 4);
            engine::views().drag(c, c + vec2{-0.1, -0.05}, 4);
            const double zoom = v->picture->getZoomValue();
            EXPECT_NEAR(zoom, std::min(1.5, 1 / expected), 1e-9) << "the pinch's 1.5, up to the photo's own pixels";
            // Read before Done is tapped, since that closes the view; the expected rectangle is
            // worked out from this position.
            const vec2 at = v->picture->getRemappedPosition();
            ASSERT_TRUE(tap(*v->ui.done));
            // The origin is the distance from the photo's corner to the square's, turned into
            // pixels. A photo whose corner lies 0.1 to the left of the square's on a 640 pixel
            // wide screen gives 64.
            EXPECT_NEAR(moved.area.origin.x, (v->sel_center.x - at.x) * s.w, 1e-9);
            EXPECT_NEAR(moved.area.origin.y, (v->sel_center.y - at.y) * s.h, 1e-9);
            EXPECT_DOUBLE_EQ(moved.area.size.x, side);
            EXPECT_DOUBLE_EQ(moved.area.size.y, side);
            EXPECT_NEAR(moved.scale, zoom * expected, 1e-12);
            const double shown_w = p.w * moved.scale, shown_h = p.h * moved.scale;
            // Each axis is judged by itself, as a photo may cover the square one way only: at
            // 1080x1920 the 300x2000 photo is narrower than the 432 pixel square but much taller.
            // The small allowance keeps a side that just equals the square's in the check despite
            // rounding.
            if (shown_w >= side - 1e-9) {
                EXPECT_GE(moved.area.left(), -1e-6);
                EXPECT_LE(moved.area.right(), shown_w + 1e-6);
            }
            if (shown_h >= side - 1e-9) {
                EXPECT_GE(moved.area.top(), -1e-6);
                EXPECT_LE(moved.area.bottom(), shown_h + 1e-6);
            }
        }
    }
}

TEST_F(image_customization_view_test, a_photo_within_the_square_cannot_be_enlarged_and_hands_back_its_zoom_as_the_scale) {
    handed_back got;
    auto v = open(photo(100, 80), got);
    EXPECT_EQ(v->scale, 1.0);
    EXPECT_EQ(v->picture->zoom_max(), 1.0);
    const vec2 c = v->sel_center + v->sel_size * 0.5;
    // The pinch asks for four times the size and is still taken by the view, but with a limit of 1
    // the zoom does not move.
    ASSERT_TRUE(engine::views().pinch(c, 0.1, 0.4));
    EXPECT_EQ(v->picture->getZoomValue(), 1.0);
    ASSERT_TRUE(tap(*v->ui.done));
    EXPECT_EQ(got.scale, 1.0);
}

TEST_F(image_customization_view_test, back_never_hands_back_and_choose_another_refills_the_same_view) {
    handed_back got;
    int routine_calls = 0;
    std::shared_ptr<image_customization_view> seen;
    // The routine swaps the photo in the view it is given and does not open another one, so the
    // callback and the record stay the same.
    auto v = open(photo(1200, 1600), got, [&](image_customization_view& view) {
        ++routine_calls;
        seen = std::static_pointer_cast<image_customization_view>(view.shared_from_this());
        view.set_image(photo(1600, 1200));
    });
    const vec2 c = v->sel_center + v->sel_size * 0.5;
    // Zoom and position are moved away from their starting values first; otherwise the checks
    // after the new photo could not show a reset.
    engine::views().pinch(c, 0.2, 0.4);
    engine::views().drag(c, c + vec2{-0.05, -0.05});
    ASSERT_TRUE(tap(*v->ui.choose_another));
    EXPECT_EQ(routine_calls, 1);
    EXPECT_EQ(seen, v) << "the routine gets this same view";
    EXPECT_TRUE(ui::core::view_controller().is_modal(*v)) << "and it stays open";
    EXPECT_EQ(v->picture->getZoomValue(), 1.0) << "a new photo starts again at zoom 1";
    EXPECT_EQ(v->picture->getRemappedPosition(), v->sel_center) << "at the square's corner";
    EXPECT_EQ(v->picture->image()->width(), 1600u);
    engine::views().back();
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(got.calls, 0) << "Back hands nothing back, also after Choose Another";
    // Back leaves the result empty, which sets it apart from Choose Another without a routine,
    // where the result is a code.
    EXPECT_FALSE(v->result().has_value());

    // Without a routine, Choose Another ends the view, handing nothing back.
    handed_back none;
    auto w = open(photo(50, 50), none);
    ASSERT_TRUE(tap(*w->ui.choose_another));
    EXPECT_FALSE(has_modal_views());
    EXPECT_EQ(w->result(), image_customization_view::RESULT_CHOOSE_ANOTHER);
    EXPECT_EQ(none.calls, 0);
}

TEST_F(image_customization_view_test, the_screen_layers_the_veil_around_the_square_and_the_buttons_at_the_bottom) {
    handed_back got;
    // A null image is accepted, so the layout can be checked without a photo.
    auto v = open(nullptr, got);
    EXPECT_EQ(v->picture->texture(), bundle().resources.wallpapers.login) << "without an image, the login wallpaper";
    const rect square{v->sel_center, v->sel_size};
    // The veil's strips come in the order top, bottom, left, right, and each must meet the
    // square's edge without a gap or an overlap.
    EXPECT_NEAR(v->ui.veil[0]->size().y, square.top(), 1e-12);
    EXPECT_NEAR(v->ui.veil[1]->origin().y, square.bottom(), 1e-12);
    EXPECT_NEAR(v->ui.veil[2]->size().x, square.left(), 1e-12);
    EXPECT_NEAR(v->ui.veil[3]->origin().x, square.right(), 1e-12);
    EXPECT_EQ(v->ui.veil[0]->tint().a, 100 / 255.0);
    // Both thicknesses are turned into pixels before comparing, because the same fraction means
    // different lengths across and down: 2 pixels are 2/640 of the width but 2/960 of the height.
    EXPECT_NEAR(v->ui.outline[0]->size().y * engine::device().screen_height(),
                v->ui.outline[2]->size().x * engine::device().screen_width(), 1e-9)
        << "the lines are as many pixels thick either way";
    EXPECT_DOUBLE_EQ(v->ui.header->size().y, 0.08);
    EXPECT_EQ(v->ui.title->text(), text("KEY_MOVE_AND_SCALE"));
    EXPECT_DOUBLE_EQ(v->ui.done->size().x, 0.46);
    // The gap left of the first button must equal the gap right of the second, so the left edge of
    // one and the right edge of the other add up to 1, as 0.03 and 0.97 would.
    EXPECT_NEAR(v->ui.choose_another->origin().x + v->ui.done->origin().x + v->ui.done->size().x, 1.0, 1e-12)
        << "the pair is centred";
    EXPECT_EQ(v->ui.done->text(), text("KEY_BUTTON_DONE"));
    EXPECT_EQ(v->ui.choose_another->text(), text("KEY_AVATAR_CHOOSE_ANOTHER"));
    const std::string dump = screen();
    // The dump lists lower layers first, so an earlier position in the text means further back:
    // background, photo, veil.
    EXPECT_LT(dump.find("picture_selector"), dump.find("#veil_top")) << "the veil lies over the photo\n" << dump;
    EXPECT_LT(dump.find("#background"), dump.find("picture_selector"));
}

}  // namespace
