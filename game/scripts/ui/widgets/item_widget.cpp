/*
 * Makes the wide dialog button in a text-only form and a priced form from one stretched and tinted
 * base. One private helper makes that base and another the single-line labels; each builder fills
 * a layout with them and only then gives it to the button. Nothing is kept between calls, so a
 * caller reaches the inner parts through their ids or through the returned price label.
 */
#include "game/scripts/ui/widgets/item_widget.hpp"

#include <utility>

#include "engine/widgets/layout.hpp"
#include "engine/widgets/picture.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui::widgets {

namespace {

// The universal button: stretched across its cell, as high as its content asks.
std::shared_ptr<engine::container_button> universal_button(const button_color_set& colors) {
    auto btn = std::make_shared<engine::container_button>();
    btn->set_texture(item_widget::universal_button_texture);
    btn->set_hsize_policy(engine::size_policy::maximum);
    item_widget::set_button_colors(*btn, colors);
    return btn;
}

std::shared_ptr<engine::text_label> button_label(std::string id, std::string text) {
    auto label = std::make_shared<engine::text_label>();
    label->set_id(std::move(id));
    label->set_text_style(text_styles().get("button_regular").build());
    label->set_word_wrap(false);
    label->set_text(std::move(text));
    return label;
}

// Takes up spare width: one at each end of a row share it, which keeps the content between them
// centred.
engine::widget_ptr filler() {
    auto w = std::make_shared<engine::widget>();
    w->set_hsize_policy(engine::size_policy::maximum);
    return w;
}

}  // namespace

std::shared_ptr<engine::container_button> item_widget::create_btn(std::string text, const button_color_set& colors) {
    auto btn = universal_button(colors);
    auto column = std::make_shared<engine::vertical_layout>();
    auto label = button_label("label", std::move(text));
    label->set_text_alignment(engine::align::center);
    label->set_alignment(engine::align::center);
    column->add_widget(label);
    btn->set_layout(column);
    return btn;
}

item_widget::price_btn item_widget::create_price_btn(std::string text, double price, std::string ico_id,
                                                     const button_color_set& colors) {
    auto btn = universal_button(colors);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    row->add_widget(filler());
    auto label = button_label("label", std::move(text));
    // The label, icon and price all ask for their minimum width, leaving the rest of the row to
    // the two fillers.
    label->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(label);
    auto icon = std::make_shared<engine::picture>();
    icon->set_id("icon");
    icon->set_texture(std::move(ico_id));
    icon->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(icon);
    // The digit grouping happens only at this first fill; whoever changes the returned label later
    // has to format the number again.
    auto price_label = button_label("price", format::digit(price));
    price_label->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(price_label);
    row->add_widget(filler());
    btn->set_layout(row);
    return {btn, price_label};
}

void item_widget::set_button_colors(engine::tintable_button& btn, const button_color_set& colors) {
    // The `ui::` is needed: inside this member the bare name finds the member itself, and the call
    // would recurse without end.
    ui::set_button_colors(btn, colors);
}

}  // namespace ui::widgets
