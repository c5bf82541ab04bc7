/*
 * Plays a fixed three-step tutorial: a speech, a tap on the footer's market button and a police
 * speech. start() hands a new stage list to the main screen, and each stage function then puts its
 * own step up and returns a step name, with a clean-up where one is needed. Control moves on when
 * a speech is dismissed, or from the timer that the button's click starts.
 */
#include "game/scripts/ui/tutorial_check.hpp"

#include <memory>
#include <numbers>
#include <string>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/tutorial/stage_kit.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/window_frame.hpp"

namespace ui::tutorial_check {

namespace {

constexpr std::string_view speech_text =
    "This is the tutorial check. A speech takes a tap once two thirds of a second are over.";
constexpr std::string_view police_text = "And this is the police speech: it takes a tap at once.";

// No clean-up goes back: the stage adds only the speech, whose dismissal moves the machine on.
velmora2::stage_result speech(velmora2::tutorial_machine&) {
    tutorial_kit::show_speech_then_next(tutorial_kit::advisor_brief(std::string(speech_text)));
    return {nullptr, "speech"};
}

// What the footer tap step keeps until its clean-up.
struct footer_tap {
    std::unique_ptr<tutorial_kit::finger> finger;
    tutorial_kit::stage_timer timer;
    engine::scoped_connection click;
};

velmora2::stage_result tap_market(velmora2::tutorial_machine&) {
    auto main = velmora2::main_screen();
    if (!main || !velmora2::window_frame().window) {
        engine::logs().error("tutorial check: no main screen to point at; moving on");
        velmora2::tutorial().next_stage();
        return {};
    }
    main->show_map(false);
    auto& button = *main->ui.btn_market;
    tutorial_kit::filter_to(button);

    // The clean-up holds the lasting reference to the step. The click handler takes a weak one,
    // because the step owns that connection and a strong capture would make a cycle.
    auto step = std::make_shared<footer_tap>();
    step->finger = tutorial_kit::finger_on(button, std::numbers::pi);
    std::weak_ptr<footer_tap> weak = step;
    step->click = button.clicked.connect_scoped([weak](engine::button&) {
        auto s = weak.lock();
        if (!s) return;
        // Touches are blocked before the delay starts, so that a second tap cannot act during it.
        tutorial_kit::block_touches();
        s->finger.reset();
        s->click.disconnect();
        // The 2 is this stage's place in stages(), counted from 1, and must follow that list's
        // order.
        s->timer.start(tap_delay, tutorial_kit::next_stage_from(std::string(name), 2));
    });
    auto cleanup = [step](velmora2::tutorial_machine&) {
        // After a click the finger is already gone; resetting the empty pointer does nothing.
        step->finger.reset();
        step->click.disconnect();
        step->timer.cancel();
    };
    return {cleanup, "tap_market"};
}

velmora2::stage_result police(velmora2::tutorial_machine&) {
    tutorial_kit::show_speech_then_next(create_brief_police_view(engine::messages().lookup("KEY_DETECTIVE"), std::string(police_text),
                                                                 std::string(busted_modal::detective_picture)));
    return {nullptr, "police"};
}

}  // namespace

velmora2::stage_list stages() {
    return {velmora2::tutorial_stage(speech), velmora2::tutorial_stage(tap_market), velmora2::tutorial_stage(police)};
}

bool start() {
    auto main = velmora2::main_screen();
    if (!main || velmora2::tutorial().current_stage()) {
        engine::logs().error("tutorial check: it needs the main screen and no tutorial running");
        return false;
    }
    main->reactions().start_tutorial(std::string(name), stages());
    return true;
}

}  // namespace ui::tutorial_check
