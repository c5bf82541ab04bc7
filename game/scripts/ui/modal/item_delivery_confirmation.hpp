#pragma once
// `ui.item_delivery_confirmation`: announces that a bought equipment item has arrived and
// offers to go to the shop page of its slot. The shop's delivery queue builds it with the view
// builder (`build(item)`; there is no `create`), shows it as a dialog and acts on its result.
//
// Results: RESULT_GOTO_SHOP (0) from the button "Check it Out!", RESULT_CANCEL (1) from the
// close button and Back. Nothing presets the result: a notice finalized in any other way ends
// with none, which the opener takes as no choice at all: no shop, no sound, no request. The
// notice itself sends nothing and changes no game state.

#include <memory>
#include <optional>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/item_notice_parts.hpp"
#include "native/db/items.hpp"

namespace ui {

enum class item_delivery_confirmation_result { RESULT_GOTO_SHOP = 0, RESULT_CANCEL = 1 };

class item_delivery_confirmation : public core::dialog<item_delivery_confirmation_result> {
public:
    static constexpr core::view_type kind_name = "ui.item_delivery_confirmation";

    static constexpr const char* item_icon = "ui/ico_items_modal:filtered";
    static constexpr const char* icon_backlight = "ui/vault/backlight_vault:filtered";
    static constexpr const char* button_texture = "ui/btn_lower_normal:filtered";

    using result_code = item_delivery_confirmation_result;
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
};

}  // namespace ui
