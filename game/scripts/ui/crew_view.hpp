#pragma once
// `ui.crew_view`: what the shell calls of the crew screen until the crew and equipment
// screens are built: the rebuild of the crew delivery queue after the login.
//
// `update_upgrades_delivery_queue()`: creates the timed event queue "upgrade_delivery" when
// it does not exist and empties it. The native player has no crew members in delivery yet, so
// no delivery event is raised and nothing is queued.

#include <string_view>

namespace ui {

class crew_view {
public:
    static constexpr std::string_view delivery_queue = "upgrade_delivery";
    static void update_upgrades_delivery_queue();
};

}  // namespace ui
