#pragma once
// The game event queue `velmora2::game_events()`: notices that arise on their own (update
// notices, fame drops, delivered crew members, activity reports, ended boosts, failed quests,
// tutorials, news) wait here and show one at a time.
//
// Contract:
// - The waiting list is ordered by priority, highest first, first come first served within a
//   priority. `queue` inserts an event just before the first waiting event of strictly lower
//   priority. An event of a kind that does not allow several first removes the first waiting
//   event with the same `id`, so the newer one goes to the back of its priority level; the
//   current event is never removed or replaced. Every queued event writes the debug line
//   "new game event: <id> with priority=<priority>".
// - Events start only from the queue's frame handler, never inside `queue`: on a frame with no
//   current event the events that were waiting when the frame began are offered, front first,
//   their `start`. The first that answers true leaves the list and becomes the current event;
//   the frame's walk ends there, so at most one event starts per frame. Events that answer
//   false keep their places. Events queued during the walk (by a start routine, say) are first
//   offered on the next frame; an event that a start routine replaces is not offered any more.
// - `finalize` of an event clears the queue's current event, whichever event that is, and the
//   next frame offers the waiting list again. Events belong to the game in which they were
//   queued: after `reset` (or the full reset dropping the queue), a finalize from an event of
//   before does nothing, so a late close handler cannot end a notice of the next game.
// - A start routine that finalizes its own event before it answers true (its screen opened and
//   closed at once) leaves the queue idle instead of holding it forever.
// - A start routine may queue events, finalize and reset while it runs: the walk keeps no
//   iterator across the call and stops when the queue was reset under it.
//
// Lifetime: the queue is game-session state. It is built on first use (the game module touches
// it when it loads), attaches its own frame handler then, and goes with the full reset's drop of
// the session records; events keep only a weak link to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/core/frame_loop.hpp"

namespace velmora2 {

class game_event_queue;
struct game_event;
using game_event_ptr = std::shared_ptr<game_event>;

// The show routine: tests whether its screen can show now; if so it opens the screen and
// answers true, else it answers false and changes nothing. It receives its own event, which
// it keeps to finalize when the screen closes.
using game_event_start = std::function<bool(const game_event_ptr&)>;

struct game_event {
    std::string id;         // the kind, one of the creators' kinds below
    int priority = 0;       // higher shows first; read when the event is queued
    game_event_start start;
    bool allow_multiple = false;  // several of this kind may wait at once

    // The queue that built or last queued the event, or null once that game has been reset.
    game_event_queue* owner() const;
    // Ends the event: the owner's current event becomes none (see the contract above).
    void finalize();

    // Whether the event waits in its owner's list, or is the owner's current event.
    bool waiting() const { return live() && state_ == state::waiting; }
    bool current() const { return live() && state_ == state::current; }

private:
    friend class game_event_queue;
    enum class state { idle, waiting, starting, current };
    // Its owner still exists and has not been reset since the event was queued.
    bool live() const;
    std::weak_ptr<game_event_queue> owner_;
    std::uint64_t generation_ = 0;
    state state_ = state::idle;
    bool finished_while_starting_ = false;
};

class game_event_queue : public std::enable_shared_from_this<game_event_queue> {
public:
    // A queue attached to the engine's frame loop from now on.
    static std::shared_ptr<game_event_queue> create();

    game_event_queue(const game_event_queue&) = delete;
    game_event_queue& operator=(const game_event_queue&) = delete;

    // A new event of this queue, not yet queued.
    game_event_ptr build(std::string id, int priority, game_event_start routine, bool allow_multiple = false);
    // Adds the event to the waiting list. An event that waits already is taken out and queued
    // anew; the current event cannot be queued again while it shows (logged, ignored).
    void queue(const game_event_ptr& event);
    // Empties the waiting list and forgets the current event.
    void reset();

    // The waiting list, front first.
    const std::vector<game_event_ptr>& events() const { return events_; }
    // The event that started and has not been finalized, or null.
    const game_event_ptr& current_event() const { return current_; }

private:
    friend struct game_event;
    game_event_queue() = default;
    void step();
    void finish(game_event& by);
    void take_out(const game_event& event);

    std::vector<game_event_ptr> events_;
    game_event_ptr current_;
    std::uint64_t generation_ = 1;
    bool stepping_ = false;
    std::vector<game_event_ptr> offered_;  // the frame's walk; kept to reuse its storage
    engine::scoped_connection frame_;
};

// The game's queue (built on first use, dropped by the full reset).
game_event_queue& game_events();

// --- the event kinds ---------------------------------------------------------------------------

// Extra readiness test a raiser passes along with its show routine; empty means always ready.
using game_event_ready = std::function<bool()>;

// One kind of game event. Raisers go through these, never through `build` directly.
struct game_event_creator {
    std::string_view id;
    int priority;
    bool allow_multiple;
    // The kind's routine answers false while any modal view is open
    // (`has_modal_views` of `ui::core::view_controller`).
    bool waits_for_modal_views;

    // An event of this kind on `game_events()`, not yet queued. Its start answers false while
    // the kind waits for modal views and one is open, or while `ready` answers false; otherwise
    // it answers what `show` answers. `show` opens the kind's screen and answers true (it may
    // still decline); it is the raiser's, as are the screens.
    game_event_ptr create(game_event_start show, game_event_ready ready = {}) const;
};

// Update notices: shows at once, also over modal views. The optional notice finalizes when it
// finishes; the forced one never does.
inline constexpr game_event_creator game_update_event{"GAME_UPDATE", 100, false, false};
// Fame drop notice: at once, also over modal views.
inline constexpr game_event_creator fame_drop_event{"FAME_DROP", 85, false, false};
// New crew member notice: while no modal view is open.
inline constexpr game_event_creator crew_delivery_event{"CREW_MEMBER_DELIVERED", 83, false, true};
// Activity report of passive deals: at once.
inline constexpr game_event_creator activity_report_event{"ACTIVITY_REPORT", 80, false, false};
// A boost wore off: while no modal view is open; one event per boost may wait.
inline constexpr game_event_creator bonus_expired_event{"BONUS_EXPIRED", 75, true, true};
// Quest failed notice: at once, also over modal views.
inline constexpr game_event_creator quest_expired_event{"QUEST_EXPIRED", 70, false, false};
// A tutorial: while no modal view is open and `ready` (the raiser passes "the main screen is the
// top window of the window stack") answers true.
inline constexpr game_event_creator tutorial_event{"TUTORIAL", 60, false, true};
// News: while no modal view is open and `ready` answers true; the raiser passes a
// `news_conditions` built from the player and the tutorial machine.
inline constexpr game_event_creator news_event{"NEWS", 40, false, true};

// What the news notice waits for besides modal views. Each reader answers for a part of the
// game that the news raiser knows; a missing reader counts as "no player" / "no trigger" /
// "no stage".
struct news_conditions {
    std::function<bool()> player_exists;          // a player object exists
    std::function<std::string()> active_trigger;  // the player's pending tutorial trigger, "" when none
    std::function<bool()> stage_running;          // a tutorial stage runs

    // True when a player exists, it has no active trigger and no tutorial stage runs.
    bool operator()() const;
};

}  // namespace velmora2
