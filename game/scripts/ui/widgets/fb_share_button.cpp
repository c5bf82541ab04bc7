/*
 * Fills a button with a row of icon, text, icon and text taken from a style record; all four parts
 * are added even when the record's reward text is empty.
 */
#include "game/scripts/ui/widgets/fb_share_button.hpp"

#include "engine/widgets/layout.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/screen_parts.hpp"

namespace ui::widgets {

std::shared_ptr<engine::container_button> fb_share_button::create(const style& s) {
    auto button = std::make_shared<engine::container_button>();
    button->set_id("fb_share_button");
    button->set_texture(s.button_texture);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    // The order of these calls is the order of the parts in the row, and the ids are the names by
    // which a caller can find them.
    row->add_widget(screen_parts::min_width_picture(s.fb_icon_texture, "fb_icon"));
    row->add_widget(screen_parts::one_line_label(s.share_text, s.text_style.build(), "share_text"));
    row->add_widget(screen_parts::min_width_picture(s.reward_icon_texture, "reward_icon"));
    row->add_widget(screen_parts::one_line_label(s.reward_text, s.text_style.build(), "reward_text"));
    button->set_layout(row);
    return button;
}

}  // namespace ui::widgets
