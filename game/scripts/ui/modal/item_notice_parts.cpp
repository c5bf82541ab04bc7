/*
 * Fills a caller's dialog column with the look the item notices share and returns handles to its
 * parts. build_item_notice appends the rows strictly from top to bottom, so the order of the calls
 * is the order on screen, and the caller adds its own button after the last separator. No signal
 * is connected here: the returned close button does nothing until the caller subscribes to it.
 */
#include "game/scripts/ui/modal/item_notice_parts.hpp"

#include <utility>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

// Makes a new layout at each call, since the name, the picture, the stats line and the row around
// that line each need their own.
std::shared_ptr<engine::horizontal_layout> centred_row() {
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    row->set_alignment(engine::align::center);
    return row;
}

}  // namespace

item_notice_parts build_item_notice(engine::vertical_layout& column, const item_notice_look& look,
                                    const velmora2::ItemPtr& item) {
    const auto& styles = text_styles();
    item_notice_parts p;

    dialog_title_look title;
    title.icon = look.icon;
    title.backlight = look.backlight;
    title.title = look.title;
    title.close_button = true;
    auto title_row = build_dialog_title_row(title);
    p.icon = title_row.icon;
    p.title = title_row.title;
    p.close_button = title_row.close_button;
    column.add_layout(title_row.row);

    column.add_widget(parts::separator("separator"));

    auto name_row = centred_row();
    p.level_badge = std::make_shared<engine::count_badge>();
    p.level_badge->set_id("level_badge");
    p.level_badge->set_texture(widgets::item_widget_row::level_badge_texture);
    p.level_badge->set_text_style(styles.get(look.badge_style).build());
    // A null item gives level 0 here and an empty name below, so the item is read only when there
    // is one.
    p.level_badge->set_count(item ? item->getLevelRequired() : 0);
    name_row->add_widget(p.level_badge);
    p.name = std::make_shared<engine::text_label>();
    p.name->set_id("name");
    p.name->set_text_style(styles.get(look.name_style).build());
    // Kept on one line at minimum size, so that badge and name stand together in the middle of the
    // row.
    p.name->set_word_wrap(false);
    p.name->set_hsize_policy(engine::size_policy::minimum);
    p.name->set_text(item ? velmora2::StringsDatabase().get(item->getNameKey()) : std::string());
    name_row->add_widget(p.name);
    column.add_layout(name_row);

    auto picture_row = centred_row();
    p.picture = widgets::default_item_row_parts().picture();
    p.picture->set_lock(std::nullopt);
    p.picture->set_item(item);
    picture_row->add_widget(p.picture->widget());
    column.add_layout(picture_row);

    p.stats_line = std::make_shared<engine::widget>();
    p.stats_line->set_id("stats");
    p.stats_line->set_hsize_policy(engine::size_policy::minimum);
    p.stats_line->set_layout(centred_row());
    p.stats = std::make_shared<widgets::item_widget_row>();
    p.stats->add_item_stats(*p.stats_line, item);
    // The line's own layout centres the stat cells inside it; this outer row centres the line in
    // the column.
    auto stats_row = centred_row();
    stats_row->add_widget(p.stats_line);
    column.add_layout(stats_row);

    p.button_separator = parts::separator("button_separator");
    column.add_widget(p.button_separator);
    return p;
}

}  // namespace ui
