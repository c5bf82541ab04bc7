#include "game/scripts/ui/modal/item_notice_parts.hpp"

#include <utility>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";

std::shared_ptr<engine::horizontal_layout> centred_row() {
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    row->set_alignment(engine::align::center);
    return row;
}

}  // namespace

std::shared_ptr<engine::frame> make_item_notice_frame() {
    const auto& cfg = config();
    auto frame = std::make_shared<engine::frame>();
    frame->set_id("frame");
    frame->set_texture(std::string(frame_texture));
    frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing});
    return frame;
}

std::shared_ptr<engine::vertical_layout> make_item_notice_column() {
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(config().vspacing);
    return column;
}

engine::widget_ptr item_notice_spacer(double height) {
    auto spacer = std::make_shared<engine::widget>();
    spacer->set_height(height);
    spacer->set_vsize_policy(engine::size_policy::fixed);
    return spacer;
}

item_notice_parts build_item_notice(engine::vertical_layout& column, const item_notice_look& look,
                                    const velmora2::ItemPtr& item) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    item_notice_parts p;

    auto title_row = std::make_shared<engine::horizontal_layout>();
    title_row->set_spacing(cfg.hspacing);
    p.icon = widgets::picture_with_backlight::create(look.icon, look.backlight);
    p.icon->set_id("icon");
    title_row->add_widget(p.icon);
    p.title = std::make_shared<engine::text_label>();
    p.title->set_id("title");
    p.title->set_text_style(styles.get("modal_window_title").build());
    p.title->set_text_alignment(engine::align::left | engine::align::vcenter);
    p.title->set_hsize_policy(engine::size_policy::maximum);
    p.title->set_text(look.title);
    title_row->add_widget(p.title);
    p.close_button = std::make_shared<engine::image_button>();
    p.close_button->set_id("close");
    p.close_button->set_texture(std::string(close_texture));
    p.close_button->set_click_sound(std::string(dialog_close_sound));
    p.close_button->set_hsize_policy(engine::size_policy::minimum);
    title_row->add_widget(p.close_button);
    column.add_layout(title_row);

    column.add_widget(parts::separator("separator"));

    auto name_row = centred_row();
    p.level_badge = std::make_shared<engine::count_badge>();
    p.level_badge->set_id("level_badge");
    p.level_badge->set_texture(widgets::item_widget_row::level_badge_texture);
    p.level_badge->set_text_style(styles.get(look.badge_style).build());
    p.level_badge->set_count(item ? item->getLevelRequired() : 0);
    name_row->add_widget(p.level_badge);
    p.name = std::make_shared<engine::text_label>();
    p.name->set_id("name");
    p.name->set_text_style(styles.get(look.name_style).build());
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
    auto stats_row = centred_row();
    stats_row->add_widget(p.stats_line);
    column.add_layout(stats_row);

    p.button_separator = parts::separator("button_separator");
    column.add_widget(p.button_separator);
    return p;
}

}  // namespace ui
