/*
 * Builds the warning shown before a purchase that would overfill a storage, and turns the player's
 * answer into a result. show goes through create, which hands its three arguments on for build_ui;
 * that fills the ui record from top to bottom: advisor dialog, supplier's speech, storage line,
 * buy button. The view buys nothing itself: both buttons and Back end in done, and the purchase is
 * left to whoever passed on_finished.
 */
#include "game/scripts/ui/deal_alert_view.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

// The text needs at most 60 characters, 20 for the markup and the slash and up to 20 for each
// number, so 96 bytes hold it with its terminator; count again if the markup grows. The casts make
// the arguments match %lld on platforms where std::int64_t is not long long.
std::string deal_alert_view::fill_text(std::int64_t fill, std::int64_t capacity) {
    char text[96];
    std::snprintf(text, sizeof text, "[c v='#FF0000']%lld[/c]/%lld", static_cast<long long>(fill),
                  static_cast<long long>(capacity));
    return text;
}

std::shared_ptr<deal_alert_view> deal_alert_view::create(int commodity_id, std::int64_t amount, std::string duration) {
    return core::view::builder<deal_alert_view>().build(commodity_id, amount, std::move(duration));
}

std::shared_ptr<deal_alert_view> deal_alert_view::show(int commodity_id, std::int64_t amount, std::string duration,
                                                       core::result_handler<deal_alert_view> on_finished) {
    return core::show_dialog(create(commodity_id, amount, std::move(duration)), std::move(on_finished));
}

// The parameters have other names than the members they are stored in, so the plain assignments
// below reach commodity_id, amount and duration. The rest of the build reads the members.
engine::widget_ptr deal_alert_view::build_ui(int commodity, std::int64_t units, std::string delivery) {
    commodity_id = commodity;
    amount = units;
    duration = std::move(delivery);
    const auto& msg = engine::messages();
    const auto& cfg = config();

    advisor_dialog_look look;
    look.character = supplier_picture(commodity_id);
    look.icon = std::string(warning_icon);
    look.backlight = std::string(warning_backlight);
    look.title = msg.lookup("KEY_DEAL_ALERT_FULL");
    look.close_button = true;
    look.speaker = msg.lookup("KEY_CREW_SUPPLIER") + ", " + supplier_name(commodity_id);
    ui.dialog = build_advisor_dialog(look);

    // The supplier's speech is rich text, as wide as the box allows.
    ui.dialog.text->hide();
    ui.hint = std::make_shared<engine::rich_text_label>();
    ui.hint->set_id("hint");
    ui.hint->set_text_style(text_styles().get("tutorial_text").build());
    ui.hint->set_hsize_policy(engine::size_policy::maximum);
    ui.hint->set_text(msg.lookup("KEY_DEAL_ALERT_HINT"));
    ui.dialog.text_box->layout()->add_widget(ui.hint);

    // Both figures stay 0 when there is no player, so the line can still be built.
    std::int64_t usage = 0, capacity = 0;
    if (auto p = velmora2::Player_GetInstance()) {
        auto storage = p->getStorage(commodity_id);
        usage = storage->getUsage();
        capacity = storage->getCapacity();
    }
    ui.storage_box = parts::light_box("storage_box");
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    ui.storage_hint = parts::label("storage_hint", "large",
                                   msg.lookup("KEY_DEAL_ALERT_STORAGE_HINT", commodity_name(commodity_id)));
    ui.storage_hint->set_text_alignment(engine::align::left);
    row->add_widget(ui.storage_hint);
    row->add_widget(parts::hspacer());
    ui.storage_icon = parts::icon("storage_icon", commodity_icon(commodity_id));
    row->add_widget(ui.storage_icon);
    ui.storage_fill = std::make_shared<engine::rich_text_label>();
    ui.storage_fill->set_id("storage_fill");
    ui.storage_fill->set_text_style(text_styles().get("large").build());
    // With 80 units stored, room for 100 and a purchase of 50, the line reads 130 in red, then
    // /100. The fill is not capped at the capacity, since the excess is what the player is warned
    // about.
    ui.storage_fill->set_text(fill_text(usage + amount, capacity));
    row->add_widget(ui.storage_fill);
    ui.storage_box->set_layout(row);
    ui.dialog.column->add_widget(ui.storage_box);
    ui.dialog.column->add_widget(parts::separator("button_separator"));

    ui.buy = std::make_shared<engine::text_button>();
    ui.buy->set_id("buy");
    ui.buy->set_texture(std::string(buy_texture));
    ui.buy->set_text_style(text_styles().get("button_regular").build());
    ui.buy->set_text(msg.lookup("KEY_DEAL_ALERT_BUY"));
    auto buttons = std::make_shared<engine::horizontal_layout>();
    buttons->set_alignment(engine::align::center);
    buttons->add_widget(ui.buy);
    ui.dialog.column->add_layout(buttons);
    // Called after the storage box, the separator and the buttons have joined the column, so the
    // dialog is placed with its full content.
    ui.dialog.place();

    // The view owns its buttons, so a handler holding a shared pointer back to the view would form
    // a cycle that keeps both alive. shared_from_this also requires that a shared pointer already
    // owns the view when build_ui runs.
    std::weak_ptr<deal_alert_view> weak = std::static_pointer_cast<deal_alert_view>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](deal_alert_view& self, engine::button&) { self.done(RESULT_CANCEL); })));
    keep(ui.buy->clicked.connect_scoped(
        util::bind_weak(weak, [](deal_alert_view& self, engine::button&) { self.done(RESULT_BUY); })));
    return ui.dialog.root;
}

// Takes the same path as the close button, so on_finished cannot tell the two apart.
void deal_alert_view::back() { done(RESULT_CANCEL); }

}  // namespace ui
