/*
 * Lets the player move and zoom a picture behind a fixed square and reports which part lies inside
 * it. `build_ui` works out the square from the screen's proportions, lays the veil, outline, title
 * and buttons around it and ends with `set_image`, which fits the picture to the square.
 * `finish_done` combines the selector's position and zoom with the screen size and `scale` left by
 * `set_image`, and stores the result before ending the dialog. The handler installed by `show`
 * then passes those stored values to `cb_done`.
 */
#include "game/scripts/ui/image_customization_view.hpp"

#include <utility>

#include "engine/device/device_service.hpp"
#include "engine/l10n/messages.hpp"
#include "game/bundle/bundle.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal/avatar_frame.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {

constexpr std::string_view background_texture = "ui/1px_Samples/bg_dark:filtered";
constexpr std::string_view white_texture = "ui/1px_Samples/white:filtered";
constexpr std::string_view line_texture = "ui/icons/Map/Main/connection_line:filtered";
constexpr double square_side = 0.4;  // of the screen width
constexpr double line_thickness = 0.003;
constexpr double header_height = 0.08;
constexpr double button_width = 0.46;
constexpr engine::color veil_color{0, 0, 0, 100 / 255.0};
constexpr rgba8 header_grey{128, 128, 128, 255};

// A picture stretched over a fixed rectangle, given in fractions of the screen as the root covers
// it from 0 to 1. Tinted or not, it serves for the background, the veil, the outline and the
// header.
std::shared_ptr<engine::picture> sheet(std::string id, std::string_view texture, engine::rect r) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::string(texture));
    p->set_mode(engine::picture_mode::stretch);
    p->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    p->set_origin(r.origin);
    p->set_size(r.size);
    return p;
}

}  // namespace

std::shared_ptr<image_customization_view> image_customization_view::show(velmora2::ImagePtr img,
                                                                         choose_another_routine cb_choose_another,
                                                                         done_routine cb_done) {
    auto v = create(std::move(img));
    v->cb_choose_another = std::move(cb_choose_another);
    v->cb_done = std::move(cb_done);
    // The dialog's handler refers to the view weakly, so that it does not itself keep the view
    // alive.
    std::weak_ptr<image_customization_view> weak = v;
    core::show_dialog(v, [weak](std::optional<result_code> result) {
        auto self = weak.lock();
        // An empty result also differs from RESULT_DONE, so only the Done button leads to
        // `cb_done`.
        if (!self || result != RESULT_DONE || !self->cb_done) return;
        // Calling a copy keeps the routine alive even if it replaces `cb_done` while it runs.
        auto done = self->cb_done;
        done(self->image_selected_area, self->image_selected_scale);
    });
    return v;
}

// Builds the view without showing it and sets no routines; in that state the choose-another button
// ends the view with its own result.
std::shared_ptr<image_customization_view> image_customization_view::create(velmora2::ImagePtr img) {
    return core::view::builder<image_customization_view>().build(std::move(img));
}

void image_customization_view::read_display() {
    w_ = engine::device().screen_width();
    h_ = engine::device().screen_height();
}

engine::widget_ptr image_customization_view::build_ui(velmora2::ImagePtr img) {
    read_display();
    const double ratio = w_ / h_;
    // Horizontal values are fractions of the width and vertical ones of the height, so equal sides
    // in pixels need the ratio. On a 1000 by 2000 screen the ratio is 0.5 and the size {0.4, 0.2},
    // which is 400 by 400 pixels.
    sel_size = {square_side, square_side * ratio};
    // Holds the square's top left corner, not its middle: {0.3, 0.4} on the same screen.
    sel_center = {0.5 - square_side / 2, 0.5 - square_side / 2 * ratio};
    const engine::rect square{sel_center, sel_size};

    auto root = std::make_shared<engine::widget>();
    root->set_id("root");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    ui.background = sheet("background", background_texture, {{0, 0}, {1, 1}});
    root->add_child(ui.background);

    picture = std::make_shared<velmora2::native::picture_selector>();
    picture->set_id("picture");
    picture->set_origin(0, 0);
    root->add_child(picture);

    // The veil around the square and the square's outline inside its edges.
    const double top = square.top(), bottom = square.bottom(), left = square.left(), right = square.right();
    // The side bands cover only the square's height, so no two bands overlap; the veil is
    // translucent and would look darker where it lay double.
    const engine::rect bands[4] = {{{0, 0}, {1, top}},
                                   {{0, bottom}, {1, 1 - bottom}},
                                   {{0, top}, {left, sel_size.y}},
                                   {{right, top}, {1 - right, sel_size.y}}};
    const char* band_ids[4] = {"veil_top", "veil_bottom", "veil_left", "veil_right"};
    for (int i = 0; i < 4; ++i) {
        ui.veil[i] = sheet(band_ids[i], white_texture, bands[i]);
        ui.veil[i]->set_color(veil_color);
        root->add_child(ui.veil[i]);
    }
    // The same thickness in pixels for both directions: on a 1000 by 2000 screen, 0.003 of the
    // width and 0.0015 of the height are both 3 pixels. The bottom and right lines start one
    // thickness earlier to stay inside the square.
    const double across = line_thickness, down = line_thickness * ratio;
    const engine::rect lines[4] = {{{left, top}, {sel_size.x, down}},
                                   {{left, bottom - down}, {sel_size.x, down}},
                                   {{left, top}, {across, sel_size.y}},
                                   {{right - across, top}, {across, sel_size.y}}};
    const char* line_ids[4] = {"outline_top", "outline_bottom", "outline_left", "outline_right"};
    for (int i = 0; i < 4; ++i) {
        ui.outline[i] = sheet(line_ids[i], line_texture, lines[i]);
        root->add_child(ui.outline[i]);
    }

    ui.header = sheet("header", white_texture, {{0, 0}, {1, header_height}});
    ui.header->set_color(header_grey.to_color());
    root->add_child(ui.header);
    ui.title = std::make_shared<engine::text_label>();
    ui.title->set_id("title");
    ui.title->set_text_style(text_styles().get("modal_window_title_big").build());
    ui.title->set_word_wrap(false);
    ui.title->set_text_alignment(engine::align::hcenter | engine::align::top);
    ui.title->set_text(engine::messages().lookup("KEY_MOVE_AND_SCALE"));
    ui.title->set_origin(0, 0);
    ui.title->set_width(1);
    root->add_child(ui.title);

    const auto& cfg = config();
    ui.choose_another = avatar_button("choose_another", avatar_choose_another_button, "KEY_AVATAR_CHOOSE_ANOTHER");
    ui.done = avatar_button("done", avatar_green_button, "KEY_BUTTON_DONE");
    const double gap = 2 * cfg.hspacing;
    // Centres the pair with its gap: the buttons take 0.92 of the width, so a gap of 0.02 leaves
    // 0.03 on each side. Both get the height that the Done button prefers.
    const double first = (1 - 2 * button_width - gap) / 2;
    const double button_height = ui.done->preferred_size().y;
    const double button_top = 1 - button_height - 2 * cfg.vspacing;
    ui.choose_another->set_origin(first, button_top);
    ui.choose_another->set_size(button_width, button_height);
    ui.done->set_origin(first + button_width + gap, button_top);
    ui.done->set_size(button_width, button_height);
    root->add_child(ui.choose_another);
    root->add_child(ui.done);

    std::weak_ptr<image_customization_view> weak = std::static_pointer_cast<image_customization_view>(shared_from_this());
    keep(ui.choose_another->clicked.connect_scoped(
        util::bind_weak(weak, [](image_customization_view& self, engine::button&) { self.choose_another(); })));
    keep(ui.done->clicked.connect_scoped(
        util::bind_weak(weak, [](image_customization_view& self, engine::button&) { self.finish_done(); })));

    // Needs the selector, `sel_size` and `sel_center`, so it follows the layout.
    set_image(std::move(img));
    return root;
}

void image_customization_view::set_image(velmora2::ImagePtr img) {
    read_display();
    // Without an image the login wallpaper takes its place, so the selector still has something to
    // measure and move.
    if (img) picture->setImage(std::move(img));
    else picture->setTexture(bundle().resources.wallpapers.login);
    picture->setViewSpan(true);
    picture->setViewBounds({sel_center, sel_size});
    picture->setViewPosition(sel_center);
    const engine::vec2 natural = picture->getPreferredSize();
    const double side_height = square_side * w_ / h_;  // the square's side as a fraction of the height
    double s = 1.0;
    // Compares the sides in pixels to find the shorter one, then shrinks the picture until that
    // side just fills the square. On a 1000 by 2000 screen a natural size of {0.8, 0.8} is 800 by
    // 1600 pixels, so the width counts and `s` is 0.5. A picture whose shorter side is no larger
    // than the square keeps `s` at 1 and is not enlarged.
    if (natural.x * w_ < natural.y * h_) {
        if (natural.x > square_side) s = square_side / natural.x;
    } else if (natural.y > side_height) {
        s = side_height / natural.y;
    }
    picture->setSize({natural.x * s, natural.y * s});
    // Kept for `finish_done`, because the selector's zoom is relative to the fitted size. The
    // largest zoom, 1 / `s`, leads back to the natural size: 2 for an `s` of 0.5.
    scale = s;
    picture->setZoomMax(1 / s);
    picture->setZoomValue(1.0);
}

void image_customization_view::finish_done() {
    if (!valid()) return;
    const engine::vec2 at = picture->getRemappedPosition();
    // The distance from the picture's position to the square's corner, in screen pixels. On a 1000
    // by 2000 screen a position of {0.1, 0.3} and a corner of {0.3, 0.4} give 200 and 200. Both
    // sides use the width because the square is 400 by 400 pixels there.
    image_selected_area = {{(sel_center.x - at.x) * w_, (sel_center.y - at.y) * h_}, {square_side * w_, square_side * w_}};
    // The scale against the natural size: a zoom of 1.5 on a picture fitted at 0.5 gives 0.75.
    // Both results must be stored before `done`, as the handler from `show` reads them from the
    // view.
    image_selected_scale = picture->getZoomValue() * scale;
    done(RESULT_DONE);
}

void image_customization_view::choose_another() {
    if (!valid()) return;
    // Without a routine the choice is reported as the dialog's result. With one, the view stays
    // open and is handed to the routine.
    if (!cb_choose_another) {
        done(RESULT_CHOOSE_ANOTHER);
        return;
    }
    auto routine = cb_choose_another;  // the routine may replace itself
    routine(*this);
}

// Ends without a result, so the selection is not reported.
void image_customization_view::back() { finalize(); }

}  // namespace ui
