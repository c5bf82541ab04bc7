#include "game/scripts/lifecycle/full_reset.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/lifecycle/device_handlers.hpp"
#include "game/scripts/social/jabber.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/inbox.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/shops.hpp"
#include "native/core/world.hpp"
#include "native/network/network.hpp"

namespace velmora2 {

namespace {

// Process-wide: the flag must outlive the session records the reset drops.
struct full_reset_state {
    bool running = false;
};
full_reset_state& state() { return process_record<full_reset_state>(); }

void step(std::string_view name) { engine::logs().debug(std::string(full_reset_step_prefix).append(name)); }

void close_every_modal() {
    auto& vc = ui::core::view_controller();
    int closes = 0;
    while (vc.has_modal_views()) {
        if (++closes > max_modal_closes) {
            engine::logs().error("full reset: modal views keep opening; " + std::to_string(max_modal_closes) +
                                 " closed, the rest left");
            return;
        }
        // Held here, so the view lives through its own finalize whatever its handler drops. A
        // dismissed dialog runs no follow-up: its game is being torn down.
        ui::core::view_ptr v = vc.modal_views().front();
        vc.dismiss_modal_view(v);
    }
}

}  // namespace

bool full_reset_running() { return state().running; }

void full_reset() {
    auto& s = state();
    if (s.running) return;
    s.running = true;
    struct end_of_reset {
        ~end_of_reset() { state().running = false; }
    } end;

    // First: the stage's clean-up and the tutorial start's set-up are taken back while the
    // screens they touch are still there, and the machine is idle before the modals close, so
    // a speech that closes now cannot move an abandoned tutorial on.
    step("tutorial");
    tutorial().reset();

    step("busy");
    ui::event_view::force_close();

    step("modals");
    close_every_modal();

    // After the modals: a chat screen they close still sends its last stanzas (the global tab
    // leaves its room).
    step("chat");
    social::jabber().disconnect();

    step("inbox");
    inbox::finalize();

    step("main_view");
    if (auto main = main_screen()) main->destroy();

    step("queues");
    timed_events().reset();
    game_events().reset();

    // The market outlives the game, so a handler attached by id would hear the next one.
    step("shops");
    Shops().getUpdatedSignalProxy().clear();
    ShopsNetwork().getChangedSignalProxy().clear();

    step("player");
    if (Player_IsCreated()) Player_Destroy();

    step("device");
    remove_device_handlers();

    step("frame");
    stop_ambient_timer();
    window_frame() = window_frame_record{};

    step("network");
    native::network::reset_session();
    native::network::reset_queue();
    native::network::set_silent_retry(false);

    // Last: everything this game start built, the set-up flag of the game module among it.
    step("records");
    reset_session_records();
}

}  // namespace velmora2
