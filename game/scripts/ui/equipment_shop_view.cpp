#include "game/scripts/ui/equipment_shop_view.hpp"

#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/player.hpp"

namespace ui {

void equipment_shop_view::update_item_delivery_queue() {
    auto& queues = velmora2::timed_events();
    if (!queues.queue_exists(delivery_queue)) {
        queues.create_queue(delivery_queue, [] {
            if (core::view_controller().has_modal_views()) return false;
            auto player = velmora2::Player_GetInstance();
            return player.get() != nullptr && player.get()->getActiveTrigger().empty();
        });
    }
    queues.clear_queue(delivery_queue);
}

}  // namespace ui
