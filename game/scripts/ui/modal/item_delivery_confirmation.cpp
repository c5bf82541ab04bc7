/*
 * Builds a full-screen notice from the advisor picture and a wide frame with the shared item look,
 * and adds one centred button. build_ui stores the item, fills the column from top to bottom,
 * connects the two buttons and places picture and frame last. The buttons and Back all end in
 * done: the shop button with the shop result, the close button and Back with the cancel result.
 */
#include "game/scripts/ui/modal/item_delivery_confirmation.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

engine::widget_ptr item_delivery_confirmation::build_ui(velmora2::ItemPtr delivered) {
    // The parameter is moved from here, so the shared builder below is given the member instead.
    item = std::move(delivered);
    const auto& msg = engine::messages();
    const auto& cfg = config();

    ui.root = std::make_shared<engine::widget>();
    ui.root->set_origin(0, 0);
    ui.root->set_size(1, 1);
    // The advisor stands on the frame: drawn first, so the frame lies over its feet.
    ui.character = std::make_shared<engine::picture>();
    ui.character->set_id("character");
    ui.character->set_texture(std::string(advisor_character));
    ui.root->add_child(ui.character);
    ui.frame = build_wide_frame();
    ui.frame->set_width(1);
    auto column = build_dialog_column();
    ui.frame->set_layout(column);
    ui.root->add_child(ui.frame);

    ui.parts = build_item_notice(*column,
                                 {item_icon, icon_backlight, msg.lookup("KEY_ITEM_DELIVERED_HEADER"), "badge_gold",
                                  "normal_hl_green"},
                                 item);

    ui.goto_shop = std::make_shared<engine::text_button>();
    ui.goto_shop->set_id("goto_shop");
    ui.goto_shop->set_texture(button_texture);
    ui.goto_shop->set_text_style(text_styles().get("button_regular").build());
    ui.goto_shop->set_text(msg.lookup("KEY_ITEM_DELIVERED_BUTTON"));
    ui.goto_shop->set_tag(static_cast<int>(RESULT_GOTO_SHOP));
    ui.goto_shop->set_hsize_policy(engine::size_policy::minimum);
    column->add_widget(parts::vspacer(cfg.vspacing / 2));
    auto button_row = std::make_shared<engine::horizontal_layout>();
    button_row->set_alignment(engine::align::center);
    button_row->add_widget(ui.goto_shop);
    column->add_layout(button_row);
    column->add_widget(parts::vspacer(cfg.vspacing / 2));

    // Both handlers are kept by the view they act on. A strong pointer in them would form a cycle
    // and the view would never be freed, so they get a weak one.
    std::weak_ptr<item_delivery_confirmation> weak =
        std::static_pointer_cast<item_delivery_confirmation>(shared_from_this());
    keep(ui.goto_shop->clicked.connect_scoped(
        util::bind_weak(weak, [](item_delivery_confirmation& self, engine::button&) { self.done(RESULT_GOTO_SHOP); })));
    keep(ui.parts.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](item_delivery_confirmation& self, engine::button&) { self.done(RESULT_CANCEL); })));

    // Done once the column holds all its rows, so that the frame's height can take in the button
    // row as well.
    place_centred(*ui.character, *ui.frame);
    return ui.root;
}

void item_delivery_confirmation::back() { done(RESULT_CANCEL); }

}  // namespace ui
