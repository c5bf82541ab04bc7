#pragma once
// The timed event queues `velmora2::timed_events()`: named queues of routines, each due at a
// moment of the server's clock (`velmora2::server_time()`, seconds, fractions allowed).
//
// Contract:
// - A routine scheduled for server time T runs on the first frame at which the server time is
//   at least T, the global lock count is not above 0, its queue's lock count is exactly 0, its
//   queue's filter answers true, and no other timed routine has run on that frame. A routine due
//   at 0 (or any past time) runs at the next frame step that may run it, never inside `queue`.
// - One frame step runs at most one routine in the whole system. The order, fixed so that it
//   can be relied on in tests (the game itself must not rely on it, and chains routines that
//   need an order): the queues are visited in the order their names were first created
//   ("default" first; a queue created again keeps its place), and within a queue the due
//   routine with the smallest id, that is the one scheduled first, runs. Each visited queue's
//   filter is asked on every visit.
// - A routine is removed from its queue before it runs and runs once. It may queue, unqueue,
//   clear, lock, exec, reset or create queues, its own included: nothing of the step is held
//   across the call, and the step ends right after it.
// - Ids come from one counter shared by all queues, starting at 0; it is never reset, so an id
//   is never given twice in the life of the process, also across `reset`.
// - `get` answers the live record: moving its `when` moves the routine. Once the routine has
//   run or was removed, the record is detached and changing it does nothing.
// - A `when` that is not a number is logged as an error and taken as 0 (due at once), so the
//   owner's routine still runs.
//
// Lifetime: the queues, their filters and the id counter are process state (`reset` empties
// the queues and clears the locks, the full reset keeps them). The frame handler is attached
// when the queues are first used (the game module touches them when it loads) and stays.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/core/frame_loop.hpp"

namespace velmora2 {

using timed_event_id = std::int64_t;

// One scheduled routine.
struct timed_event {
    double when = 0;               // server time at or after which it is due
    std::function<void()> routine; // the work
};
using timed_event_ptr = std::shared_ptr<timed_event>;

// The condition under which a queue may run; a queue created without one always runs.
using timed_event_filter = std::function<bool()>;

// One named queue.
struct timed_event_queue {
    struct entry {
        timed_event_id id;
        timed_event_ptr event;
    };
    std::vector<entry> events;   // ordered by id
    int locks = 0;               // runs only while exactly 0
    timed_event_filter condition_lock_filter;
};

class timed_event_queues {
public:
    static constexpr std::string_view default_queue = "default";

    // Queues with "default" created, attached to the engine's frame loop from now on.
    static std::shared_ptr<timed_event_queues> create();

    timed_event_queues(const timed_event_queues&) = delete;
    timed_event_queues& operator=(const timed_event_queues&) = delete;

    // Creates the queue empty, unlocked, with `filter` (none: always runs). An existing queue of
    // that name is replaced and its routines are dropped; it keeps its place in the visit order.
    void create_queue(std::string_view name, timed_event_filter filter = {});
    bool queue_exists(std::string_view name) const;

    // Schedules `routine` in the named queue (which must exist) or in "default", due at server
    // time `when`; answers the new id.
    timed_event_id queue(std::string_view queue_name, double when, std::function<void()> routine);
    timed_event_id queue(double when, std::function<void()> routine);

    // The live record with that id from the named queue (which must exist), or from whichever
    // queue holds it; null when it is not there (also once it has run).
    timed_event_ptr get(std::string_view queue_name, timed_event_id id) const;
    timed_event_ptr get(timed_event_id id) const;

    // Removes the routine from whichever queue holds it; nothing when none does.
    void unqueue(timed_event_id id);
    // Drops every routine of the named queue; nothing when there is no such queue.
    void clear_queue(std::string_view name);
    // Drops every routine of every queue.
    void unqueue_all();

    // Runs the routine at once when its queue's filter answers true, whatever the lock counts
    // (it is removed first); otherwise sets its `when` to 0, so that it runs as soon as its
    // queue may run. Nothing for an id that no queue holds. Not counted against the frame's one
    // routine: that rule is the frame step's.
    void exec(timed_event_id id);

    // Lock counts: of the named queue (no effect for a name that has no queue) or the global one.
    void lock();
    void lock(std::string_view name);
    void unlock();
    void unlock(std::string_view name);
    // Sets the named queue's count to 0; without a name, the global count and every queue's.
    void reset_lock();
    void reset_lock(std::string_view name);

    // `unqueue_all()` then `reset_lock()`: the queues and their filters stay, the ids go on.
    void reset();

    // --- observers -----------------------------------------------------------------------
    int locks() const { return locks_; }
    // The named queue's record, or null when there is no such queue.
    const timed_event_queue* find_queue(std::string_view name) const;
    // The queue names in visit order.
    std::vector<std::string> queue_names() const;
    // The id the next routine will get.
    timed_event_id next_id() const { return next_id_; }

private:
    struct named_queue {
        std::string name;
        std::shared_ptr<timed_event_queue> queue;
    };

    timed_event_queues() = default;
    void step();
    timed_event_queue* find(std::string_view name) const;
    timed_event_queue& existing(std::string_view name, std::string_view operation) const;
    // The queue that holds the id and the place of its entry there.
    std::shared_ptr<timed_event_queue> holder(timed_event_id id, std::size_t& index) const;

    std::vector<named_queue> queues_;
    int locks_ = 0;
    timed_event_id next_id_ = 0;
    engine::scoped_connection frame_;
};

// The game's timed event queues (built on first use, kept for the process).
timed_event_queues& timed_events();

}  // namespace velmora2
