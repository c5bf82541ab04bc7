#pragma once
// The box of running boosts that the vault (cash boosts) and the respect modal (respect
// boosts) lay over the lower part of their character: one row per multiplier text, each with
// the boost's ribbon (a layout file whose text label `modifier` shows the multiplier), its
// title, the timer icon and the time left.
//
// The boosts are taken once, when the screen is built (`running_boosts_of`): a modifier of the
// player's bonus counts when its start < now < its end (both strict), and modifiers with the
// same multiplier text ("x2" for 2.0 and 2.02) share one row, which shows the latest end. A
// boost bought while the screen is open is listed only when it is opened again.
//
// Every frame (`refresh`) a row shows the short time left (`format::duration_string`) while
// above 0 and hides at 0; while the largest time left is above 0 the box shows at its
// preferred height with its bottom 2 vertical units above the dialog frame's top, else it hides.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"

namespace velmora2 {
class player;
}

namespace ui {

struct running_boost {
    std::string text;        // the row title
    std::string value;       // the multiplier text
    double timestamp = 0;    // the end, in server seconds
};
// By multiplier text.
using running_boosts = std::map<std::string, running_boost>;

// The modifiers of the player's bonus `bonus_type` running at `now`; `title` makes a row's
// title from its multiplier text. None without a player or such a bonus.
running_boosts running_boosts_of(const velmora2::player* p, std::string_view bonus_type, double now,
                                 const std::function<std::string(const std::string& value)>& title);

struct boost_box {
    struct row {
        std::shared_ptr<engine::widget> widget;
        engine::widget_ptr ribbon;  // the layout file's root
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::text_label> time_label;  // empty until the first refresh
    };

    std::shared_ptr<engine::frame> frame;              // "ui/frame_modal_light:filtered", id "boosts"
    std::shared_ptr<engine::vertical_layout> rows_layout;  // the rows, 1 vertical unit apart
    std::map<std::string, row> rows;                    // by multiplier text

    // Shows the rows' times at `now` and places the box above `dialog_frame`; answers whether
    // it shows.
    bool refresh(const running_boosts& boosts, double now, const engine::widget& dialog_frame);
};

// The box with a row per boost, its rows built from the layout file `row_layout`; `fit_ribbon`
// (when given) adjusts each ribbon once it is loaded. The caller adds the box to its root.
boost_box build_boost_box(const running_boosts& boosts, std::string_view row_layout,
                          const std::function<void(engine::widget& ribbon)>& fit_ribbon = nullptr);

}  // namespace ui
