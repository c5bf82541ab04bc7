/*
 * Keeps the waiting notices of a game session in order and lets one at a time take the screen. An
 * event goes from `build` through `queue` into the sorted list, is offered its start routine by
 * `step` from the frame handler, and stays current until a `finalize` reaches `finish`. Queue and
 * events share a generation number that `reset` raises, so an event with an older number can
 * neither start nor end anything until it is queued anew. The kind creators wrap a raiser's show
 * routine in their readiness tests before handing it to `build`.
 */
#include "game/scripts/velmora2/game_events.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/assertion.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace velmora2 {

// --- game_event ----------------------------------------------------------------------------------

game_event_queue* game_event::owner() const {
    // The shared pointer taken here ends with the call, so the raw result is good only while
    // something else holds the queue.
    auto q = owner_.lock();
    return q ? q.get() : nullptr;
}

bool game_event::live() const {
    auto q = owner_.lock();
    return q && generation_ == q->generation_;
}

void game_event::finalize() {
    // `q` is held to the end of the call, so the queue cannot be destroyed while `finish` works on
    // it.
    auto q = owner_.lock();
    if (!q || generation_ != q->generation_) return;  // the game it belonged to is over
    q->finish(*this);
}

// --- game_event_queue ----------------------------------------------------------------------------

std::shared_ptr<game_event_queue> game_event_queue::create() {
    // The private constructor rules out `make_shared`. A shared owner must exist before
    // `weak_from_this` can give events a working link.
    std::shared_ptr<game_event_queue> q(new game_event_queue);
    // The handler holds the queue only while it steps, so a queue dropped from inside one of its
    // own start routines lives to the end of that step.
    q->frame_ = engine::frames().connect_scoped(util::bind_weak(q, [](game_event_queue& self, double) { self.step(); }));
    return q;
}

game_event_ptr game_event_queue::build(std::string id, int priority, game_event_start routine, bool allow_multiple) {
    auto event = std::make_shared<game_event>();
    event->id = std::move(id);
    event->priority = priority;
    event->start = std::move(routine);
    event->allow_multiple = allow_multiple;
    event->owner_ = weak_from_this();
    // The event counts as live from here on, though it is in no list; its idle state keeps
    // `waiting` and `current` false until it is queued.
    event->generation_ = generation_;
    return event;
}

void game_event_queue::take_out(const game_event& event) {
    // Matched by address, not by id, since several events of one kind may wait. An event that is
    // not in the list changes nothing.
    auto it = std::find_if(events_.begin(), events_.end(), [&](const game_event_ptr& e) { return e.get() == &event; });
    if (it != events_.end()) events_.erase(it);
}

void game_event_queue::queue(const game_event_ptr& event) {
    util::ensure(event != nullptr, "game_events:queue: no event");
    if (event->live()) {
        if (event->state_ == game_event::state::current || event->state_ == game_event::state::starting) {
            util::error("game event " + event->id + " is on screen and cannot be queued again");
            return;
        }
        // The event leaves the queue that holds it, which need not be this one; without this it
        // could stand in a list twice.
        if (event->state_ == game_event::state::waiting) event->owner_.lock()->take_out(*event);
    }
    event->state_ = game_event::state::idle;
    if (!event->allow_multiple) {
        auto same = std::find_if(events_.begin(), events_.end(), [&](const game_event_ptr& e) { return e->id == event->id; });
        if (same != events_.end()) {
            (*same)->state_ = game_event::state::idle;
            events_.erase(same);
        }
    }

    char line[64];
    std::snprintf(line, sizeof line, " with priority=%d", event->priority);
    engine::logs().debug("new game event: " + event->id + line);

    // Ties the event to this queue and its present generation, so one kept from before a reset
    // becomes live again.
    event->owner_ = weak_from_this();
    event->generation_ = generation_;
    event->state_ = game_event::state::waiting;
    event->finished_while_starting_ = false;
    // With 85, 75, 75, 40 waiting, a new 75 goes in just before the 40, behind its equals. With
    // nothing lower the search gives `end()` and the event is appended.
    auto before = std::find_if(events_.begin(), events_.end(),
                               [&](const game_event_ptr& e) { return e->priority < event->priority; });
    events_.insert(before, event);
}

// States go to idle before the references are dropped, because raisers may still hold the events.
// The raised generation turns their late `finalize` calls into no-ops and tells a running `step`
// to stop.
void game_event_queue::reset() {
    for (auto& e : events_) e->state_ = game_event::state::idle;
    events_.clear();
    if (current_) current_->state_ = game_event::state::idle;
    current_.reset();
    ++generation_;
}

void game_event_queue::finish(game_event& by) {
    if (by.state_ == game_event::state::starting) {
        // Its screen closed before the routine even answered: the event ends as it starts.
        by.finished_while_starting_ = true;
        return;
    }
    if (!current_) return;
    current_->state_ = game_event::state::idle;
    current_.reset();
}

void game_event_queue::step() {
    // `stepping_` keeps a frame that runs inside a start routine from refilling `offered_` while
    // the outer walk still refers to its elements.
    if (current_ || stepping_ || events_.empty()) return;
    stepping_ = true;
    const auto generation = generation_;
    // The copied pointers keep each offered event alive through the walk, whatever the routines do
    // to `events_`.
    offered_.assign(events_.begin(), events_.end());
    for (std::size_t i = 0; i < offered_.size(); ++i) {
        const game_event_ptr& event = offered_[i];
        // Replaced, reset or started by now: not offered any more.
        if (event->state_ != game_event::state::waiting || event->generation_ != generation) continue;
        // An event without a routine stays in the list, and those behind it still get their turn.
        if (!event->start) continue;
        event->finished_while_starting_ = false;
        // Set before the call, so that `finish` recognises a `finalize` from inside the routine
        // and `queue` refuses the event meanwhile.
        event->state_ = game_event::state::starting;
        const bool shown = event->start(event);
        if (generation_ != generation) {
            // Reset from inside the routine: whatever it opened belongs to the game that ended.
            event->state_ = game_event::state::idle;
            break;
        }
        if (!shown) {
            // Still starting: it keeps its place. Otherwise its routine queued a replacement of
            // its own kind, which dropped it.
            if (event->state_ == game_event::state::starting) event->state_ = game_event::state::waiting;
            continue;
        }
        // Finds nothing when the routine replaced its own event and still answered true; that
        // event is treated as shown all the same.
        take_out(*event);
        if (event->finished_while_starting_) {
            event->state_ = game_event::state::idle;
            event->finished_while_starting_ = false;
        } else {
            event->state_ = game_event::state::current;
            current_ = event;
        }
        break;
    }
    offered_.clear();
    stepping_ = false;
}

namespace {
struct game_events_record {
    std::shared_ptr<game_event_queue> queue = game_event_queue::create();
};
}  // namespace

game_event_queue& game_events() { return *session_record<game_events_record>().queue; }

// --- creators ------------------------------------------------------------------------------------

game_event_ptr game_event_creator::create(game_event_start show, game_event_ready ready) const {
    util::ensure(static_cast<bool>(show), std::string(id) + ".create: no show routine");
    // Copied so that the closure does not depend on the creator object staying alive.
    const bool modal_wait = waits_for_modal_views;
    auto start = [modal_wait, show = std::move(show), ready = std::move(ready)](const game_event_ptr& event) {
        // Tested first, so neither `ready` nor `show` is called while the kind has to wait for a
        // modal view.
        if (modal_wait && ui::core::view_controller().has_modal_views()) return false;
        if (ready && !ready()) return false;
        return show(event);
    };
    return game_events().build(std::string(id), priority, std::move(start), allow_multiple);
}

bool news_conditions::operator()() const {
    if (!player_exists || !player_exists()) return false;
    // Reached only when a player exists, so the trigger reader may count on one.
    if (active_trigger && !active_trigger().empty()) return false;
    if (stage_running && stage_running()) return false;
    return true;
}

}  // namespace velmora2
