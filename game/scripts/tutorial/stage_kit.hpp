#pragma once
// `tutorial.stage_kit`: what the stages of the scripted tutorials share (scripts/tutorial/*): the
// speeches, the finger over a control, the engine's touch filter, a stage's timed event, a
// window shown as a modal view to hold a screen and a finger above everything, the textures a
// tutorial keeps loaded, and the list of what a run has locked.
//
// Conventions every tutorial keeps (velmora2/tutorial.hpp: the machine removes a filter
// rectangle at every stage's end and at a reset):
// - a stage that waits for one control limits touches to it (`filter_to`), and empties the
//   filter (`block_touches`) while it waits for a timer or a reply after the control was used;
// - whatever a run locks (the status panel, the map, a screen's controls) is held in its
//   `run_locks` with the routine that undoes it, and undone at the run's end or, when the
//   machine abandons the run (`run_abandoned()` inside a clean-up), by that clean-up, so that
//   no reset leaves the game locked;
// - each finger, timer and speech of a stage is taken away by the stage's clean-up.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/widgets/widget.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"

namespace ui::tutorial_kit {

inline constexpr std::string_view modal_frame_texture = "ui/modal_wide_window:filtered";

// --- speeches ---

// Shows the view as a modal view (over a blurred background) with a delegate whose `finished`
// closes it and then runs `then` (when given).
void show_speech(const core::view_ptr& view, std::function<void()> then);
// The same, moving the machine on once the speech is dismissed.
void show_speech_then_next(const core::view_ptr& view);
// The advisor's speech (`KEY_ADVISOR` with the advisor's picture); `text` is mark-up.
core::view_ptr advisor_brief(std::string text);
// A brief of the advisor saying the catalogue text of `key` (with its arguments).
core::view_ptr advisor_brief_of(std::string_view key, const std::vector<std::string>& arguments = {});

// A stage that shows a speech and, once it is dismissed, moves the machine on.
struct speech_options {
    double delay = 0;                    // after the stage's start; 0: at once
    std::function<void()> before;        // runs when the stage starts
    std::function<void()> on_dismissed;  // runs once the speech is closed, before moving on
    bool moves_on = true;                // false: dismissing only closes it (a hook moves on)
    // The tutorial's own clean-up, run after the speech's timer is dropped.
    std::function<void(velmora2::tutorial_machine&)> clean_up;

    speech_options& after(double seconds) {
        delay = seconds;
        return *this;
    }
    speech_options& first(std::function<void()> routine) {
        before = std::move(routine);
        return *this;
    }
    speech_options& then(std::function<void()> routine) {
        on_dismissed = std::move(routine);
        return *this;
    }
    speech_options& closing_only() {
        moves_on = false;
        return *this;
    }
    speech_options& cleaned_up_by(std::function<void(velmora2::tutorial_machine&)> routine) {
        clean_up = std::move(routine);
        return *this;
    }
};
// Stage `stage` (from 1) named `stage_name` of the tutorial `tutorial`: the speech `make`
// builds when it is due. Moving on goes through `next_stage_from`, so a speech dismissed after
// its run ended moves nothing.
velmora2::tutorial_stage speech_stage(std::string tutorial, std::size_t stage, std::string stage_name,
                                      std::function<core::view_ptr()> make, speech_options options = {});

// --- touches ---

// Only touches inside the widget's rectangle on screen reach the game.
void filter_to(const engine::widget& w);
// No touch reaches the game.
void block_touches();
// Every touch reaches the game.
void free_touches();

// --- a window over everything ---

// A bare window (its root an empty widget over the whole screen): shown as a modal view, it
// holds a screen the stage shows (`add_subview`) and a finger above that screen.
class modal_window : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.tutorial.modal_window";
    engine::widget_ptr build_ui();
};
// A new one, shown as a modal view over a blurred background.
std::shared_ptr<modal_window> show_modal_window();
// Closes its modal view and finalizes it; nothing for null.
void close_modal_window(const std::shared_ptr<modal_window>& window);

// --- fingers ---

// A tap view on a window (the root window unless another is given), taken off by `take_off` or
// when the finger goes.
class finger {
public:
    finger(engine::vec2 point, double angle, std::shared_ptr<core::window> host = nullptr);
    ~finger() { take_off(); }
    finger(const finger&) = delete;
    finger& operator=(const finger&) = delete;

    void take_off();
    bool shown() const { return view_ != nullptr; }
    engine::vec2 point() const { return point_; }

private:
    std::shared_ptr<tap_view> view_;
    std::weak_ptr<core::window> host_;
    engine::vec2 point_;
};
// A finger at the centre of a widget on screen.
std::unique_ptr<finger> finger_on(const engine::widget& w, double angle, std::shared_ptr<core::window> host = nullptr);

// --- timers ---

// One timed event of the default queue at a time: `start` replaces a pending one.
class stage_timer {
public:
    stage_timer() = default;
    ~stage_timer() { cancel(); }
    stage_timer(const stage_timer&) = delete;
    stage_timer& operator=(const stage_timer&) = delete;

    // `routine` runs at server time now + `delay` (the next frame the queue runs, for 0).
    void start(double delay, std::function<void()> routine);
    void cancel();
    bool pending() const { return id_.has_value(); }

private:
    std::optional<velmora2::timed_event_id> id_;
};

// A routine that moves the machine on, only while `name` is at its stage `stage` (so a late
// timer or reply of a stage that is over does nothing).
std::function<void()> next_stage_from(std::string name, std::size_t stage);

// Like `next_stage_from`, but skipping to stage `to` first: the machine goes on with the stage
// after `to` (a stage that cannot run sends the run on to a later speech).
std::function<void()> skip_from(std::string name, std::size_t stage, std::size_t to);

// --- runs ---

// Inside a stage's clean-up: true when the machine ends the run without going on (its `reset`,
// or a new `start` over it), false when it moves on to the next stage.
bool run_abandoned();

// What a run locked, each with its undo routine, undone in the reverse order.
class run_locks {
public:
    // Holds `name` (a second hold of a name held already changes nothing).
    void hold(std::string name, std::function<void()> undo);
    bool holds(std::string_view name) const;
    // Undoes one hold, or every hold.
    void release(std::string_view name);
    void release_all();

private:
    std::vector<std::pair<std::string, std::function<void()>>> held_;
};

// A stage's clean-up as every tutorial builds it: `stop` (the tutorial's timer), then the
// stage's own part `own`, then, when the machine abandons the run (`run_abandoned`), `abandon`.
std::function<void(velmora2::tutorial_machine&)> stage_clean_up(void (*stop)(), std::function<void()> own,
                                                                void (*abandon)());

// Disables the status panel (when there is one) and holds "status panel" in `locks`; its
// release enables the panel again.
void lock_status_panel(run_locks& locks);

// --- textures ---

// Puts each texture on the engine's preload list / takes one hold of each off again.
void preload(std::span<const std::string> textures);
void unload(std::span<const std::string> textures);
// Preloads `textures` and holds "textures" in `locks`; its release unloads the same list.
void hold_textures(run_locks& locks, std::span<const std::string> textures);

// --- the advisor's tutorials ---

// What a tutorial the advisor speaks in keeps loaded: the advisor's picture, the finger and the
// modal frame.
std::span<const std::string> advisor_textures();
// A speech stage (`speech_stage`) of the advisor saying the catalogue text of `key`, with the
// arguments `arguments` gives when the speech is due (none when null).
velmora2::tutorial_stage advisor_speech(std::string tutorial, std::size_t stage, std::string stage_name, std::string key,
                                        speech_options options = {}, std::vector<std::string> (*arguments)() = nullptr);

}  // namespace ui::tutorial_kit
