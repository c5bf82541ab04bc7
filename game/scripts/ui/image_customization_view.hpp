#pragma once
// `ui.image_customization_view`: the avatar crop view, a full-screen modal view in which the
// player moves (one finger) and scales (two fingers) a picked photo until the part to keep lies
// in a square at the centre of the screen. Done hands the caller the square measured on the
// photo as shown, and the scale at which the photo is shown; Choose Another hands control back
// so that the caller can put another photo into the same view. Only the avatar change
// (ui/confirm_avatar.hpp) opens it.
//
// Units: widget geometry in screen fractions; w and h are the display's pixels, read from the
// device when the view is built and again by `set_image`.
//   selection square  `sel_size` = (0.4, 0.4 w / h): 0.4 w pixels a side; `sel_center`, its
//                     top-left corner, = (0.3, 0.5 - 0.2 w / h): centred on the screen;
//   fit (set_image)   the photo's natural size (pw, ph) comes from the picture selector
//                     (native/widgets/picture_selector.hpp); s = 1, then a photo taller than
//                     wide (pw w < ph h) wider than the square gets s = 0.4 / pw (its width down
//                     to the square's side), any other whose height exceeds the square's gets
//                     s = (0.4 w / h) / ph. The selector is sized (pw s, ph s), kept to the
//                     square with its view span on, put at the square's corner, its zoom from 1
//                     (the fitted size, its smallest) to 1 / s (the photo's own pixels); `scale`
//                     is s;
//   Done              with the photo's top-left corner (px, py) as shown now,
//                     `image_selected_area` = ((0.3 - px) w, (sel_center.y - py) h) sized
//                     (0.4 w, 0.4 w) in display pixels, and `image_selected_scale` = zoom x s:
//                     the shown size over the natural size.
//
// `show(img, cb_choose_another, cb_done)` builds the view, keeps both routines in it and shows
// it as a modal view. When the view ends its modal view is closed first; then, if it ended with
// Done and `cb_done` is set, `cb_done(image_selected_area, image_selected_scale)` runs. The
// caller may replace `cb_done` while the view is open (the avatar change does when it puts
// another picker's photo into it).
//
// Buttons: Done ends with RESULT_DONE. Choose Another calls `cb_choose_another(view)` and the
// view stays open; without a routine it ends with RESULT_CHOOSE_ANOTHER (nothing handed back).
// Back ends it without a result, also after Choose Another, so nothing is handed back.
// `set_image` without an image shows the login wallpaper of the build record.
//
// Screen, back to front: a dark background; the picture selector, its origin at the screen's
// top-left corner; the veil (black at alpha 100 of 255) around the square, as four bands, so
// the photo outside the square shows dimmed; the square's outline, four lines 0.003 w thick
// inside its edges; a grey header band over the top 0.08 with "Move and Scale"; and near the
// bottom a centred pair of buttons each 0.46 of the width, two layout units apart. Touches for
// the photo land inside the square; the veil and the header take none of them to the photo.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/core/image.hpp"
#include "native/widgets/picture_selector.hpp"

namespace ui {

enum class image_customization_view_result { RESULT_CHOOSE_ANOTHER = 1, RESULT_DONE = 2 };

class image_customization_view : public core::dialog<image_customization_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.image_customization_view";

    using result_code = image_customization_view_result;
    using enum result_code;
    using choose_another_routine = std::function<void(image_customization_view& view)>;
    using done_routine = std::function<void(engine::rect area, double scale)>;

    static std::shared_ptr<image_customization_view> show(velmora2::ImagePtr img, choose_another_routine cb_choose_another,
                                                          done_routine cb_done);
    static std::shared_ptr<image_customization_view> create(velmora2::ImagePtr img);

    engine::widget_ptr build_ui(velmora2::ImagePtr img);
    void set_image(velmora2::ImagePtr img);
    void back() override;

    // The buttons' actions.
    void choose_another();
    void finish_done();

    std::shared_ptr<velmora2::native::picture_selector> picture;
    engine::vec2 sel_size;
    engine::vec2 sel_center;
    double scale = 1;
    engine::rect image_selected_area;
    double image_selected_scale = 0;
    choose_another_routine cb_choose_another;
    done_routine cb_done;

    struct ui_record {
        std::shared_ptr<engine::picture> background;
        std::shared_ptr<engine::picture> veil[4];     // above, below, left and right of the square
        std::shared_ptr<engine::picture> outline[4];  // top, bottom, left and right edges
        std::shared_ptr<engine::picture> header;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::text_button> choose_another;
        std::shared_ptr<engine::text_button> done;
    } ui;

private:
    void read_display();
    double w_ = 1, h_ = 1;  // the display's pixels
};

}  // namespace ui
