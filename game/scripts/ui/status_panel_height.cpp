#include "game/scripts/ui/status_panel_height.hpp"

#include <utility>

#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"

namespace ui {

namespace {
struct panel_height_source {
    std::function<double()> source;
};
}  // namespace

double status_panel_height() {
    const auto& s = velmora2::session_record<panel_height_source>().source;
    if (s) return s();
    const auto& panel = velmora2::window_frame().status_panel;
    return panel ? panel->size.y : 0.0;
}

void set_status_panel_height_source(std::function<double()> source) {
    velmora2::session_record<panel_height_source>().source = std::move(source);
}

}  // namespace ui
