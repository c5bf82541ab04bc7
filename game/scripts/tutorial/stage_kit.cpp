/*
 * Supplies the building blocks of a tutorial stage: speeches in modal views, touch filters,
 * fingers, a cancellable timer and a list of undoable locks. A speech stage runs its `before`
 * routine, then shows the speech at once or by timer; dismissal closes the view, runs the caller's
 * hook and, where asked, advances the machine if it is still at that stage. The stage's result
 * carries a clean-up that cancels the timer, so a pending speech ends with its stage. Locks can
 * outlast a stage, since each keeps its undo routine until it is released.
 */
#include "game/scripts/tutorial/stage_kit.hpp"

#include <algorithm>

#include "engine/l10n/messages.hpp"
#include "engine/textures/texture_service.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/server_time.hpp"

namespace ui::tutorial_kit {

// --- speeches ---

void show_speech(const core::view_ptr& view, std::function<void()> then) {
    // With no view there is nothing to dismiss, so `then` does not run either and a stage relying
    // on it stays where it is.
    if (!view) return;
    core::view_delegate d;
    // Closes the view before running `then`, because `then` may move the machine on and the next
    // stage may show a modal view of its own.
    d.finished = [then = std::move(then)](core::view& v) {
        core::view_controller().close_modal_view(v);
        if (then) then();
    };
    core::delegate_builder(std::move(d)).build(view);
    core::view_controller().show_modal_view(view);
}

void show_speech_then_next(const core::view_ptr& view) {
    show_speech(view, [] { velmora2::tutorial().next_stage(); });
}

core::view_ptr advisor_brief(std::string text) {
    return create_brief_view(engine::messages().lookup("KEY_ADVISOR"), std::move(text), std::string(advisor_character));
}

core::view_ptr advisor_brief_of(std::string_view key, const std::vector<std::string>& arguments) {
    std::vector<engine::message_arg> args(arguments.begin(), arguments.end());
    return advisor_brief(engine::messages().lookup(key, std::span<const engine::message_arg>(args)));
}

velmora2::tutorial_stage speech_stage(std::string tutorial, std::size_t stage, std::string stage_name,
                                      std::function<core::view_ptr()> make, speech_options options) {
    // The captures are copied, not moved, into the routines below, so the stage can be started
    // again after a reset with its texts and options intact.
    return velmora2::tutorial_stage([tutorial, stage, stage_name, make, options](velmora2::tutorial_machine&) {
        if (options.before) options.before();
        // Shared because the clean-up returned below must keep it alive: a plain local would be
        // destroyed on return, and its destructor would cancel the delayed speech.
        auto timer = std::make_shared<stage_timer>();
        auto show = [tutorial, stage, make, on_dismissed = options.on_dismissed, moves_on = options.moves_on] {
            show_speech(make(), [tutorial, stage, on_dismissed, moves_on] {
                // The hook runs before the stage check in `next_stage_from`, so a hook that moves
                // the machine itself makes that check fail and the run does not advance twice.
                if (on_dismissed) on_dismissed();
                if (moves_on) next_stage_from(tutorial, stage)();
            });
        };
        // The view is built inside `show`, so a delayed speech takes its text when it appears, not
        // when the stage starts. A delay of 0 shows it before this routine returns.
        if (options.delay > 0) timer->start(options.delay, show);
        else show();
        auto clean_up = options.clean_up;
        return velmora2::stage_result{[timer, clean_up](velmora2::tutorial_machine& m) {
                                          // The timer goes first, so the speech cannot come up
                                          // after the tutorial's own clean-up has run.
                                          timer->cancel();
                                          if (clean_up) clean_up(m);
                                      },
                                      stage_name};
    });
}

// --- touches ---

void filter_to(const engine::widget& w) {
    const engine::rect r = w.screen_rect();
    core::view_controller().instance().set_touch_filter(r.origin, r.size);
}

// A rectangle of zero size contains no point, so the filter is still set but lets nothing through;
// `free_touches` is what removes it.
void block_touches() { core::view_controller().instance().set_touch_filter({0, 0}, {0, 0}); }

void free_touches() {
    auto& views = core::view_controller().instance();
    if (views.touch_filter()) views.reset_touch_filter();
}

// --- a window over everything ---

engine::widget_ptr modal_window::build_ui() {
    auto root = std::make_shared<engine::widget>();
    root->set_id("tutorial_window");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    return root;
}

std::shared_ptr<modal_window> show_modal_window() {
    auto w = core::view::builder<modal_window>().build();
    core::view_controller().show_modal_view(w);
    return w;
}

// Takes the pointer by const reference, so the caller's copy stays set after the window is
// finalized.
void close_modal_window(const std::shared_ptr<modal_window>& window) {
    if (!window) return;
    core::view_controller().close_modal_view(*window);
    window->finalize();
}

// --- fingers ---

finger::finger(engine::vec2 point, double angle, std::shared_ptr<core::window> host) : point_(point) {
    // Falls back to the root window; when that is missing too, the finger stays without a view,
    // `shown()` is false and `take_off` does nothing.
    if (!host) host = velmora2::window_frame().window;
    if (!host) return;
    view_ = create_tap_view(point, angle);
    host->add_subview(*view_);
    // Kept as a weak pointer, so a finger never prolongs the life of the window it lies on.
    host_ = host;
}

void finger::take_off() {
    // Emptying `view_` first makes a second call harmless, which matters because the destructor
    // calls this again after an explicit `take_off`.
    auto v = std::exchange(view_, nullptr);
    if (!v) return;
    // The host may have gone or been finalized before the finger; the view is then only finalized,
    // not removed from it.
    if (auto host = host_.lock(); host && host->valid()) host->remove_subview(*v);
    v->finalize();
}

std::unique_ptr<finger> finger_on(const engine::widget& w, double angle, std::shared_ptr<core::window> host) {
    return std::make_unique<finger>(w.screen_rect().center(), angle, std::move(host));
}

// --- timers ---

void stage_timer::start(double delay, std::function<void()> routine) {
    // Without this the earlier event would stay queued while its id is overwritten, and nothing
    // could unqueue it any more.
    cancel();
    // The timer is free again before its routine runs, so the routine may start it anew. The
    // timer unqueues its routine when it goes, so the routine never outlives it.
    id_ = velmora2::timed_events().queue(velmora2::server_time() + delay, [this, routine = std::move(routine)] {
        id_.reset();
        if (routine) routine();
    });
}

void stage_timer::cancel() {
    // Clears the id as it takes it, so repeated calls unqueue an event once at most.
    if (auto id = std::exchange(id_, std::nullopt)) velmora2::timed_events().unqueue(*id);
}

std::function<void()> next_stage_from(std::string name, std::size_t stage) {
    return [name = std::move(name), stage] {
        // The check is made when the routine runs, not when it is built, since the machine may
        // have moved on in between.
        if (velmora2::tutorial().at_stage(name, stage)) velmora2::tutorial().next_stage();
    };
}

std::function<void()> skip_from(std::string name, std::size_t stage, std::size_t to) {
    return [name = std::move(name), stage, to] {
        if (!velmora2::tutorial().at_stage(name, stage)) return;
        // The pair of calls lands one past `to`: with `to` 4 the run continues at stage 5.
        velmora2::tutorial().skip_to_stage(to);
        velmora2::tutorial().next_stage();
    };
}

// --- runs ---

bool run_abandoned() { return !velmora2::tutorial().current_stage(); }

void run_locks::hold(std::string name, std::function<void()> undo) {
    // The first undo is kept and the new one dropped, so the state from before the first hold is
    // what gets restored.
    if (holds(name)) return;
    held_.emplace_back(std::move(name), std::move(undo));
}

bool run_locks::holds(std::string_view name) const {
    return std::any_of(held_.begin(), held_.end(), [name](const auto& h) { return h.first == name; });
}

void run_locks::release(std::string_view name) {
    auto it = std::find_if(held_.begin(), held_.end(), [name](const auto& h) { return h.first == name; });
    if (it == held_.end()) return;
    // The undo leaves the list before it runs, so it may itself call `hold` or `release` without
    // disturbing the iterator or being run twice.
    auto undo = std::move(it->second);
    held_.erase(it);
    if (undo) undo();
}

void run_locks::release_all() {
    // Looks at the list afresh each round, so a hold added by an undo routine is undone too.
    while (!held_.empty()) {
        auto undo = std::move(held_.back().second);
        held_.pop_back();
        if (undo) undo();
    }
}

std::function<void(velmora2::tutorial_machine&)> stage_clean_up(void (*stop)(), std::function<void()> own,
                                                                void (*abandon)()) {
    return [stop, own = std::move(own), abandon](velmora2::tutorial_machine&) {
        if (stop) stop();
        if (own) own();
        // Asked last, after `stop` and `own`, and only on an abandoned run; a normal move to the
        // next stage leaves the run's locks in place.
        if (abandon && run_abandoned()) abandon();
    };
}

void lock_status_panel(run_locks& locks) {
    auto panel = velmora2::window_frame().status_panel;
    if (!panel) return;
    panel->disable();
    // The undo looks the panel up again rather than keeping this pointer, so it works on whichever
    // panel exists at release time, or does nothing when there is none.
    locks.hold("status panel", [] {
        if (auto p = velmora2::window_frame().status_panel) p->enable();
    });
}

// --- textures ---

void preload(std::span<const std::string> textures) {
    for (const auto& t : textures) engine::textures().preload(t);
}

void unload(std::span<const std::string> textures) {
    for (const auto& t : textures) engine::textures().unload(t);
}

void hold_textures(run_locks& locks, std::span<const std::string> textures) {
    preload(textures);
    // The list as it was preloaded: a tutorial may change its own before the release.
    locks.hold("textures", [list = std::vector<std::string>(textures.begin(), textures.end())] { unload(list); });
}

// --- the advisor's tutorials ---

std::span<const std::string> advisor_textures() {
    // Static, because the returned span only points at the strings and must stay valid after the
    // call.
    static const std::string textures[] = {std::string(advisor_character), std::string(tutorial_overlay_assets::finger),
                                           std::string(modal_frame_texture)};
    return textures;
}

velmora2::tutorial_stage advisor_speech(std::string tutorial, std::size_t stage, std::string stage_name, std::string key,
                                        speech_options options, std::vector<std::string> (*arguments)()) {
    return speech_stage(std::move(tutorial), stage, std::move(stage_name),
                        [key = std::move(key), arguments] {
                            // The arguments are asked for when the speech is built, so a delayed
                            // speech shows the values of that moment.
                            return advisor_brief_of(key, arguments ? arguments() : std::vector<std::string>{});
                        },
                        std::move(options));
}

}  // namespace ui::tutorial_kit
