#pragma once
// `ui.item_delivery_confirmation`: announces that a bought equipment item has arrived and
// offers to go to the shop page of its slot. The shop's delivery queue builds it with the view
// builder (`build(item)`; there is no `create`), shows it as a modal view and installs the
// delegate whose `finished` closes it and reads `result` (`ui::core::result_of`).
//
// Results: RESULT_GOTO_SHOP (0) from the button "Check it Out!", RESULT_CANCEL (1) from the
// close button and Back. Nothing presets `result`: a notice finalized in any other way (the
// full reset closes and finalizes every modal) ends with none, which the opener takes as no
// choice at all: no shop, no sound, no request. The notice itself sends nothing and changes
// no game state.

#include <memory>
#include <optional>

#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/modal/item_notice_parts.hpp"
#include "native/db/items.hpp"

namespace ui {

class item_delivery_confirmation : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.item_delivery_confirmation";

    static constexpr const char* item_icon = "ui/ico_items_modal:filtered";
    static constexpr const char* icon_backlight = "ui/vault/backlight_vault:filtered";
    static constexpr const char* button_texture = "ui/btn_lower_normal:filtered";

    enum class result_code { RESULT_GOTO_SHOP = 0, RESULT_CANCEL = 1 };
    using enum result_code;

    engine::widget_ptr build_ui(velmora2::ItemPtr item);

    // RESULT_CANCEL, then finalize.
    void back() override;

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::picture> character;
        std::shared_ptr<engine::frame> frame;
        item_notice_parts parts;
        std::shared_ptr<engine::text_button> goto_shop;
    } ui;

    velmora2::ItemPtr item;
    std::optional<result_code> result;

private:
    void finish(result_code code);
};

}  // namespace ui
