#pragma once
// `ui.equipment_shop_view`: what the shell calls of the equipment shop until the crew and
// equipment screens are built: the rebuild of the item delivery queue after the login.
//
// `update_item_delivery_queue()`: creates the timed event queue "item_delivery" when it does
// not exist (it runs only while no modal view is open, a player exists and no tutorial
// trigger is pending) and empties it. The native player has no equipment in delivery yet, so
// nothing is queued.

#include <string_view>

namespace ui {

class equipment_shop_view {
public:
    static constexpr std::string_view delivery_queue = "item_delivery";
    static void update_item_delivery_queue();
};

}  // namespace ui
