/*
 * Runs a queue of steps from the frame loop, at most one `step()` call per frame, while the screen
 * is open and not finished. `next_` marks the current step and `started_current_` keeps its text
 * from being recorded twice. Closing midway leaves both untouched, so the next `open` carries on
 * with that step.
 */
#include "engine/views/update_screen.hpp"

#include "engine/core/frame_loop.hpp"
#include "engine/core/recorder.hpp"
#include "engine/core/service.hpp"

namespace engine {

update_screen::update_screen() {
    frame_connection_ = frames().connect_scoped([this](double dt) { update(dt); });
}

void update_screen::record(std::string event) {
    if (recording()) events_.push_back(std::move(event));
}

void update_screen::open() {
    open_ = true;
    finished_ = false;
    record("open");
}

void update_screen::add_step(std::unique_ptr<update_step> step) {
    if (step) steps_.push_back(std::move(step));
}

void update_screen::close() {
    if (!open_) return;
    open_ = false;
    record("close");
}

void update_screen::update(double /*dt*/) {
    if (!open_ || finished_) return;
    if (next_ < steps_.size()) {
        auto& current = *steps_[next_];
        if (!started_current_) {
            started_current_ = true;
            record("step " + current.text());
        }
        if (!current.step()) {
            ++next_;
            started_current_ = false;
        }
        // The finish takes a frame of its own: two steps of one call each finish on the third
        // frame.
        return;
    }
    finished_ = true;
    // The steps are done with; a later open starts from an empty list.
    steps_.clear();
    // The queue is reset before the signal, so a handler can already add steps for another run.
    next_ = 0;
    record("finished");
    finished.notify();
}

std::string update_screen::current_text() const { return next_ < steps_.size() ? steps_[next_]->text() : std::string(); }

double update_screen::current_progress() const { return next_ < steps_.size() ? steps_[next_]->progress() : 1.0; }

update_screen& updates() { return service<update_screen>(); }

}  // namespace engine
