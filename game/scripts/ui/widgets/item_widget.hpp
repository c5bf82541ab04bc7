#pragma once
// `ui.widgets.item_widget`: the module of the equipment item row, which also offers the game's
// standard wide button of dialogs, in two forms:
//
// - `create_btn(text, colors)`: the stretchable universal button
//   "ui/equipment/btn_64_universal:filtered", as wide as its cell allows, coloured by the preset,
//   with one label centred both ways (text style `button_regular`);
// - `create_price_btn(text, price, ico_id, colors)`: the same button holding one centred row of
//   text, icon and price (the price in digit groups of `ui.format.digit`); it answers the button
//   and the price label, whose text a caller with a changing price sets itself.
//
// The builders connect nothing and set no tag, size or visibility: each caller connects its own
// click handler (keeping the handle) and places the button. Colours come from `btn_colors`
// below or from the shared presets of `ui.button_colors`; `set_button_colors` puts either on
// any tintable button.

#include <memory>
#include <string>

#include "engine/widgets/button.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/button_colors.hpp"

namespace ui::widgets {

// The colour presets of the item row's buttons: the same colours in the normal and the pressed
// state. `buy_locked` gives no alpha, so it draws with the colour type's default (opaque).
struct item_button_colors {
    button_color_set sell;
    button_color_set buy_locked;
    button_color_set buy;
    button_color_set equip;
    button_color_set unequip;
};

struct item_widget {
    static constexpr const char* universal_button_texture = "ui/equipment/btn_64_universal:filtered";

    static constexpr item_button_colors btn_colors{
        .sell = {{255, 190, 56, 255}, {209, 97, 10, 255}, {255, 190, 56, 255}, {209, 97, 10, 255}},
        .buy_locked = {{145, 138, 133}, {102, 97, 94}, {145, 138, 133}, {102, 97, 94}},
        .buy = {{38, 228, 96, 255}, {15, 168, 23, 255}, {38, 228, 96, 255}, {15, 168, 23, 255}},
        .equip = {{24, 159, 223, 255}, {29, 127, 189, 255}, {24, 159, 223, 255}, {29, 127, 189, 255}},
        .unequip = {{24, 159, 223, 255}, {29, 127, 189, 255}, {24, 159, 223, 255}, {29, 127, 189, 255}},
    };

    // The plain button; its label is the button's child "label".
    static std::shared_ptr<engine::container_button> create_btn(std::string text, const button_color_set& colors);

    struct price_btn {
        std::shared_ptr<engine::container_button> button;
        std::shared_ptr<engine::text_label> price_label;
    };
    // The price button: children "label", "icon" and "price" between two fillers.
    static price_btn create_price_btn(std::string text, double price, std::string ico_id,
                                      const button_color_set& colors);

    // The normal state's colours from `primary0` and `secondary0`, the pressed state's from
    // `primary1` and `secondary1`.
    static void set_button_colors(engine::tintable_button& btn, const button_color_set& colors);
};

}  // namespace ui::widgets
