/*
 * Builds the warning from four values given by the opener and turns its three buttons into
 * results. The amounts go into fields as well as into the widgets, because the ditch handler needs
 * its amount long after the build. Close and rent end the dialog directly, while ditch goes
 * through a second dialog whose answer decides whether this one ends. No gold or cash is changed
 * here; acting on the result is left to the opener.
 */
#include "game/scripts/ui/vault_warning.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

// Needs an object already owned by a shared_ptr, for `shared_from_this` below. The loss box and
// then the button row are added to the dialog's column before the dialog is placed.
engine::widget_ptr vault_warning::build_ui(velmora2::SkillLevelPtr wallet_level, double ditch, double collected,
                                           std::int64_t rent) {
    level = std::move(wallet_level);
    ditch_amount = ditch;
    collected_amount = collected;
    rent_price = rent;
    const auto& msg = engine::messages();
    // Read from the field, since the parameter has been moved from. Without a level record the
    // picture and the line of id 1 are used.
    const int id = level ? level->getId() : 1;

    advisor_dialog_look look;
    look.character = parts::accountant_picture(id);
    look.icon = std::string(parts::warning_icon);
    look.backlight = std::string(parts::warning_backlight);
    look.title = msg.lookup("KEY_VAULT_FULL");
    look.close_button = true;
    look.speaker = parts::accountant_speaker(level);
    look.text = parts::accountant_text(id);
    ui.dialog = build_advisor_dialog(look);
    ui.dialog.text->set_rows(0);

    auto loss = parts::light_box("loss_box");
    auto loss_row = std::make_shared<engine::horizontal_layout>();
    loss_row->set_spacing(config().hspacing);
    loss_row->set_alignment(engine::align::center);
    loss_row->add_widget(parts::label("loss_text", "large_hl", msg.lookup("KEY_VAULT_NOT_ENOUGH_SPACE")));
    ui.loss_amount = parts::label("loss_amount", "large_hl", format::digit(ditch));
    loss_row->add_widget(ui.loss_amount);
    loss->set_layout(loss_row);
    ui.dialog.column->add_widget(loss);
    ui.dialog.column->add_widget(parts::separator("button_separator"));

    // The gap between the two buttons is twice the usual spacing: with an `hspacing` of 0.01 they
    // stand 0.02 apart.
    auto buttons = std::make_shared<engine::horizontal_layout>();
    buttons->set_spacing(2 * config().hspacing);
    // The helper returns the button together with its price label; both are stored in `ui`, so the
    // amount on the button stays reachable. It is the same amount as in the loss box above.
    auto ditch_btn = widgets::item_widget::create_price_btn(msg.lookup("KEY_VAULT_DITCH"), ditch,
                                                            std::string(parts::small_cash_icon), button_colors.red);
    ditch_btn.button->set_id("ditch");
    ui.ditch = ditch_btn.button;
    ui.ditch_price = ditch_btn.price_label;
    buttons->add_widget(ui.ditch);
    ui.rent = parts::price_button("rent", std::string(parts::premium_button_texture), msg.lookup("KEY_VAULT_RENT"),
                                  std::string(parts::gold_icon), std::to_string(rent));
    buttons->add_widget(ui.rent);
    ui.dialog.column->add_layout(buttons);
    ui.dialog.place();

    // One weak pointer serves all three handlers. Their connections are kept by this dialog, so
    // shared pointers would form a cycle that keeps it alive.
    std::weak_ptr<vault_warning> weak = std::static_pointer_cast<vault_warning>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](vault_warning& self, engine::button&) { self.done(RESULT_CANCEL); })));
    keep(ui.rent->clicked.connect_scoped(
        util::bind_weak(weak, [](vault_warning& self, engine::button&) { self.done(RESULT_RENT); })));
    // A click ends nothing yet: the warning stays up while the confirmation is shown with the
    // stored amount. The answer is an optional, and an empty one compares unequal to RESULT_DITCH,
    // so a confirmation that ends without a result is treated like a refusal.
    keep(ui.ditch->clicked.connect_scoped(util::bind_weak(weak, [](vault_warning& self, engine::button&) {
        ditch_confirm::show(self.ditch_amount, std::string(ditch_icon),
                            util::bind_weak(&self, [](vault_warning& me, std::optional<ditch_confirm::result_code> confirmed) {
                                if (confirmed == ditch_confirm::RESULT_DITCH) me.done(RESULT_DITCH);
                            }));
    })));
    return ui.dialog.root;
}

void vault_warning::back() { done(RESULT_CANCEL); }

}  // namespace ui
