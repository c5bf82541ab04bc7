/*
 * Shows goods that found no room in storage and lets the player rent, ditch or cancel. `build_ui`
 * reads the courier once, fills an advisor dialog with the loss and two price buttons, and wires
 * the buttons to `done`. Rent and close end the modal directly, while Ditch goes through a second
 * dialog, `ditch_confirm`, whose answer decides whether this one ends. No goods or gold change
 * here: the opener acts on the result.
 */
#include "game/scripts/ui/rent_modal.hpp"

#include <algorithm>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/db/databases.hpp"

namespace ui {

std::shared_ptr<rent_modal> rent_modal::create(velmora2::CourierPtr runner, std::int64_t price) {
    return core::view::builder<rent_modal>().build(std::move(runner), price);
}

engine::widget_ptr rent_modal::build_ui(velmora2::CourierPtr runner, std::int64_t price) {
    // `runner` is empty after this move, so the code below reads the `courier` field.
    courier = std::move(runner);
    rent_price = price;
    const auto& msg = engine::messages();
    // A null courier reads as commodity 0 with 0 goods. With commodity 3 and 40 goods, the
    // supplier speaks text 576 + 3 = 579, and "40" stands both in the loss box and on the Ditch
    // button.
    const int commodity = courier ? courier->getCommodityId() : 0;
    const std::int64_t goods = courier ? courier->getItemsAmount() : 0;

    advisor_dialog_look look;
    look.character = supplier_picture(commodity);
    look.icon = std::string(parts::warning_icon);
    look.backlight = std::string(parts::warning_backlight);
    look.title = msg.lookup("KEY_RENT_FULL");
    look.close_button = true;
    look.speaker = msg.lookup("KEY_CREW_SUPPLIER") + ", " + supplier_name(commodity);
    look.text = velmora2::StringsDatabase().get(supplier_text_id(commodity));
    look.text_rows = 3;
    ui.dialog = build_advisor_dialog(look);

    auto loss = parts::light_box("loss_box");
    auto loss_row = std::make_shared<engine::horizontal_layout>();
    loss_row->set_spacing(config().hspacing);
    loss_row->set_alignment(engine::align::center);
    loss_row->add_widget(parts::label("loss_text", "large", msg.lookup("KEY_RENT_NOT_ENOUGH_SPACE")));
    loss_row->add_widget(parts::icon("loss_icon", commodity_icon(commodity)));
    ui.amount = parts::label("loss_amount", "large", std::to_string(goods));
    loss_row->add_widget(ui.amount);
    loss->set_layout(loss_row);
    ui.dialog.column->add_widget(loss);
    ui.dialog.column->add_widget(parts::separator("button_separator"));

    // The two price buttons get a row of their own at the end of the column, under the separator,
    // so `look.buttons` is not set for this dialog.
    auto buttons = std::make_shared<engine::horizontal_layout>();
    buttons->set_spacing(config().hspacing);
    // The "price" of ditching is the goods themselves, shown with the commodity's icon, while Rent
    // shows its price in gold.
    ui.ditch = parts::price_button("ditch", ditch_texture, msg.lookup("KEY_RENT_DITCH"), commodity_icon(commodity),
                                   std::to_string(goods));
    ui.rent = parts::price_button("rent", std::string(parts::premium_button_texture), msg.lookup("KEY_RENT_RENT"),
                                  std::string(parts::gold_icon), std::to_string(price));
    buttons->add_widget(ui.ditch);
    buttons->add_widget(ui.rent);
    ui.dialog.column->add_layout(buttons);
    ui.dialog.place();

    std::weak_ptr<rent_modal> weak = std::static_pointer_cast<rent_modal>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](rent_modal& self, engine::button&) { self.done(RESULT_CANCEL); })));
    // Ends at once with no look at the player's gold, so the opener must check it before it sends
    // anything.
    keep(ui.rent->clicked.connect_scoped(
        util::bind_weak(weak, [](rent_modal& self, engine::button&) { self.done(RESULT_RENT); })));
    // Goods and commodity are captured by value, so the confirmation names the same amount as the
    // button, even if the courier has changed since the modal was built.
    keep(ui.ditch->clicked.connect_scoped(util::bind_weak(weak, [goods, commodity](rent_modal& self, engine::button&) {
        // `confirmed` is empty when the confirmation ended without a result. That and any result
        // other than RESULT_DITCH leave this modal open, so the player can still rent. The
        // callback is bound weakly, so a pending confirmation does not keep this modal alive.
        ditch_confirm::show(static_cast<double>(goods), commodity_icon(commodity),
                            util::bind_weak(&self, [](rent_modal& me, std::optional<ditch_confirm::result_code> confirmed) {
                                if (confirmed == ditch_confirm::RESULT_DITCH) me.done(RESULT_DITCH);
                            }));
        engine::sounds().play(notice_sound);
    })));
    return ui.dialog.root;
}

void rent_modal::back() { done(RESULT_CANCEL); }

}  // namespace ui
