#pragma once
// The frame loop: `tick(dt)` runs the frame handlers in registration order with the elapsed
// seconds. The app drives it at 60 Hz; tests step it by hand.

#include <cstdint>

#include "engine/core/connections.hpp"

namespace engine {

class frame_loop {
public:
    connection_id connect(native_signal<double>::handler h) { return handlers_.connect(std::move(h)); }
    scoped_connection connect_scoped(native_signal<double>::handler h) { return handlers_.connect_scoped(std::move(h)); }
    bool disconnect(connection_id id) { return handlers_.disconnect(id); }
    std::size_t handler_count() const { return handlers_.size(); }

    void tick(double dt);

    std::uint64_t frame_count() const { return frames_; }
    double elapsed() const { return elapsed_; }

    // Asked by the game to end the run loop (Back on the main screen).
    void request_stop() { stop_requested_ = true; }
    bool stop_requested() const { return stop_requested_; }

private:
    native_signal<double> handlers_;
    std::uint64_t frames_ = 0;
    double elapsed_ = 0;
    bool stop_requested_ = false;
};

frame_loop& frames();

}  // namespace engine
