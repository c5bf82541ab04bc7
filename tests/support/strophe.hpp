#pragma once
// Waiting for a real chat server in a test: pumps a libstrophe chat, each round waiting on its
// sockets at most `wait_ms` for something to arrive, then steps one frame (as the app does;
// `pump_only_until` steps none, for what must happen between frames), until the condition
// holds or the rounds are used up. Bounded: at most rounds × wait_ms of
// waiting, and no sleep (a round ends as soon as the server sends something).
//
// Header only: it needs the engine's chat library, which the suites that use it link.

#include "engine/chat/strophe_chat.hpp"
#include "engine/core/frame_loop.hpp"

namespace velmora_test {

inline constexpr int pump_rounds = 200;
inline constexpr unsigned long pump_wait_ms = 25;

template <class Done>
bool pump_until(engine::strophe_chat& chat, Done done, int rounds = pump_rounds, bool frames = true) {
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        chat.pump(pump_wait_ms);
        if (frames) engine::frames().tick(1.0 / 60);
    }
    return done();
}

template <class Done>
bool pump_only_until(engine::strophe_chat& chat, Done done, int rounds = pump_rounds) {
    return pump_until(chat, done, rounds, false);
}

// A few rounds for what should not come: the server has had its chance to send it.
inline void pump_a_while(engine::strophe_chat& chat, int rounds = 8) {
    pump_until(chat, [] { return false; }, rounds);
}

}  // namespace velmora_test
