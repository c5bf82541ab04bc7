/*
 * Runs the busting tutorial as a list of stage functions called by the tutorial machine. Speeches
 * move on when dismissed; stage 5 opens the real bust screen in a window, stage 6 points at its
 * Bribe, and stage 7 sends the pay-off and waits for the answer before the last speech. The stages
 * share one process-wide record with the window, finger, timer and locks, and the callbacks reach
 * it through `state()`. Stages hand back a clean-up that includes `abandon`, so a run broken off
 * leaves none of these behind.
 */
#include "game/scripts/tutorial/bust.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/tutorial/stage_kit.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/core/player.hpp"
#include "native/network/deal_requests.hpp"
#include "native/network/network.hpp"
#include "native/server/protocol.hpp"

namespace ui::bust_tutorial {

namespace {

namespace kit = tutorial_kit;
using velmora2::stage_result;
using velmora2::tutorial_machine;

constexpr double entry_time = 1.0;
constexpr std::string_view purchase_sound = "ui/SFX_Premium_Purchase.wav";

// `speaker` and `busted` start out different, and `message1` keeps them so; the other members
// belong to the current run.
struct module_state {
    // Kept from run to run within the process.
    int speaker = 2;
    int busted = 1;
    // The run's.
    velmora2::bust_details params = default_bust_params();
    std::vector<std::string> textures;
    std::shared_ptr<kit::modal_window> window;
    std::shared_ptr<busted_modal> modal;
    std::unique_ptr<kit::finger> finger;
    kit::stage_timer timer;
    kit::run_locks locks;
};
module_state& state() { return velmora2::process_record<module_state>(); }

void next_from(std::size_t stage) { kit::next_stage_from(std::string(name), stage)(); }

const velmora2::couriers_record& runners() { return velmora2::couriers(); }

// A speech of runner `tag` (its name and large picture).
core::view_ptr runner_brief(int tag, std::string text) {
    const int t = velmora2::couriers_record::checked_tag(tag);
    const auto& r = runners();
    return create_brief_view(r.name(t), std::move(text), r.image_large[velmora2::couriers_record::index(t)]);
}

core::view_ptr police_brief(std::string_view key) {
    const auto& msg = engine::messages();
    return create_brief_police_view(msg.lookup("KEY_DETECTIVE"), msg.lookup(key), std::string(cop_picture));
}

// Can be called with nothing open, since `abandon` uses it from any stage. Both pointers are
// emptied before the views are touched, so a callback that comes back here during the closing
// finds nothing left to close. The screen is finalized last, once it is out of its window.
void close_window() {
    auto& s = state();
    s.finger.reset();
    auto modal = std::exchange(s.modal, nullptr);
    if (modal && s.window) s.window->remove_subview(*modal);
    kit::close_modal_window(std::exchange(s.window, nullptr));
    if (modal) modal->finalize();
}

void abandon() {
    state().timer.cancel();
    close_window();
    state().locks.release_all();
}

// `own` holds what a stage must undo besides the timer. Stage 5 passes none because the window it
// opens has to last into stage 6, whose own clean-up closes it.
std::function<void(tutorial_machine&)> clean_up(std::function<void()> own = {}) {
    return kit::stage_clean_up([] { state().timer.cancel(); }, std::move(own), abandon);
}

// --- the stages ---

stage_result message1(tutorial_machine&) {
    auto& s = state();
    s.params = velmora2::tutorials().bust_params.value_or(default_bust_params());
    const int busted_now = velmora2::couriers_record::checked_tag(s.params.courier_tag);
    // The old `busted` must be read before it is overwritten. With speaker 2 and busted 1, a bust
    // of runner 2 makes runner 1 the speaker and 2 the busted one; a bust of runner 1 leaves
    // speaker 2 in place. Either way the two tags differ.
    if (s.speaker == busted_now) s.speaker = s.busted;
    s.busted = busted_now;
    const auto& r = runners();
    s.textures = {std::string(tutorial_overlay_assets::finger), r.image_large[velmora2::couriers_record::index(s.speaker)],
                  r.image_large[velmora2::couriers_record::index(s.busted)], std::string(kit::modal_frame_texture),
                  std::string(tutorial_overlay_assets::police_light)};
    kit::hold_textures(s.locks, s.textures);
    kit::show_speech(runner_brief(s.speaker, engine::messages().lookup("KEY_TUTORIAL_BUST_01", r.name(s.busted))),
                     [] { next_from(1); });
    return {clean_up(), "message1"};
}

stage_result message2(tutorial_machine&) {
    kit::show_speech(runner_brief(state().speaker, engine::messages().lookup("KEY_TUTORIAL_BUST_02")), [] { next_from(2); });
    return {clean_up(), "message2"};
}

velmora2::tutorial_stage police(std::size_t stage, std::string stage_name, std::string key) {
    // The key is captured by value, as the lambda outlives this call; the texts are looked up when
    // the view is built, not when the list is.
    return kit::speech_stage(std::string(name), stage, std::move(stage_name), [key] { return police_brief(key); },
                             kit::speech_options().cleaned_up_by(clean_up()));
}

// Whenever the bust screen ends, with whichever result: on to the pay-off (from stage 5 too,
// should the screen end before its Bribe was pointed at).
void bust_screen_finished() {
    engine::sounds().play(purchase_sound);
    auto& machine = velmora2::tutorial();
    // The screen can end while stage 5 is still running, before stage 6 and its clean-up exist.
    // The window is therefore closed here, and `skip_to_stage` names the stage that `next_stage`
    // then enters.
    if (machine.at_stage(name, 5)) {
        close_window();
        machine.skip_to_stage(7);
        machine.next_stage();
    } else {
        next_from(6);
    }
}

stage_result show_busted_modal(tutorial_machine&) {
    auto& s = state();
    // Rounds a fractional price up to whole gold, while the small subtraction keeps floating-point
    // noise from costing a piece: 5.2 credits 6, but 5.0000000001 credits 5. The credit comes
    // before the screen is created, so the screen is built with the gold already there.
    if (auto p = velmora2::Player_GetInstance())
        p->addGold(static_cast<std::int64_t>(std::ceil(s.params.payoff_price - 1e-9)));
    s.window = kit::show_modal_window();
    s.modal = busted_modal::create(s.params, false, engine::messages().lookup("KEY_TUTORIAL_BUST_05"));
    s.window->add_subview(*s.modal);
    core::view_delegate d;
    d.finished = [](core::view&) { bust_screen_finished(); };
    core::delegate_builder(std::move(d)).build(s.modal);
    // Input stays off until the timer fires, so a tap during the first second cannot end the
    // screen. The timer looks the screen up again and checks it, as it may be gone by then.
    s.modal->disable();
    s.timer.start(entry_time, [] {
        if (auto m = state().modal; m && m->valid()) m->enable();
        kit::free_touches();
        next_from(5);
    });
    return {clean_up(), "show_busted_modal"};
}

stage_result bribe(tutorial_machine&) {
    auto& s = state();
    // Without a screen there is nothing to point at. The zero-delay timer lets this function
    // return its result before the machine moves on, and the clean-up still closes whichever half
    // is left.
    if (!s.modal || !s.window) {
        s.timer.start(0, [] { next_from(6); });
        return {clean_up(close_window), "bribe"};
    }
    const auto& button = *s.modal->ui.bribe_button;
    kit::filter_to(button);
    s.finger = kit::finger_on(button, 0, s.window);
    return {clean_up([] {
                kit::free_touches();
                close_window();
            }),
            "bribe"};
}

void show_last_brief() {
    kit::show_speech(runner_brief(state().busted, engine::messages().lookup("KEY_TUTORIAL_BUST_07")), [] { next_from(7); });
}

stage_result message5(tutorial_machine&) {
    auto busy = event_view::show();
    auto request = velmora2::native::network::pay_off_request(velmora2::native::protocol::pay_off_type_gold, state().params.payoff_price);
    // Both callbacks hold `busy`, so whichever answer comes closes the overlay. The stage is
    // checked afterwards because the run may have been abandoned while the request was under way;
    // the last speech must not appear then.
    request.on_completed = [busy](const velmora2::xml_node&) {
        event_view::close(busy);
        if (velmora2::tutorial().at_stage(name, 7)) show_last_brief();
    };
    // A refused pay-off ends the tutorial all the same: the overlay goes, the player's state is
    // asked for again (so that the gold credited for the bribe goes), and the last speech shows.
    request.on_server_error = [busy](const velmora2::request_error& e) {
        event_view::close(busy);
        engine::logs().error("busting tutorial: the pay-off was refused (" + std::to_string(e.code) + "): " +
                             engine::log_safe(e.description));
        velmora2::native::network::request_state();
        if (velmora2::tutorial().at_stage(name, 7)) show_last_brief();
        // Marks the refusal as dealt with, which keeps the general error handling out of it.
        return true;
    };
    velmora2::native::network::push_back(std::move(request));
    // This is the last stage, so its clean-up also gives back the textures held since stage 1.
    return {clean_up([] { state().locks.release_all(); }), "message5"};
}

}  // namespace

// With a price of 0, stage 5 credits ceil(-1e-9), which is 0, so a run without a handed-over bust
// changes no gold.
velmora2::bust_details default_bust_params() {
    velmora2::bust_details d;
    d.commodity_id = 1;
    d.amount = 0;
    d.cash = 0;
    d.location = "London";
    d.courier_tag = 1;
    d.is_purchasing = false;
    d.payoff_price = 0;
    return d;
}

int speaker_tag() { return state().speaker; }
int busted_tag() { return state().busted; }

// Positions count from 1 and must agree with the numbers written into `next_from`, `at_stage` and
// `skip_to_stage`, and with the 3 and 4 passed to `police`. Inserting or moving a stage means
// changing those too.
velmora2::stage_list stages() {
    return {
        velmora2::tutorial_stage(message1),
        velmora2::tutorial_stage(message2),
        police(3, "message3", "KEY_TUTORIAL_BUST_03"),
        police(4, "message4", "KEY_TUTORIAL_BUST_04"),
        velmora2::tutorial_stage(show_busted_modal),
        velmora2::tutorial_stage(bribe),
        velmora2::tutorial_stage(message5),
    };
}

}  // namespace ui::bust_tutorial
