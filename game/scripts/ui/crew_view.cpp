#include "game/scripts/ui/crew_view.hpp"

#include "game/scripts/velmora2/timed_events.hpp"

namespace ui {

void crew_view::update_upgrades_delivery_queue() {
    auto& queues = velmora2::timed_events();
    if (!queues.queue_exists(delivery_queue)) queues.create_queue(delivery_queue);
    queues.clear_queue(delivery_queue);
}

}  // namespace ui
