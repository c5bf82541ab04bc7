/*
 * Walks the player through police heat with speeches, a guided tap on the status panel and a heat
 * modal it opens itself. The stage functions keep what they put up in one shared record, because
 * the finger, click handler, timer and window must outlive the call that made them. The tap of
 * stage 7 leads to the modal of stage 8, stage 9 points into that same modal, and the modal's end
 * moves the run on to the last speech. A reset goes through the clean-up of the running stage,
 * which ends in `abandon`.
 */
#include "game/scripts/tutorial/heat.hpp"

#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/tutorial/stage_kit.hpp"
#include "game/scripts/ui/heat_modal.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"

namespace ui::heat_tutorial {

namespace {

namespace kit = tutorial_kit;
using velmora2::stage_result;
using velmora2::tutorial_machine;

constexpr double pi = std::numbers::pi;
// Seconds the modal stands with touches blocked before stage 9 puts the finger on it.
constexpr double modal_delay = 0.5;

// Shared by the stages: stage 8 fills `window` and `modal`, stage 9 reads them, and `close_window`
// empties them.
struct module_state {
    std::shared_ptr<kit::modal_window> window;
    std::shared_ptr<heat_modal> modal;
    std::unique_ptr<kit::finger> finger;
    kit::stage_timer timer;
    engine::scoped_connection click;
    kit::run_locks locks;
};
module_state& state() { return velmora2::process_record<module_state>(); }

void next_from(std::size_t stage) { kit::next_stage_from(std::string(name), stage)(); }

// The heat modal's window goes, with what it holds.
void close_window() {
    // The finger and the click handler go first, since they may point at the modal's button. Each
    // pointer is taken out of the record before its teardown, so a nested or second call finds no
    // modal to remove twice, while the local copy keeps it alive until `finalize`.
    auto& s = state();
    s.finger.reset();
    s.click.disconnect();
    auto modal = std::exchange(s.modal, nullptr);
    if (modal && s.window) s.window->remove_subview(*modal);
    kit::close_modal_window(std::exchange(s.window, nullptr));
    if (modal) modal->finalize();
}

void abandon() {
    auto& s = state();
    // Cancelled before the teardown, so that no delayed step moves on a run that has ended.
    s.timer.cancel();
    close_window();
    s.locks.release_all();
}

// `own` undoes what belongs to one stage. Stages 8 and 9 pass none, because the window has to
// survive the change from 8 to 9.
std::function<void(tutorial_machine&)> clean_up(std::function<void()> own = {}) {
    return kit::stage_clean_up([] { state().timer.cancel(); }, std::move(own), abandon);
}

velmora2::tutorial_stage speech(std::size_t stage, std::string stage_name, std::string key, kit::speech_options options = {}) {
    if (!options.clean_up) options.clean_up = clean_up();
    return kit::advisor_speech(std::string(name), stage, std::move(stage_name), std::move(key), std::move(options));
}

void preload_textures() { kit::hold_textures(state().locks, kit::advisor_textures()); }

// --- stages 7 to 10 ---

stage_result tap_lower_hit(tutorial_machine&) {
    auto panel = velmora2::window_frame().status_panel;
    if (!panel || !panel->police_exposure_controller) {
        engine::logs().error("heat tutorial: no status panel with a heat-drop button; on to its last speech");
        // The skip goes through the stage timer, so the clean-up returned below can still cancel
        // it.
        state().timer.start(0, kit::skip_from(std::string(name), 7, 10));
        return {clean_up(), "tap_lower_hit"};
    }
    auto& s = state();
    auto& button = *panel->police_exposure_controller->ui.heat_drop;
    kit::filter_to(button);
    s.finger = kit::finger_on(button, pi / 4);
    if (!panel->heat_drop_conn_id.active())
        engine::logs().error("heat tutorial: the status panel holds no heat-drop handler to take away");
    // With the panel's own handler gone, the tap is answered by the tutorial's handler below.
    panel->heat_drop_conn_id.disconnect();
    // Looks the panel up again when the lock is released, as the one seen now may be gone by then.
    // Stage 10 releases it by this same name.
    s.locks.hold("heat drop", [] {
        if (auto p = velmora2::window_frame().status_panel) p->connect_heat_drop();
    });
    s.click = button.clicked.connect_scoped([](engine::button&) {
        auto& st = state();
        kit::block_touches();
        st.finger.reset();
        st.click.disconnect();
        next_from(7);
    });
    return {clean_up([] {
                state().click.disconnect();
                state().finger.reset();
            }),
            "tap_lower_hit"};
}

// Whenever the heat modal ends: its window goes and the tutorial goes on (from stage 8 straight
// to the last speech, as there is no Drop Heat to point at any more).
void heat_modal_finished() {
    // Can run before the 0.5 s of stage 8 are over: a modal that ends after 0.3 s leaves the timer
    // pending, and the clean-up of stage 8 cancels it.
    close_window();
    kit::free_touches();
    auto& machine = velmora2::tutorial();
    if (machine.at_stage(name, 8)) {
        machine.skip_to_stage(10);
        machine.next_stage();
    } else {
        next_from(9);
    }
}

stage_result show_heat_modal(tutorial_machine&) {
    auto& s = state();
    s.window = kit::show_modal_window();
    engine::sounds().play(heat_modal::alarm_sound);
    s.modal = core::view::builder<heat_modal>().build();
    // The delegate is attached before the modal enters the window, so its end is reported from the
    // start.
    core::view_delegate d;
    d.finished = [](core::view&) { heat_modal_finished(); };
    core::delegate_builder(std::move(d)).build(s.modal);
    s.window->add_subview(*s.modal);
    kit::block_touches();
    s.timer.start(modal_delay, [] { next_from(8); });
    return {clean_up(), "show_heat_modal"};
}

stage_result bribe_cops(tutorial_machine&) {
    auto& s = state();
    // Without a modal there is no end to wait for, so the stage moves on by itself.
    if (!s.modal || !s.window) {
        s.timer.start(0, [] { next_from(9); });
        return {clean_up(), "bribe_cops"};
    }
    auto& drop = *s.modal->ui.payoff;
    kit::filter_to(drop);
    s.finger = kit::finger_on(drop, pi, s.window);
    // This handler does not advance the tutorial; that is left to `heat_modal_finished`.
    s.click = drop.clicked.connect_scoped([](engine::button&) {
        auto& st = state();
        kit::free_touches();
        st.finger.reset();
        st.click.disconnect();
    });
    return {clean_up(), "bribe_cops"};
}

}  // namespace

velmora2::stage_list stages() {
    // Stage 10 gives the heat-drop click back as its speech starts, but keeps the pictures until
    // the speech is over.
    return {
        speech(1, "message1", "KEY_TUTORIAL_HEAT_01", kit::speech_options().first(preload_textures)),
        speech(2, "message2", "KEY_TUTORIAL_HEAT_02"),
        speech(3, "message3", "KEY_TUTORIAL_HEAT_03", kit::speech_options().closing_only()),
        speech(4, "message4", "KEY_TUTORIAL_HEAT_04", kit::speech_options().closing_only()),
        speech(5, "message5", "KEY_TUTORIAL_HEAT_05"),
        speech(6, "message6", "KEY_TUTORIAL_HEAT_06"),
        velmora2::tutorial_stage(tap_lower_hit),
        velmora2::tutorial_stage(show_heat_modal),
        velmora2::tutorial_stage(bribe_cops),
        speech(10, "message7", "KEY_TUTORIAL_HEAT_10",
               kit::speech_options()
                   .first([] { state().locks.release("heat drop"); })
                   .then([] { state().locks.release_all(); })),
    };
}

}  // namespace ui::heat_tutorial
