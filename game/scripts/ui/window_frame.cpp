#include "game/scripts/ui/window_frame.hpp"

#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/status_panel.hpp"

namespace velmora2 {

window_frame_record& window_frame() { return session_record<window_frame_record>(); }

}  // namespace velmora2
