#pragma once
// A step that runs exactly once: at the first `run()` of any copy, or else when the last copy
// goes. A dialog's result handler is dropped without being called when the full reset dismisses
// the dialog; a handler that must release something however the dialog ends (a lock of the
// location updates, the touch filter) holds a final step and runs it, and the reset's drop runs
// it too.

#include <functional>
#include <memory>
#include <utility>

namespace util {

class final_step {
public:
    final_step() = default;
    explicit final_step(std::function<void()> step) : state_(std::make_shared<state>(std::move(step))) {}

    // Runs the step now unless it has run; later runs and the last copy's end do nothing.
    void run() const {
        if (state_) state_->run();
    }

private:
    struct state {
        explicit state(std::function<void()> s) : step(std::move(s)) {}
        state(const state&) = delete;
        state& operator=(const state&) = delete;
        ~state() { run(); }
        void run() {
            auto s = std::move(step);
            step = nullptr;
            if (s) s();
        }
        std::function<void()> step;
    };
    std::shared_ptr<state> state_;
};

}  // namespace util
