/*
 * Drives one list of stage functions at a time and closes each finished stage before the next one
 * opens. `start` stores the list and calls `next_stage`, which does all the moving: it ends the
 * running stage, then either runs the next function or finishes the run. A non-empty `stages_` is
 * what counts as running, so `forget` ends a run by clearing it. Clean-ups and the completion and
 * abandoned handlers are taken out of the members before they are called, because they may call
 * back into the machine.
 */
#include "game/scripts/velmora2/tutorial.hpp"

#include <utility>

#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/views/view_controller.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "native/core/event_logger.hpp"
#include "native/network/tutorial_step.hpp"

namespace velmora2 {

// --- stages ---

tutorial_stage::tutorial_stage() : run_(std::make_shared<const function>()) {}

tutorial_stage::tutorial_stage(function run) : run_(std::make_shared<const function>(std::move(run))) {}

tutorial_stage::tutorial_stage(std::function<void()> routine, std::function<void()> clean_up)
    : tutorial_stage(function([routine = std::move(routine), clean_up = std::move(clean_up)](tutorial_machine&) {
          // A missing routine is skipped, and `name` stays unset, so `next_stage` gives the stage
          // its numbered name. The clean-up is copied into the result, which lets the same stage
          // run again in a later run.
          if (routine) routine();
          stage_result r;
          if (clean_up) r.cleanup = [clean_up](tutorial_machine&) { clean_up(); };
          return r;
      })) {}

stage_result tutorial_stage::operator()(tutorial_machine& machine) const {
    // `none()` has no `run_` and a default stage holds an empty function; both give an empty
    // result, where calling an empty function would throw.
    if (!run_ || !*run_) return {};
    auto run = run_;  // the stage may replace the list that holds it
    return (*run)(machine);
}

std::string step_id(std::size_t stage_key, std::string_view stage_name) {
    return std::to_string(stage_key) + "_" + std::string(stage_name);
}

std::string unnamed_stage(std::size_t stage_key) { return "unnamed_stage_" + std::to_string(stage_key); }

// --- the machine ---

void tutorial_machine::start(std::string name, stage_list stages, std::function<void()> completion_handler,
                             std::size_t stage_id) {
    start(std::move(name), std::move(stages), tutorial_run_handlers{std::move(completion_handler), {}}, stage_id);
}

void tutorial_machine::start(std::string name, stage_list stages, tutorial_run_handlers handlers, std::size_t stage_id) {
    if (running()) {
        engine::logs().debug("tutorial " + engine::log_safe(name_) + " reset by the start of another");
        reset();
    }
    if (stages.empty()) {
        engine::logs().error("tutorial " + engine::log_safe(name) + " has no stages: nothing started");
        return;
    }
    ++run_;
    stages_ = std::move(stages);
    name_ = std::move(name);
    completion_handler_ = std::move(handlers.completion);
    abandoned_handler_ = std::move(handlers.abandoned);
    // One below the wanted stage, since `next_stage` adds one: `stage_id` 3 gives 2 and then runs
    // stage 3, while 0 and 1 both give 0. The empty `stage_name_` keeps stage 2, which did not
    // run, out of the event log.
    stage_key_ = stage_id > 0 ? stage_id - 1 : 0;
    next_stage_key_.reset();
    stage_cleanup_ = nullptr;
    stage_name_.clear();
    next_stage();
}

void tutorial_machine::next_stage() {
    if (!running()) return;
    if (in_cleanup_) {
        engine::logs().debug("next stage asked for while stage " + std::to_string(stage_key_) + " cleans up: ignored");
        return;
    }
    const std::string finished_name = std::exchange(stage_name_, {});
    const std::size_t finished = stage_key_;
    engine::logs().debug("stage " + std::to_string(finished) + " finished(" + finished_name + ")");

    // A filter the stage set ends with it; one its clean-up sets is the next stage's.
    auto& views = engine::views();
    if (views.touch_filter()) views.reset_touch_filter();
    if (auto cleanup = std::exchange(stage_cleanup_, nullptr)) {
        in_cleanup_ = true;
        // Lowers the flag on leaving the scope, also when the clean-up throws; a flag left set
        // would make later `next_stage` calls do nothing.
        struct end_of_cleanup {
            bool& flag;
            ~end_of_cleanup() { flag = false; }
        } end{in_cleanup_};
        cleanup(*this);
    }
    if (!running()) return;  // the clean-up reset the machine

    // Read after the clean-up, so a `skip_to_stage` made there still counts. The target is then
    // dropped and serves one move.
    stage_key_ = next_stage_key_.value_or(finished + 1);
    next_stage_key_.reset();
    engine::logs().debug("next stage=" + std::to_string(stage_key_));

    if (finished > 0 && !finished_name.empty())
        event_logger::write(util::table{{"type", "tutorial"}, {"tutorialCode", name_}, {"stepId", step_id(finished, finished_name)}});

    // With 7 stages, finishing stage 7 gives 8 and ends the run; a skip target of 0 or above 7
    // ends it as completed too.
    if (stage_key_ < 1 || stage_key_ > stages_.size()) {
        native::network::record_tutorial_step({name_, step_id(finished, finished_name), true});
        // Taken out before `forget` clears it and called last, so a tutorial started by the
        // handler is not wiped afterwards.
        auto completion = std::move(completion_handler_);
        forget();
        give_back_the_game();
        if (completion) completion();
        return;
    }

    // `start` and `forget` both raise `run_`, so a changed value shows that this run ended, even
    // when the same tutorial is running again.
    const std::uint64_t run = run_;
    tutorial_stage stage = stages_[stage_key_ - 1];
    stage_result result = stage(*this);
    // A stage that moved the machine on itself leaves its own result to the stage now running;
    // one that ended or restarted the run leaves nothing.
    if (run_ != run) return;
    stage_cleanup_ = std::move(result.cleanup);
    stage_name_ = result.name.value_or(unnamed_stage(stage_key_));
}

void tutorial_machine::reset() {
    const bool was_running = running();
    auto cleanup = std::exchange(stage_cleanup_, nullptr);
    auto abandoned = std::move(abandoned_handler_);
    forget();
    back_handler_ = nullptr;
    if (was_running && cleanup) cleanup(*this);
    give_back_the_game();
    if (was_running && abandoned) abandoned();
}

void tutorial_machine::forget() {
    ++run_;
    stages_.clear();
    name_.clear();
    completion_handler_ = nullptr;
    abandoned_handler_ = nullptr;
    stage_key_ = 0;
    next_stage_key_.reset();
    stage_cleanup_ = nullptr;
    stage_name_.clear();
}

void tutorial_machine::give_back_the_game() {
    auto& views = engine::views();
    if (views.touch_filter()) views.reset_touch_filter();
    network::online_controller().restore_game_controller();
}

tutorial_stage tutorial_machine::current_stage() const {
    if (!running() || stage_key_ < 1 || stage_key_ > stages_.size()) return tutorial_stage::none();
    return stages_[stage_key_ - 1];
}

bool tutorial_machine::at_stage(std::string_view name, std::size_t stage) const {
    return running() && stage_key_ == stage && name_ == name;
}

std::optional<std::size_t> tutorial_machine::stage_key() const {
    if (!running()) return std::nullopt;
    return stage_key_;
}

std::optional<std::size_t> tutorial_machine::stage_index() const {
    if (!running() || stage_key_ < 1) return std::nullopt;
    return stage_key_ - 1;
}

bool tutorial_machine::on_back() {
    if (back_handler_) {
        // Called through a copy, since the handler may replace or clear `back_handler_` while it
        // runs, for example through `reset`.
        auto handler = back_handler_;
        return handler();
    }
    engine::frames().request_stop();
    return false;
}

tutorial_machine& tutorial() { return process_record<tutorial_machine>(); }

tutorial_registry& tutorials() { return process_record<tutorial_registry>(); }

}  // namespace velmora2
