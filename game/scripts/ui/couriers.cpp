#include "game/scripts/ui/couriers.hpp"

#include "engine/l10n/messages.hpp"
#include "native/core/player.hpp"

namespace ui {

engine::widget_ptr couriers::build_ui() {
    record_opened(std::string(kind_name));
    std::vector<std::string> lines;
    if (auto p = velmora2::Player_GetInstance())
        lines.push_back(std::to_string(p->getCouriersCount() - p->getBusyCouriersCount()) + "/" +
                        std::to_string(p->getCouriersCount()));
    return titled_view::build_ui(engine::messages().lookup("KEY_COURIERS_RUNNERS"), std::move(lines));
}

}  // namespace ui
