/*
 * Asks for a decision on selling an item and can be refilled for another item while it is open.
 * create first lets build_ui make the root and an empty frame, then calls set_item, which does the
 * real work: it drops the old content, builds the new column, connects its buttons and centres the
 * frame again. Buttons and Back end in done with a result, while update can finalize the view
 * without one once the optional closing time is reached.
 */
#include "game/scripts/ui/modal/item_sell_confirmation.hpp"

#include <algorithm>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace {

// The current factor of the player's cash boost, 0 while none runs.
double cash_boost_now() {
    // The result is 0 without a player, and also when the bonus is missing or of another type,
    // because dynamic_cast gives null in both cases. The local bonus holder must outlive the raw
    // pointer taken from it.
    auto p = velmora2::Player_GetInstance();
    if (!p) return 0;
    auto bonus = p->getBonus(item_sell_confirmation::cash_bonus);
    const auto* boost = dynamic_cast<const velmora2::ModifierBonus*>(bonus.get());
    return boost ? boost->getCurrentModifierValue(velmora2::server_time()) : 0;
}

}  // namespace

std::shared_ptr<item_sell_confirmation> item_sell_confirmation::create(velmora2::ItemPtr item) {
    // The order matters: set_item works on the frame that build_ui has made.
    auto v = core::view::builder<item_sell_confirmation>().build();
    v->set_item(std::move(item));
    return v;
}

engine::widget_ptr item_sell_confirmation::build_ui() {
    ui.root = std::make_shared<engine::widget>();
    ui.root->set_origin(0, 0);
    ui.root->set_size(1, 1);
    frame = build_wide_frame();
    ui.root->add_child(frame);
    return ui.root;
}

void item_sell_confirmation::set_item(velmora2::ItemPtr new_item) {
    item = std::move(new_item);
    // Drops the subscriptions to the old buttons before the widgets go. They are held here and not
    // with keep, so that a refill does not pile up handlers.
    content_connections_.clear();
    const auto& msg = engine::messages();
    const auto& cfg = config();

    // The old content goes with every widget of it, then a new column takes its place.
    frame->set_layout(nullptr);
    while (!frame->children().empty()) frame->remove_child(*frame->children().back());
    auto column = build_dialog_column();
    frame->set_layout(column);
    // Only the root survives a refill. Resetting the rest also clears the boost hint, which is set
    // again below only if a boost runs.
    ui = ui_record{ui.root, {}, {}, nullptr};
    ui.parts = build_item_notice(*column,
                                 {warning_icon, icon_backlight, msg.lookup("KEY_ITEM_SELL_CONFIRMATION"), "badge",
                                  "normal_hl"},
                                 item);

    const double price = item ? static_cast<double>(item->getSellPrice()) : 0;
    ui.sell = widgets::item_widget::create_price_btn(msg.lookup("KEY_SELL"), price, cash_icon,
                                                     widgets::item_widget::btn_colors.sell);
    ui.sell.button->set_id("sell");
    ui.sell.button->set_tag(static_cast<int>(RESULT_SELL));
    // Half the width is the least the button gets, and a wider text still fits: a preferred width
    // of 0.35 becomes 0.5, while 0.6 stays 0.6.
    ui.sell.button->set_width(std::max(0.5, ui.sell.button->preferred_size().x));
    ui.sell.button->set_hsize_policy(engine::size_policy::fixed);
    auto button_row = std::make_shared<engine::horizontal_layout>();
    button_row->set_alignment(engine::align::center);
    button_row->add_widget(ui.sell.button);
    column->add_layout(button_row);

    if (const double boost = cash_boost_now(); boost > 0) {
        column->add_widget(parts::vspacer(cfg.vspacing));
        ui.boost_hint = std::make_shared<engine::rich_text_label>();
        ui.boost_hint->set_id("boost_hint");
        ui.boost_hint->set_text_style(text_styles().get("small_hl").build());
        ui.boost_hint->set_horizontal_alignment(engine::align::center);
        // Shows the extra cash alone, not the total: a price of 200 with a factor of 0.5 gives
        // 100.
        ui.boost_hint->set_text(msg.lookup("KEY_ITEM_SELL_CASH_BONUS_HINT", format::digit(price * boost)));
        column->add_widget(ui.boost_hint);
    }

    std::weak_ptr<item_sell_confirmation> weak = std::static_pointer_cast<item_sell_confirmation>(shared_from_this());
    content_connections_.push_back(ui.sell.button->clicked.connect_scoped(
        util::bind_weak(weak, [](item_sell_confirmation& self, engine::button&) { self.done(RESULT_SELL); })));
    content_connections_.push_back(ui.parts.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](item_sell_confirmation& self, engine::button&) { self.done(RESULT_CANCEL); })));

    // The height set by an earlier fill must be cleared first, or the frame would not be measured
    // by its new content. A preferred height of 0.6 then puts the top at 0.2.
    frame->clear_height();
    const double h = frame->preferred_size().y;
    frame->set_origin(0, (1 - h) / 2);
    frame->set_size(1, h);
}

void item_sell_confirmation::back() { done(RESULT_CANCEL); }

void item_sell_confirmation::update(double dt) {
    core::view::update(dt);
    // Validity is asked after the base update, so a view that has ended by then is not finalized
    // again.
    if (valid() && autoclose_at && velmora2::server_time() >= *autoclose_at) finalize();
}

}  // namespace ui
