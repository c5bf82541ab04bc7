// The picture selector: a photo's natural size on the screen, the bounds kept after moves and
// zooms (covering them, or staying within them), the zoom limits, and drags and pinches through
// the engine's touch handling, anchored where the fingers are.

#include "native/widgets/picture_selector.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/device/device_service.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/widget_dump.hpp"
#include "native/widgets/game_widgets.hpp"
#include "tests/support/headless.hpp"

namespace {

using engine::rect;
using engine::vec2;
using velmora2::native::picture_selector;

// Makes a photo from a name and a PNG header alone; no pixels are given, since the tests need just
// its size and name.
velmora2::ImagePtr photo(std::uint32_t w, std::uint32_t h, std::string name = "photo.png") {
    auto p = std::make_shared<engine::gallery_photo>();
    p->name = std::move(name);
    p->header = {engine::image_format::png, w, h};
    return std::make_shared<velmora2::Image>(p);
}

void expect_near(vec2 a, vec2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

class picture_selector_test : public velmora_test::headless {
protected:
    // The screen is fixed at 640 by 960 because the expected numbers depend on it: x is a fraction
    // of the width, y of the height. The selector hangs under a full-size root made the root view,
    // so that the drags, taps and pinches of engine::views() reach it.
    void SetUp() override {
        headless::SetUp();
        engine::device().set_screen_size(640, 960);
        auto root = std::make_shared<engine::widget>();
        root->set_size(1, 1);
        selector = std::make_shared<picture_selector>();
        root->add_child(selector);
        engine::views().set_root_view(std::make_shared<engine::widget_view>(root));
    }
    // The bounds of a square 0.4 of the width, centred, and a photo at `size` from its corner.
    void frame(vec2 size, double zoom_max) {
        // Puts the zoom back to 1 at the end, so a test can call this again for its next row. The
        // maximum is set before the value, as the value is held within it.
        selector->setViewSpan(true);
        selector->setViewBounds(square);
        selector->setViewPosition(square.origin);
        selector->setSize(size);
        selector->setZoomMax(zoom_max);
        selector->setZoomValue(1.0);
    }
    // Square in pixels, not in numbers: 0.4 of 640 is 256, and 256 of 960 is about 0.267. It spans
    // 0.3 to 0.7 across and about 0.367 to 0.633 down.
    const rect square{{0.3, 0.5 - 0.2 * 640 / 960}, {0.4, 0.4 * 640 / 960}};
    std::shared_ptr<picture_selector> selector;
};

TEST_F(picture_selector_test, a_photo_is_as_large_as_its_pixels_on_the_screen_and_a_texture_as_its_own) {
    selector->setImage(photo(640, 480));
    // 640 of 640 pixels across is 1.0, and 480 of 960 down is 0.5.
    expect_near(selector->getPreferredSize(), {1.0, 0.5}, "photo");
    selector->setTexture("ui/wallpaper");
    EXPECT_EQ(selector->image(), nullptr);
    EXPECT_EQ(selector->getPreferredSize(), engine::widget_toolkit().texture("ui/wallpaper").size);
}

TEST_F(picture_selector_test, the_photo_covers_the_bounds_where_it_is_longer_and_stays_within_where_shorter) {
    struct row {
        const char* name;
        vec2 size;   // at zoom 1
        vec2 put;    // asked position
        vec2 kept;   // where it stands then
    };
    const double top = square.top(), side = square.size.y;
    // The allowed range runs between the two places where edges meet. For a width of 0.8 it is 0.7
    // - 0.8 = -0.1 up to 0.3; for 0.1 it is 0.3 up to 0.7 - 0.1 = 0.6; for a size equal to the
    // bounds both ends coincide. Upwards, a height of 0.5 stops at 0.633 - 0.5, about 0.133.
    const row rows[] = {
        {"larger, pushed right: its left edge stops at the bounds' left", {0.8, 0.5}, {0.5, top}, {0.3, top}},
        {"larger, pushed far left: its right edge stops at the bounds' right", {0.8, 0.5}, {-1, top}, {-0.1, top}},
        {"larger, inside the range: stays", {0.8, 0.5}, {0.1, top - 0.1}, {0.1, top - 0.1}},
        {"larger, pushed up: its bottom stops at the bounds' bottom", {0.8, 0.5}, {0.3, 0}, {0.3, top + side - 0.5}},
        {"smaller, pushed left: stops at the bounds' left", {0.1, 0.1}, {0, top}, {0.3, top}},
        {"smaller, pushed right: stops inside the right", {0.1, 0.1}, {0.9, top}, {0.6, top}},
        {"smaller, inside: stays", {0.1, 0.1}, {0.4, top + 0.1}, {0.4, top + 0.1}},
        {"exactly the bounds: cannot move", {0.4, side}, {0.35, top + 0.05}, {0.3, top}},
    };
    for (const auto& r : rows) {
        frame(r.size, 1.0);
        selector->setViewPosition(r.put);
        expect_near(selector->getRemappedPosition(), r.kept, r.name);
    }
    selector->setViewSpan(false);
    selector->setViewPosition({0.9, 0.9});
    expect_near(selector->getRemappedPosition(), {0.9, 0.9}, "no span: it goes where it is put");
}

TEST_F(picture_selector_test, the_zoom_stays_within_its_limits_and_keeps_the_corner) {
    selector->setImage(photo(1280, 1920));
    // 256 by 384 pixels, the photo's own 2 to 3 shape: as wide as the square and taller, so from
    // zoom 1 up its corner can stay on the square's corner without the bounds pushing it.
    frame({0.4, 0.4 * 1.5 * 640 / 960}, 2.5);
    EXPECT_EQ(selector->zoom_min(), 1.0);
    EXPECT_EQ(selector->zoom_max(), 2.5);
    for (auto [asked, kept] : {std::pair{2.0, 2.0}, {9.0, 2.5}, {0.5, 1.0}, {1.5, 1.5}}) {
        selector->setZoomValue(asked);
        EXPECT_EQ(selector->getZoomValue(), kept) << asked;
        expect_near(selector->getRemappedPosition(), square.origin, "the corner stays");
    }
    selector->setZoomMax(0.5);  // below the minimum: the minimum
    EXPECT_EQ(selector->zoom_max(), 1.0);
    // Lowering the maximum also pulls down the current zoom, which the last row left at 1.5.
    EXPECT_EQ(selector->getZoomValue(), 1.0);
}

TEST_F(picture_selector_test, a_drag_moves_the_photo_by_the_fingers_way_within_the_bounds) {
    selector->setImage(photo(1280, 960));
    // Twice as wide as the square and just as high: x may run from -0.1 to 0.3, y has no room at
    // all. The first drag gives 0.3 - 0.25 = 0.05; the second asks for -0.45 and is held at -0.1.
    frame({0.8, 0.4 * 640 / 960}, 2.0);
    auto& views = engine::views();
    views.drag(square.center(), square.center() + vec2{-0.25, 0.1}, 5);
    expect_near(selector->getRemappedPosition(), {0.05, square.top()}, "x follows the finger; y cannot move");
    views.drag(square.center(), square.center() + vec2{-0.5, 0}, 5);
    expect_near(selector->getRemappedPosition(), {-0.1, square.top()}, "stopped where the right edges meet");
    EXPECT_EQ(selector->drag_count(), 2);
    views.tap({0.05, 0.05});
    EXPECT_EQ(selector->drag_count(), 2) << "outside the photo and the bounds the selector is not touched";
    EXPECT_NE(engine::dump_widget_tree(*selector).find("picture_selector image \"photo.png\" 1280x960 zoom 1 (1 to 2) at -0.1,"),
              std::string::npos)
        << engine::dump_widget_tree(*selector);
}

TEST_F(picture_selector_test, a_pinch_zooms_about_its_centre_within_the_limits) {
    selector->setImage(photo(1280, 960));
    const vec2 size{0.8, 0.4 * 640 / 960};
    frame(size, 2.0);
    selector->setViewPosition({0.1, square.top()});
    auto& views = engine::views();
    const vec2 c = square.center();
    ASSERT_TRUE(views.pinch(c, 0.25, 0.375, 3));  // factor 1.5
    EXPECT_DOUBLE_EQ(selector->getZoomValue(), 1.5);
    // The photo's point under the centre stays under it: it was 0.4 of the width in.
    const double u = (c.x - 0.1) / size.x, v = (c.y - square.top()) / size.y;
    // Here u and v are both 0.5, so the corner goes to 0.5 - 0.5 * 0.8 * 1.5 = -0.1 across and to
    // 0.3 down. Both lie inside the range for the larger photo, so the bounds do not disturb the
    // anchor.
    expect_near(selector->getRemappedPosition(), {c.x - u * size.x * 1.5, c.y - v * size.y * 1.5}, "anchored");
    ASSERT_TRUE(views.pinch(c, 0.25, 1.0, 3));  // factor 4 from 1.5: held at the maximum
    EXPECT_DOUBLE_EQ(selector->getZoomValue(), 2.0);
    ASSERT_TRUE(views.pinch(c, 0.5, 0.0625, 3));  // factor 1/8: held at the minimum
    EXPECT_DOUBLE_EQ(selector->getZoomValue(), 1.0);
    const rect shown = selector->shown_rect();
    // The height equals the square's at zoom 1, so the top and bottom edges coincide and need the
    // small allowance for rounding.
    EXPECT_LE(shown.left(), square.left() + 1e-12);
    EXPECT_GE(shown.right(), square.right() - 1e-12);
    EXPECT_LE(shown.top(), square.top() + 1e-12);
    EXPECT_GE(shown.bottom(), square.bottom() - 1e-12) << "back at the minimum, the photo still covers the square";
    EXPECT_EQ(selector->pinch_count(), 3);
}

TEST_F(picture_selector_test, the_avatar_widget_shows_the_last_of_photo_address_or_profile) {
    auto avatar = std::make_shared<velmora2::native::avatar_widget>();
    auto image = photo(100, 80, "me.png")->cropped({10, 0, 80, 80});
    avatar->setUrl("https://a.example/p.png");
    // The source set last replaces the one before: setImage drops the address given above, and the
    // later setUrl drops the image.
    avatar->setImage(image);
    EXPECT_EQ(avatar->url(), "");
    EXPECT_NE(engine::dump_line(*avatar).find("avatar image \"me.png\" crop 10,0 80x80"), std::string::npos)
        << engine::dump_line(*avatar);
    avatar->setUrl("");
    EXPECT_EQ(avatar->image(), nullptr);
}

}  // namespace
