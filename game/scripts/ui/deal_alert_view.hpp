#pragma once
// `ui.deal_alert_view`: asked before a purchase larger than the free room of the commodity's
// storage. The commodity's supplier (the crew member of the "ITEM" level max(id - 1, 1))
// warns that the shipment will not fit, the storage line shows the fill the purchase would
// reach ("usage + amount" in red over the capacity), and one button buys anyway.
//
// `show(commodity_id, amount, duration, on_finished)` builds it and shows it as a dialog: once it
// is closed, `on_finished(result)` runs when one was given (not after the full reset).
// `create(...)` builds it without showing it. `duration` (the dealer's delivery time as
// text) is accepted and not shown. The storage is read once, when it is built; without a
// player it shows an empty storage (0/0 plus the amount).
//
// Results: RESULT_BUY (0: the button), RESULT_CANCEL (1: the close button and Back). Finalized
// from outside (the full reset) it has none.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class deal_alert_view_result { RESULT_BUY = 0, RESULT_CANCEL = 1 };

class deal_alert_view : public core::dialog<deal_alert_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.deal_alert_view";

    using result_code = deal_alert_view_result;
    using enum result_code;

    static constexpr std::string_view warning_icon = "ui/ico_warning_modal:filtered";
    static constexpr std::string_view warning_backlight = "ui/backlight_busted:filtered";
    static constexpr std::string_view buy_texture = "ui/btn_lower_normal:filtered";
    // The fill the purchase would reach: usage plus amount in red, then the capacity.
    static constexpr const char* fill_pattern = "[c v='#FF0000']%d[/c]/%d";

    static std::shared_ptr<deal_alert_view> show(int commodity_id, std::int64_t amount, std::string duration,
                                                 core::result_handler<deal_alert_view> on_finished = {});
    static std::shared_ptr<deal_alert_view> create(int commodity_id, std::int64_t amount, std::string duration);

    engine::widget_ptr build_ui(int commodity_id, std::int64_t amount, std::string duration);
    void back() override;
    void update(double) override {}

    // The storage line's rich text for a fill and a capacity.
    static std::string fill_text(std::int64_t fill, std::int64_t capacity);

    int commodity_id = 0;
    std::int64_t amount = 0;
    std::string duration;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::rich_text_label> hint;
        std::shared_ptr<engine::frame> storage_box;
        std::shared_ptr<engine::text_label> storage_hint;
        std::shared_ptr<engine::picture> storage_icon;
        std::shared_ptr<engine::rich_text_label> storage_fill;
        std::shared_ptr<engine::text_button> buy;
    } ui;
};

}  // namespace ui
