#include "game/scripts/lifecycle/device_handlers.hpp"

#include <optional>

#include "engine/core/connections.hpp"
#include "engine/location/location_provider.hpp"
#include "engine/notifications/local_notifications.hpp"
#include "game/scripts/application_settings.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lifecycle/client_callbacks.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/network/network.hpp"

namespace velmora2 {

namespace {

// The two handlers while they are installed (a game-start record: the full reset drops it
// after removing them).
struct device_handlers_state {
    std::optional<engine::scoped_connection> background;
    std::optional<engine::scoped_connection> foreground;
    bool holds_location_lock = false;  // the background move's lock, not yet released
};

device_handlers_state& handlers() { return session_record<device_handlers_state>(); }

}  // namespace

void on_moved_to_background() {
    clear_location_error_suppression();
    engine::locations().lock_updates();
    handlers().holds_location_lock = true;
    const double server_now = server_time();
    const double device_now = engine::device_clock().now();
    auto& notifications = engine::local_notifications();
    bool suspend_written = false;
    auto write_suspend = [&] {
        settings().set(last_app_suspend_key, server_now);
        settings().flush();
        suspend_written = true;
    };
    for (const auto& n : leave_notifications(read_leave_world(server_now, device_now))) {
        if (n.identifier == notification_identifier(DEAL_FINISHED)) write_suspend();
        notifications.schedule(n.identifier, n.title, n.text, n.time);
    }
    if (!suspend_written) write_suspend();
}

void on_moved_to_foreground() {
    engine::local_notifications().cancel_all();
    // Whatever follows, the lock of the move to the background goes at the end of this return.
    struct release_lock {
        ~release_lock() {
            auto& h = handlers();
            if (!h.holds_location_lock) return;
            h.holds_location_lock = false;
            engine::locations().unlock_updates();
        }
    } release;
    if (tutorial().current_stage()) return;
    const double now = server_time();
    const double suspended = settings().get(last_app_suspend_key, 0.0).number_or(0);
    if (native::network::has_running_request()) return;
    if (!(now - suspended > relogin_after || now < suspended)) return;
    renew_session_silently();
}

void install_device_handlers() {
    auto& h = handlers();
    if (h.background) return;
    auto& vc = ui::core::view_controller().instance();
    h.background.emplace(vc.moved_to_background.connect_scoped([] { on_moved_to_background(); }));
    h.foreground.emplace(vc.moved_to_foreground.connect_scoped([] { on_moved_to_foreground(); }));
}

void remove_device_handlers() {
    auto& h = handlers();
    h.background.reset();
    h.foreground.reset();
    // A game torn down while away (a failure callback's reset) leaves no lock behind: the next
    // game start would otherwise never see a location update.
    if (h.holds_location_lock) {
        h.holds_location_lock = false;
        engine::locations().unlock_updates();
    }
}

bool device_handlers_installed() { return handlers().background.has_value(); }

}  // namespace velmora2
