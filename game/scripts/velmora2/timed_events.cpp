/*
 * Keeps named queues of routines with due times and runs at most one due routine per frame.
 * Queueing gives each event an id from one counter shared by all queues; step, connected to the
 * engine's frames, walks the queues in order of creation, and exec runs a single event by its id.
 * Locks on the whole set or on one queue stop step, and a queue's filter can hold back both step
 * and exec. An event leaves its list before its routine runs, so routines may freely queue, remove
 * or replace.
 */
#include "game/scripts/velmora2/timed_events.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/assertion.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"

namespace velmora2 {

std::shared_ptr<timed_event_queues> timed_event_queues::create() {
    std::shared_ptr<timed_event_queues> q(new timed_event_queues);
    // The forms of queue that take no name go to this queue and rely on it being there.
    q->create_queue(default_queue);
    // Held only while it steps, so the queues outlive a routine that drops them.
    q->frame_ = engine::frames().connect_scoped(util::bind_weak(q, [](timed_event_queues& self, double) { self.step(); }));
    return q;
}

timed_event_queue* timed_event_queues::find(std::string_view name) const {
    for (const auto& n : queues_)
        if (n.name == name) return n.queue.get();
    return nullptr;
}

timed_event_queue& timed_event_queues::existing(std::string_view name, std::string_view operation) const {
    auto* q = find(name);
    util::ensure(q != nullptr, "timed_events:" + std::string(operation) + ": no queue named '" + std::string(name) + "'");
    return *q;
}

namespace {
// The place of the id in a queue's id-ordered list, or the list's size.
std::size_t place_of(const timed_event_queue& q, timed_event_id id) {
    // The binary search needs the list ordered by id. With ids 3, 5 and 9, id 5 gives place 1,
    // while id 6 lands on 9, doesn't match and gives the size, 3.
    auto it = std::lower_bound(q.events.begin(), q.events.end(), id,
                               [](const timed_event_queue::entry& e, timed_event_id v) { return e.id < v; });
    return it != q.events.end() && it->id == id ? static_cast<std::size_t>(it - q.events.begin()) : q.events.size();
}
}  // namespace

// Ids are unique across the queues, so the first hit is the only one. The shared pointer keeps the
// queue alive if it is replaced while the caller works on it; index means something only when the
// result is not null.
std::shared_ptr<timed_event_queue> timed_event_queues::holder(timed_event_id id, std::size_t& index) const {
    for (const auto& n : queues_) {
        index = place_of(*n.queue, id);
        if (index < n.queue->events.size()) return n.queue;
    }
    return nullptr;
}

// An existing name keeps its place in the order but loses its events, its lock count and its old
// filter.
void timed_event_queues::create_queue(std::string_view name, timed_event_filter filter) {
    // A fresh record, not the old one emptied: the old filter may be the caller right now.
    auto fresh = std::make_shared<timed_event_queue>();
    fresh->condition_lock_filter = std::move(filter);
    for (auto& n : queues_) {
        if (n.name == name) {
            auto old = std::move(n.queue);
            n.queue = std::move(fresh);
            return;  // `old` (its routines and filter) goes here, after the swap
        }
    }
    queues_.push_back({std::string(name), std::move(fresh)});
}

bool timed_event_queues::queue_exists(std::string_view name) const { return find(name) != nullptr; }

timed_event_id timed_event_queues::queue(std::string_view queue_name, double when, std::function<void()> routine) {
    auto& q = existing(queue_name, "queue");
    // A NaN compares false with every time, so step would never find such an event due and it
    // would stay in the queue.
    if (std::isnan(when)) {
        util::error("timed event in queue '" + std::string(queue_name) + "' with a due time that is not a number; due at once");
        when = 0;
    }
    const timed_event_id id = next_id_++;
    auto event = std::make_shared<timed_event>();
    event->when = when;
    event->routine = std::move(routine);
    q.events.push_back({id, std::move(event)});  // ids only grow: the list stays ordered
    return id;
}

timed_event_id timed_event_queues::queue(double when, std::function<void()> routine) {
    return queue(default_queue, when, std::move(routine));
}

timed_event_ptr timed_event_queues::get(std::string_view queue_name, timed_event_id id) const {
    const auto& q = existing(queue_name, "get");
    std::size_t index = place_of(q, id);
    return index < q.events.size() ? q.events[index].event : nullptr;
}

timed_event_ptr timed_event_queues::get(timed_event_id id) const {
    std::size_t index = 0;
    auto q = holder(id, index);
    return q ? q->events[index].event : nullptr;
}

void timed_event_queues::unqueue(timed_event_id id) {
    std::size_t index = 0;
    auto q = holder(id, index);
    if (!q) return;
    auto gone = std::move(q->events[index].event);  // released after the list is whole again
    q->events.erase(q->events.begin() + static_cast<std::ptrdiff_t>(index));
}

void timed_event_queues::clear_queue(std::string_view name) {
    auto* q = find(name);
    if (!q) return;
    // The routines are destroyed at the end of the scope, when the list is already empty, so a
    // captured object whose destructor comes back to this queue finds it in order.
    auto gone = std::move(q->events);
    q->events.clear();
}

void timed_event_queues::unqueue_all() {
    for (auto& n : queues_) {
        auto gone = std::move(n.queue->events);
        n.queue->events.clear();
    }
}

// Runs the event whatever its due time and whatever the locks say; only the queue's filter can
// refuse. An unknown id, or one that has already run, does nothing.
void timed_event_queues::exec(timed_event_id id) {
    std::size_t index = 0;
    auto q = holder(id, index);
    if (!q) return;
    const bool may_run = !q->condition_lock_filter || q->condition_lock_filter();
    // The filter may have changed anything: look again.
    q = holder(id, index);
    if (!q) return;
    if (!may_run) {
        // A refused event isn't lost: a due time of 0 lets step take it once the filter and the
        // locks allow.
        q->events[index].event->when = 0;
        return;
    }
    auto event = std::move(q->events[index].event);
    q->events.erase(q->events.begin() + static_cast<std::ptrdiff_t>(index));
    // Lets go of the queue before the routine runs; the event itself is held by the local pointer,
    // so the routine may even clear or replace its own queue.
    q.reset();
    if (event->routine) event->routine();
}

// Locks are counted, so two calls of lock need two of unlock before step goes on.
void timed_event_queues::lock() { ++locks_; }
void timed_event_queues::unlock() { --locks_; }

void timed_event_queues::lock(std::string_view name) {
    if (auto* q = find(name)) ++q->locks;
}

void timed_event_queues::unlock(std::string_view name) {
    if (auto* q = find(name)) --q->locks;
}

void timed_event_queues::reset_lock() {
    locks_ = 0;
    for (auto& n : queues_) n.queue->locks = 0;
}

void timed_event_queues::reset_lock(std::string_view name) {
    if (auto* q = find(name)) q->locks = 0;
}

// The queues themselves, their filters and the id counter stay, so ids given out before a reset
// are not used again.
void timed_event_queues::reset() {
    unqueue_all();
    reset_lock();
}

const timed_event_queue* timed_event_queues::find_queue(std::string_view name) const { return find(name); }

std::vector<std::string> timed_event_queues::queue_names() const {
    std::vector<std::string> out;
    out.reserve(queues_.size());
    for (const auto& n : queues_) out.push_back(n.name);
    return out;
}

void timed_event_queues::step() {
    if (locks_ > 0) return;
    const double now = server_time();
    // Goes by index because a filter may create a queue, which can move the vector's storage and
    // would break iterators.
    for (std::size_t qi = 0; qi < queues_.size(); ++qi) {
        auto* q = queues_[qi].queue.get();
        if (q->locks != 0) continue;
        if (q->condition_lock_filter) {
            // Kept alive across the call: the filter may create its own queue anew.
            auto held = queues_[qi].queue;
            if (!held->condition_lock_filter()) continue;
            // The filter has put a new queue in this place, so q is no longer the current one; the
            // new queue waits for the next frame.
            if (queues_[qi].queue != held) continue;
        }
        auto& events = q->events;
        // Goes in id order, not by due time: if id 1 is due at 5 and id 2 at 3, then at time 6 id
        // 1 runs first and id 2 a frame later.
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (!(events[i].event->when <= now)) continue;
            auto event = std::move(events[i].event);
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
            if (event->routine) event->routine();
            // Ends the whole step, since the routine may have changed the lists and queues that
            // both loops walk.
            return;
        }
    }
}

namespace {
// Goes through create, so the record's queues start with the default queue and their frame
// connection.
struct timed_events_record {
    std::shared_ptr<timed_event_queues> queues = timed_event_queues::create();
};
}  // namespace

timed_event_queues& timed_events() { return *process_record<timed_events_record>().queues; }

}  // namespace velmora2
