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

#include <functional>
#include <memory>

namespace velmora2 {

namespace detail {
enum class lifetime { process, session };
void register_record_reset(lifetime life, std::function<void()> reset);

template <class T, lifetime Life>
T& record_slot() {
    static std::unique_ptr<T> instance;
    if (!instance) {
        instance = std::make_unique<T>();
        register_record_reset(Life, [] { instance.reset(); });
    }
    return *instance;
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
