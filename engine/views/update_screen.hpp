#pragma once
// The update screen: the engine's screen that runs a list of migration steps and signals when
// it has finished.
//
// `open` shows it (and starts a new run); steps are added one by one and run in the order
// they were added, one `step()` call per frame, each step until it answers false, while the
// screen shows the step's `text` and `progress`. When every added step is done the finished
// signal runs, once per run; with no step added that is the first frame after `open`. Steps
// added after the finish wait for the next `open`. `close` takes the screen down (the game
// closes it from its finished handler); a closed screen runs nothing.
//
// Recorded in order while the engine's record switch is on: "open", "step <text>" at each
// step's first call, "finished", "close".

#include <memory>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"

namespace engine {

class update_step {
public:
    virtual ~update_step() = default;
    virtual std::string text() const { return {}; }
    // Does a piece of the work; answers whether work remains.
    virtual bool step() { return false; }
    // The fraction done, 0.0 to 1.0.
    virtual double progress() const { return 1.0; }
};

class update_screen {
public:
    update_screen();
    update_screen(const update_screen&) = delete;
    update_screen& operator=(const update_screen&) = delete;

    void open();
    void add_step(std::unique_ptr<update_step> step);
    void close();
    bool is_open() const { return open_; }
    bool is_finished() const { return finished_; }

    native_signal<> finished;

    // The frame: one call of the current step, or the finish. Connected to the frame loop.
    void update(double dt);

    // What the screen shows now: the current step's text and progress.
    std::string current_text() const;
    double current_progress() const;
    std::size_t waiting_steps() const { return steps_.size() - next_; }

    const std::vector<std::string>& events() const { return events_; }

private:
    void record(std::string event);

    std::vector<std::unique_ptr<update_step>> steps_;
    std::size_t next_ = 0;
    bool started_current_ = false;
    bool open_ = false;
    bool finished_ = false;
    std::vector<std::string> events_;
    scoped_connection frame_connection_;
};

update_screen& updates();

}  // namespace engine
