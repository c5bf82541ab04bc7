#pragma once
// The game's own state, kept apart from the platform services of the engine:
//
// - process records (`velmora2::process_record<T>()`): built on first use and kept for the
//   whole process, through every full reset (catalogue-backed tables, text styles, the build
//   record, what a module loads once, the settings store, the request facade);
// - session records (`velmora2::session_record<T>()`): built on first use within one game start
//   and dropped by `reset_session_records()`, newest first; the full reset runs its own steps
//   in order and ends with that call.
//
// Nothing may keep a reference to a session record across a reset: look it up again. Tests
// call `reset_process_records()` (which also drops the session records) between cases, or
// `reset_session_records()` alone to reset the game while the platform stays as it was.
// Neither touches `engine::service<T>()`.
//
// Order: a record is dropped before every record that was complete before it, so a record
// that reaches another one in its constructor is dropped before that one, and its destructor
// may still use it. A record whose destructor reaches a record already dropped builds a fresh
// one, which the same reset drops in turn. What is left at the end of the process is dropped
// the same way, newest first; the app drops it itself before the platform goes.
//
// One thread. A record type that reaches itself while it is being built is a programmer error.

#include <memory>

namespace velmora2 {

namespace detail {
enum class lifetime { process, session };

// Hands a newly built record to the registry of its lifetime and points `slot` at it; the
// registry clears `slot` before it drops the record.
void adopt_record(lifetime life, void** slot, void* object, void (*destroy)(void*));
[[noreturn]] void record_built_recursively();

template <class T, lifetime Life>
T& record_slot() {
    // Plain pointers: the registry owns the record, so nothing here has a destructor of its
    // own that could run out of order when the process ends.
    static void* instance = nullptr;
    static bool building = false;
    if (!instance) {
        if (building) record_built_recursively();
        building = true;
        std::unique_ptr<T> owned;
        try {
            owned = std::make_unique<T>();
        } catch (...) {
            building = false;
            throw;
        }
        building = false;
        adopt_record(Life, &instance, owned.get(), [](void* p) { delete static_cast<T*>(p); });
        owned.release();
    }
    return *static_cast<T*>(instance);
}
}  // namespace detail

template <class T>
T& process_record() {
    return detail::record_slot<T, detail::lifetime::process>();
}

template <class T>
T& session_record() {
    return detail::record_slot<T, detail::lifetime::session>();
}

// Drops every session record, newest first. A record whose destructor builds another session
// record is dropped in the same call.
void reset_session_records();

// Drops every session record, then every process record, newest first.
void reset_process_records();

}  // namespace velmora2
