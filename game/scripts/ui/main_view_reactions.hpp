#pragma once
// The main screen's reactions to the player (`main_view_reactions`, main_view_reactions.cpp):
// every stats change refreshes the cards, the footer and the tile scale, starts a tutorial the
// server has set a trigger for (a TUTORIAL game event) and schedules the notices of boosts that
// wear off (the timed queue "bonus_expired", BONUS_EXPIRED game events); every runner change
// updates the runners' pins and every change of the dealers network the dealers' pins.
//
// A tutorial start waits (as its game event) while a window is pushed over the main screen and
// while a modal view is open; then it closes the side menu, locks the location provider's
// updates, turns the rings of the player's pin off, sets the native silent retry on and starts
// the machine. Its completion, in this order: silent retry off, the player's trigger cleared,
// the pin's rings on, the location lock released, a forced fix that tells the server where the
// player is (behind the busy overlay), the TUTORIAL event finalized. A reset of the machine
// (a critical server error, the full reset) takes the same set-up back without clearing the
// trigger or sending a fix: silent retry off, rings on, lock released, event finalized, so
// that the next game events can show and the tutorial starts again at its stage 1 the next time
// the trigger is seen. A tutorial that completed on this screen does not start again from it:
// an answer the server sent before it took the tutorial's last step in still names the trigger.
// Trigger names come from the server: logs take them through `engine::log_safe`.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"

namespace ui {

class main_view;

class main_view_reactions {
public:
    explicit main_view_reactions(main_view& screen) : screen_(screen) {}
    main_view_reactions(const main_view_reactions&) = delete;
    main_view_reactions& operator=(const main_view_reactions&) = delete;

    // `init`'s step: the player's stats and runner signals and the dealers network's.
    void connect();

    void on_player_stats_changed();
    // Queues the tutorial of the player's active trigger when it is in `list`, no tutorial runs
    // and the machine knows it; answers whether it did.
    bool check_tutorial_trigger(const std::vector<std::string>& list);
    void start_tutorial(const std::string& trigger_name, std::vector<velmora2::tutorial_stage> stages);
    // The tutorials that completed on this screen.
    const std::set<std::string>& completed_tutorials() const { return completed_; }

    using bonus_notices = std::map<std::string, velmora2::timed_event_ptr>;
    // Boost type to the pending announcement of its end; none before the first stats change.
    const std::optional<bonus_notices>& bonus_expired_events() const { return bonus_expired_events_; }

private:
    void schedule_bonus_expiry();

    main_view& screen_;
    std::optional<bonus_notices> bonus_expired_events_;
    std::set<std::string> completed_;
    engine::scoped_connection stats_conn_;
    engine::scoped_connection couriers_conn_;
    engine::scoped_connection shops_network_conn_;
};

}  // namespace ui
