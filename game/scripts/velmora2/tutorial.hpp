#pragma once
// `velmora2.tutorial` (module scripts/velmora2/tutorial): the tutorial machine as the shell
// sees it: whether a tutorial stage runs, its Back handling and its reset. The scripted
// tutorials drive it through `start` and `next_stage`; until they are built nothing starts a
// tutorial in the game, and tests start one by hand.
//
// - `current_stage()`: the routine of the running tutorial's current stage, or null when no
//   tutorial runs (none started, or the last stage finished, or after `reset`).
// - `on_back()`: with a back handler set, answers the handler's answer (true lets the Back go
//   on to the window frame, false swallows it); without one, asks the engine to end its run
//   loop and answers false.
// - `reset()`: runs the current stage's clean-up, when it has one, and forgets the running
//   tutorial (stages, current stage, name, completion handler, back handler); the completion
//   handler is not called.
//
// One session record per game start: a full reset drops it with the rest of the game.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/velmora2/bust_details.hpp"

namespace velmora2 {

struct tutorial_stage {
    std::function<void()> routine;   // runs when the stage starts
    std::function<void()> clean_up;  // optional: runs when the stage is left or reset
};

class tutorial_machine {
public:
    // Starts the named tutorial with its stages (a running one is reset first); the first
    // stage's routine runs at once. `on_complete` runs after the last stage is left.
    void start(std::string name, std::vector<tutorial_stage> stages, std::function<void()> on_complete = {});
    // Leaves the current stage (its clean-up runs) and starts the next; after the last stage
    // the tutorial is over and its completion handler runs.
    void next_stage();
    void set_back_handler(std::function<bool()> handler) { back_handler_ = std::move(handler); }

    const std::function<void()>* current_stage() const;
    bool on_back();
    void reset();

    const std::string& name() const { return name_; }
    std::optional<std::size_t> stage_index() const;
    // Whether the running tutorial is `name` at its stage `stage` (counted from 1), the test
    // the screens make before they move a tutorial on.
    bool at_stage(std::string_view name, std::size_t stage) const;

    // `tutorial.list`: the stage lists by trigger name ("INITIAL", "PASSIVE_TRADING", "CREW",
    // "HEAT", "BUSTING"), filled by the scripted tutorials; a trigger without an entry names
    // no known tutorial.
    std::map<std::string, std::vector<tutorial_stage>, std::less<>> list;

    // `tutorial.bust_params`: the bust the main screen handed to the BUSTING tutorial instead of
    // showing its own bust screen; none until one was handed over. `reset` keeps it.
    std::optional<bust_details> bust_params;

private:
    void forget();

    std::string name_;
    std::vector<tutorial_stage> stages_;
    std::size_t current_ = 0;
    bool running_ = false;
    std::function<void()> on_complete_;
    std::function<bool()> back_handler_;
};

tutorial_machine& tutorial();

}  // namespace velmora2
