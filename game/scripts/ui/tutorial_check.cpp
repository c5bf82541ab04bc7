#include "game/scripts/ui/tutorial_check.hpp"

#include <memory>
#include <numbers>
#include <string>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/server_time.hpp"

namespace ui::tutorial_check {

namespace {

constexpr std::string_view speech_text =
    "This is the tutorial check. A speech takes a tap once two thirds of a second are over.";
constexpr std::string_view police_text = "And this is the police speech: it takes a tap at once.";

// Shows a speech whose dismissal closes it and moves the machine on.
void show_speech(const core::view_ptr& view) {
    core::view_delegate d;
    d.finished = [](core::view& v) {
        core::view_controller().close_modal_view(v);
        velmora2::tutorial().next_stage();
    };
    core::delegate_builder(std::move(d)).build(view);
    core::view_controller().show_modal_view(view);
}

velmora2::stage_result speech(velmora2::tutorial_machine&) {
    show_speech(create_brief_view(engine::messages().lookup("KEY_ADVISOR"), std::string(speech_text),
                                  std::string(advisor_character)));
    return {nullptr, "speech"};
}

// What the footer tap step keeps until its clean-up.
struct footer_tap {
    std::shared_ptr<tap_view> finger;
    std::optional<velmora2::timed_event_id> timer;
    engine::scoped_connection click;

    void take_finger_off() {
        auto f = std::move(finger);
        if (!f) return;
        if (auto window = velmora2::window_frame().window) window->remove_subview(*f);
        f->finalize();
    }
};

velmora2::stage_result tap_market(velmora2::tutorial_machine&) {
    auto main = velmora2::main_screen();
    auto window = velmora2::window_frame().window;
    if (!main || !window) {
        engine::logs().error("tutorial check: no main screen to point at; moving on");
        velmora2::tutorial().next_stage();
        return {};
    }
    main->show_map(false);
    auto& button = *main->ui.btn_market;
    const engine::rect r = button.screen_rect();
    auto& views = core::view_controller().instance();
    views.set_touch_filter(r.origin, r.size);

    auto step = std::make_shared<footer_tap>();
    step->finger = create_tap_view(r.center(), std::numbers::pi);
    window->add_subview(*step->finger);
    std::weak_ptr<footer_tap> weak = step;
    step->click = button.clicked.connect_scoped([weak](engine::button&) {
        auto s = weak.lock();
        if (!s) return;
        core::view_controller().instance().set_touch_filter({0, 0}, {0, 0});
        s->take_finger_off();
        s->click.disconnect();
        s->timer = velmora2::timed_events().queue(velmora2::server_time() + tap_delay, [] { velmora2::tutorial().next_stage(); });
    });
    auto cleanup = [step](velmora2::tutorial_machine&) {
        step->take_finger_off();
        step->click.disconnect();
        if (step->timer) velmora2::timed_events().unqueue(*step->timer);
    };
    return {cleanup, "tap_market"};
}

velmora2::stage_result police(velmora2::tutorial_machine&) {
    show_speech(create_brief_police_view(engine::messages().lookup("KEY_DETECTIVE"), std::string(police_text),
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
