#include "game/scripts/velmora2/tutorial.hpp"

#include <utility>

#include "engine/core/frame_loop.hpp"
#include "game/scripts/lib/records.hpp"

namespace velmora2 {

void tutorial_machine::start(std::string name, std::vector<tutorial_stage> stages, std::function<void()> on_complete) {
    if (running_) reset();
    name_ = std::move(name);
    stages_ = std::move(stages);
    on_complete_ = std::move(on_complete);
    current_ = 0;
    running_ = !stages_.empty();
    if (running_ && stages_[0].routine) {
        auto routine = stages_[0].routine;  // a copy: the routine may move the machine on
        routine();
    }
}

void tutorial_machine::next_stage() {
    if (!running_) return;
    if (auto clean_up = stages_[current_].clean_up) clean_up();
    ++current_;
    if (current_ >= stages_.size()) {
        auto done = std::move(on_complete_);
        forget();
        if (done) done();
        return;
    }
    if (auto routine = stages_[current_].routine) routine();
}

const std::function<void()>* tutorial_machine::current_stage() const {
    if (!running_) return nullptr;
    return &stages_[current_].routine;
}

std::optional<std::size_t> tutorial_machine::stage_index() const {
    if (!running_) return std::nullopt;
    return current_;
}

bool tutorial_machine::at_stage(std::string_view name, std::size_t stage) const {
    return running_ && current_ + 1 == stage && name_ == name;
}

bool tutorial_machine::on_back() {
    if (back_handler_) {
        auto handler = back_handler_;
        return handler();
    }
    engine::frames().request_stop();
    return false;
}

void tutorial_machine::reset() {
    std::function<void()> clean_up;
    if (running_) clean_up = stages_[current_].clean_up;
    forget();
    if (clean_up) clean_up();
}

void tutorial_machine::forget() {
    name_.clear();
    stages_.clear();
    current_ = 0;
    running_ = false;
    on_complete_ = nullptr;
    back_handler_ = nullptr;
}

tutorial_machine& tutorial() { return session_record<tutorial_machine>(); }

}  // namespace velmora2
