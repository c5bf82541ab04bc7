#pragma once
// `ui/widgets/boost_deal`: the hint that offers to speed a running deal up: a vertical layout
// with the one-line label "KEY_MAP_COURIER_BOOST_HINT" ("Want your items now?", `normal_hl`,
// centred), named "TextLabel0", above the gold price button "PriceButton0" with the text
// "KEY_MAP_COURIER_BOOST_NOW" ("Now"), texture "ui/btn_premium_side:filtered", currency icon
// "ui/ico_pbtn_gold:filtered", style `button_regular` and no click sound.
//
// The module builds the widget once, when it loads, and answers that one widget every time:
// it sets no price and connects nothing; whoever shows it sets the price and connects the
// button (and, since a widget has one parent, shows it in one place at a time).

#include <memory>

#include "engine/widgets/text_label.hpp"
#include "engine/widgets/widget.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "native/widgets/price_button.hpp"

namespace ui::widgets {

struct boost_deal_widget {
    static constexpr const char* hint_key = "KEY_MAP_COURIER_BOOST_HINT";
    static constexpr const char* now_key = "KEY_MAP_COURIER_BOOST_NOW";
    static constexpr const char* button_texture = "ui/btn_premium_side:filtered";
    static constexpr const char* currency_icon = "ui/ico_pbtn_gold:filtered";

    std::shared_ptr<engine::widget> widget;
    std::shared_ptr<engine::text_label> hint;                  // "TextLabel0"
    std::shared_ptr<velmora2::native::price_button> button;    // "PriceButton0"
};

extern const util::module_definition boost_deal_module;

// The module's widget (loading the module first).
const boost_deal_widget& boost_deal();

}  // namespace ui::widgets
