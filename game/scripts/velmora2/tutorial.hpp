#pragma once
// `velmora2.tutorial` (module scripts/velmora2/tutorial): the tutorial stage machine, and the
// registry of the tutorials' stage lists.
//
// A tutorial is a stage list: stage functions run one after another, each showing one step over
// the real screens and arranging for something to call `next_stage()` once the player has done
// what the step asks (a click handler, a timed event, a signal, a hook in another screen). The
// machine runs at most one list at a time, writes every finished named step to the analytics
// event logger, tells the server when a tutorial has finished, and answers the rest of the game
// whether a tutorial runs (`current_stage()`) and at which stage.
//
// Stages
//   A stage function takes the machine and returns a `stage_result`: a clean-up (run with the
//   machine when the stage ends) and a name, both optional. It only builds its step and does
//   not wait. A stage has an identity: copies of a `tutorial_stage` are the same stage, so a
//   hook compares `current_stage()` with an entry of a registered list
//   (`tutorials().list["CREW"][6]`, the CREW tutorial's stage 7), or asks `at_stage("CREW", 7)`.
//   The short form `tutorial_stage{routine, clean_up}` is a stage without a name whose routine
//   and clean-up take no arguments.
//
// Step ids
//   "%d_%s" of a stage's number (from 1) and name; a stage that returns no name is named
//   "unnamed_stage_%d" of its number. Step ids reach the analytics log and the server, so the
//   stage names of the registered lists are part of the game's outside interface.
//
// `next_stage()`, in this order (nothing while no tutorial runs):
//   1. logs (debug) "stage <n> finished(<name>)" of the running stage (0 and "" at the first
//      call from `start`);
//   2. removes the touch filter rectangle when one is set, then runs the stage's clean-up: a
//      filter set while the stage ran ends with it, and one the clean-up sets is handed to the
//      next stage, which ends it in turn;
//   3. the next stage number is the target of `skip_to_stage` when one is set, else one more;
//      logs "next stage=<n>";
//   4. writes the analytics record {type = "tutorial", tutorialCode = the tutorial's name,
//      stepId = the finished stage's step id} when the finished number is above 0 and the
//      stage had a name;
//   5. past the last stage: sends `record_tutorial_step` {the name, the finished step id,
//      finalize = true} to the server, forgets the list (from here `current_stage()` answers
//      nothing), removes a touch filter rectangle, puts the game's own request controller back
//      and then calls the completion handler, once;
//   6. otherwise runs the stage function and stores what it returns as the running stage's
//      clean-up and name.
//   A stage function may itself call `skip_to_stage(n)` and `next_stage()` (the crew tutorial's
//   skip). The inner call runs stage n at once; when the stage function returns, what it
//   returned is stored for the stage now running: stage n keeps no clean-up of its own and is
//   named after its own number ("unnamed_stage_%d"), and the skipping stage, which never had a
//   name, gives no analytics record. A stage function that ended or restarted the run instead
//   stores nothing. A `next_stage()` asked for while a clean-up runs is ignored (logged): the
//   stage is ending already.
//
// `reset()`: ends the running tutorial without a report and without its completion handler:
//   forgets the list first (so a `next_stage()` from what follows does nothing), runs the
//   stage's clean-up, removes a touch filter rectangle, puts the game's own request controller
//   back and runs the run's `abandoned` handler (the starter's way to take back what it set up
//   for the run). The removal of the filter and the controller happen even when no tutorial
//   runs, so that a reset always leaves the game with touches and with its own controller.
//
// `start(name, stages, handlers, stage_id)`: starts the list at stage `stage_id` (1 when 0):
//   a tutorial that runs is reset first, so its clean-up and its `abandoned` handler run; an
//   empty list is logged and starts nothing. `current_stage()` is the one test whether a
//   tutorial runs (also false after the last stage and inside the completion handler).
//
// Back: the shell asks `on_back()` when Back reaches the root window while a stage runs; with a
// Back handler (`set_back_handler`) it answers the handler's answer (true lets Back go on),
// without one it asks the engine to end its run loop and answers false. The handler stays
// until `reset`.
//
// The machine locks nothing itself: the starter (the main screen's TUTORIAL event) and the
// stage functions do, and undo it in their completion and clean-ups. Overlays that stages show
// are built by ui/tutorial_overlays.hpp.
//
// One machine and one registry per process (process records): tutorial modules register their
// lists once, the stage modules' own state lives on between runs, and the full reset ends a
// running tutorial with `reset()` before it tears the game down. One thread; everything may be
// called from a stage function, a clean-up, a click, a timed event or a hook.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/velmora2/bust_details.hpp"

namespace velmora2 {

class tutorial_machine;

// What a stage function returns.
struct stage_result {
    std::function<void(tutorial_machine&)> cleanup;  // optional
    std::optional<std::string> name;                 // none: "unnamed_stage_%d"
};

class tutorial_stage {
public:
    using function = std::function<stage_result(tutorial_machine&)>;

    // A stage that shows nothing and names nothing (a stage of its own all the same).
    tutorial_stage();
    explicit tutorial_stage(function run);
    // No stage at all: what `current_stage()` answers while no tutorial runs.
    static tutorial_stage none() { return tutorial_stage(nullptr); }
    // The short form: a stage without a name.
    tutorial_stage(std::function<void()> routine, std::function<void()> clean_up = {});

    stage_result operator()(tutorial_machine& machine) const;
    explicit operator bool() const { return static_cast<bool>(run_); }
    // Identity: the same stage, copied or not.
    friend bool operator==(const tutorial_stage& a, const tutorial_stage& b) { return a.run_ == b.run_; }
    // `current_stage() == nullptr`: no stage.
    friend bool operator==(const tutorial_stage& a, std::nullptr_t) { return !a.run_; }

private:
    explicit tutorial_stage(std::nullptr_t) {}
    std::shared_ptr<const function> run_;
};

using stage_list = std::vector<tutorial_stage>;

// What the starter of a run is told.
struct tutorial_run_handlers {
    std::function<void()> completion;  // after the last stage, once
    std::function<void()> abandoned;   // when `reset` (or a new `start`) ends the run instead
};

// The step id of a stage: "%d_%s".
std::string step_id(std::size_t stage_key, std::string_view stage_name);
// The name of a stage that returned none: "unnamed_stage_%d".
std::string unnamed_stage(std::size_t stage_key);

class tutorial_machine {
public:
    void start(std::string name, stage_list stages, tutorial_run_handlers handlers, std::size_t stage_id = 0);
    void start(std::string name, stage_list stages, std::function<void()> completion_handler = {}, std::size_t stage_id = 0);
    void next_stage();
    // The next `next_stage` goes to stage `n` (from 1) instead of the following one.
    void skip_to_stage(std::size_t n) { next_stage_key_ = n; }
    void reset();

    // The running stage, or null (no stage) while no tutorial runs.
    tutorial_stage current_stage() const;
    // Whether the running tutorial is `name` at its stage `stage` (from 1).
    bool at_stage(std::string_view name, std::size_t stage) const;
    // Whether the tutorial `name` runs, at whichever stage.
    bool runs(std::string_view name) const { return running() && name_ == name; }

    void set_back_handler(std::function<bool()> handler) { back_handler_ = std::move(handler); }
    bool on_back();

    // --- state, for the game's developers, the console and tests (the game itself asks
    // `current_stage()`) ---
    // The trigger name of the running tutorial ("" when none).
    const std::string& name() const { return name_; }
    // `stage_key`: the running stage's number (0 between `start` and its first stage); none
    // while no tutorial runs.
    std::optional<std::size_t> stage_key() const;
    // The running stage's index in its list (stage number - 1); none while no stage runs.
    std::optional<std::size_t> stage_index() const;
    // The running stage's name as stored ("" while its function runs).
    const std::string& stage_name() const { return stage_name_; }
    std::size_t stage_count() const { return stages_.size(); }

private:
    bool running() const { return !stages_.empty(); }
    void forget();
    // Removes a touch filter rectangle and puts the game's own request controller back.
    static void give_back_the_game();

    stage_list stages_;
    std::string name_;
    std::function<void()> completion_handler_;
    std::function<void()> abandoned_handler_;
    std::size_t stage_key_ = 0;
    std::optional<std::size_t> next_stage_key_;
    std::function<void(tutorial_machine&)> stage_cleanup_;
    std::string stage_name_;
    std::function<bool()> back_handler_;
    std::uint64_t run_ = 0;  // counts runs, so a stage function can tell that its run ended
    bool in_cleanup_ = false;
};

tutorial_machine& tutorial();

// `tutorial`, the registry: the stage lists by trigger name ("INITIAL", "PASSIVE_TRADING",
// "CREW", "HEAT", "BUSTING"), filled by the tutorial modules when they load; a trigger without
// a list names no known tutorial. `bust_params`: the bust the main screen handed to the BUSTING
// tutorial instead of showing its own bust screen; none until one was handed over, and kept
// through `reset`.
struct tutorial_registry {
    std::map<std::string, stage_list, std::less<>> list;
    std::optional<bust_details> bust_params;
};

tutorial_registry& tutorials();

}  // namespace velmora2
