#pragma once
// `ui.item_sell_confirmation`: asks whether to sell an owned equipment item, shows the cash the
// sale brings and, while a cash boost runs, the extra cash of the boost. The shop's Sell
// handler makes it with `create(item)`, shows it as a dialog and acts on its result.
//
// Results: RESULT_SELL (0) from the Sell price button, RESULT_CANCEL (1) from the close button
// and Back. Nothing presets the result: a notice finalized in any other way (the full reset, or
// the self-close below) ends with none, which the opener takes as no choice: no sale, no
// request, the item and its row stay as they were. The notice itself sends nothing.
//
// - `set_item(item)` may be called again on an open notice: the frame's content is dropped
//   (its buttons' subscriptions with it) and built afresh, so nothing of the first item stays.
// - The boost hint is worked out when the content is built: the player's "CashBoostBonus"
//   taken as a `velmora2::ModifierBonus` and its current modifier at the server time now; an
//   empty holder, no player, or a modifier of 0 or less leave it out. It is not refreshed while
//   the notice stays open.
// - `autoclose_at` (server seconds, unset by default): once set, the notice finalizes itself
//   without a result on the first frame at or past that time. No opener sets it today.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/connections.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/item_notice_parts.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "native/db/items.hpp"

namespace ui {

enum class item_sell_confirmation_result { RESULT_SELL = 0, RESULT_CANCEL = 1 };

class item_sell_confirmation : public core::dialog<item_sell_confirmation_result> {
public:
    static constexpr core::view_type kind_name = "ui.item_sell_confirmation";

    static constexpr const char* warning_icon = "ui/ico_warning_modal:filtered";
    static constexpr const char* icon_backlight = "ui/backlight_busted:filtered";
    static constexpr const char* cash_icon = "ui/ico_cash_small:filtered";
    static constexpr const char* cash_bonus = "CashBoostBonus";

    using result_code = item_sell_confirmation_result;
    using enum result_code;

    // Builds the notice and shows `item` in it.
    static std::shared_ptr<item_sell_confirmation> create(velmora2::ItemPtr item);

    // The full-screen root and the empty frame.
    engine::widget_ptr build_ui();
    // Drops the frame's content and fills it for `item`.
    void set_item(velmora2::ItemPtr item);

    // RESULT_CANCEL, then finalize.
    void back() override;
    void update(double dt) override;

    struct ui_record {
        engine::widget_ptr root;
        item_notice_parts parts;
        widgets::item_widget::price_btn sell;
        // Null while no cash boost runs.
        std::shared_ptr<engine::rich_text_label> boost_hint;
    } ui;

    // The dialog frame, kept so that `set_item` can refill it.
    std::shared_ptr<engine::frame> frame;

    velmora2::ItemPtr item;
    std::optional<double> autoclose_at;

private:

    // The subscriptions of the current content, dropped with it.
    std::vector<engine::scoped_connection> content_connections_;
};

}  // namespace ui
