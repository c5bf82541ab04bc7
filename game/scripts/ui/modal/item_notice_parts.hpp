#pragma once
// The look the two item notices share (the delivered notice and the sell confirmation): a
// wide dialog frame "ui/modal_wide_window:filtered" whose column holds, top to bottom,
//   title row (backlit icon, title in `modal_window_title`, close button) | gold separator |
//   level badge and name | the item picture, unlocked | the stats line | gold separator
// and then whatever the notice adds (its button). The frame and its column are the dialog
// kit's (`build_wide_frame`, `build_dialog_column` in ui/advisor_dialog.hpp). The stats line is
// made by the item row module's `add_item_stats` on a row object of its own, so the stats stand
// in stat-id order.
//
// Every part lives in the column handed in; building the same look into a new column shows
// another item with nothing of the first left over.

#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/widgets/item_widget_row.hpp"
#include "native/db/items.hpp"

namespace ui {

struct item_notice_look {
    std::string icon;
    std::string backlight;
    std::string title;         // a finished text
    std::string badge_style;   // the level badge's text style
    std::string name_style;    // the name's text style
};

struct item_notice_parts {
    std::shared_ptr<engine::picture> icon;  // the backlight; the icon is its child
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::image_button> close_button;
    std::shared_ptr<engine::count_badge> level_badge;
    std::shared_ptr<engine::text_label> name;
    std::shared_ptr<widgets::item_picture> picture;
    std::shared_ptr<engine::widget> stats_line;
    // The row object whose cells the stats line holds.
    std::shared_ptr<widgets::item_widget_row> stats;
    std::shared_ptr<engine::picture> button_separator;
};

// Builds the look for `item` into `column` (an empty holder shows an empty level, name and
// stats line).
item_notice_parts build_item_notice(engine::vertical_layout& column, const item_notice_look& look,
                                    const velmora2::ItemPtr& item);

}  // namespace ui
