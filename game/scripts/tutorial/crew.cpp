/*
 * Guides the player through hiring a supplier, alternating advisor speeches with stages that put a
 * finger on one control and wait for its tap. A stage moves on by calling `next_from` with its own
 * number, often from a timer, so that the change does not happen inside the stage function.
 * Finger, timer, tap connections and locks sit in one process-wide record. Locks can outlast the
 * stage that took them: `finish` releases them after the last speech, `abandon` when the run is
 * broken off. If a screen is missing, `give_up_at` goes straight to the last speech.
 */
#include "game/scripts/tutorial/crew.hpp"

#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "game/scripts/game.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/tutorial/stage_kit.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/crew_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"

namespace ui::crew_tutorial {

namespace {

namespace kit = tutorial_kit;
using velmora2::stage_result;
using velmora2::tutorial_machine;

constexpr double pi = std::numbers::pi;
constexpr double crew_open_delay = 1.5;
constexpr double tile_delay = 0.5;
constexpr int named_commodity = 3;

// One finger, one timer and one tap connection serve all the stages, so a stage has to let go of
// its own before the next one uses them.
struct module_state {
    std::unique_ptr<kit::finger> finger;
    kit::stage_timer timer;
    engine::scoped_connection click;
    engine::scoped_connection not_started;
    kit::run_locks locks;
};
module_state& state() { return velmora2::process_record<module_state>(); }

velmora2::player_ptr player() { return velmora2::Player_GetInstance(); }
// Gives an empty pointer when the group is missing; the callers test for it.
velmora2::SkillPtr suppliers() {
    auto group = velmora2::SkillsDatabase().getGroup(crew_view::group_name);
    return group ? group->getSkill(suppliers_kind) : velmora2::SkillPtr();
}

// The crew screen when it is the top window.
std::shared_ptr<crew_view> crew_screen() {
    // The type is compared exactly, which makes the static cast valid; a window lying over the
    // crew screen makes this return nothing.
    auto stack = velmora2::window_frame().stack;
    auto top = stack ? stack->top() : nullptr;
    return top && top->get_type() == core::type_of<crew_view>() ? std::static_pointer_cast<crew_view>(top) : nullptr;
}

std::shared_ptr<upgrade_widget> hire_row(const crew_view& crew) {
    auto it = crew.rows.find(hired_level);
    return it == crew.rows.end() ? nullptr : it->second;
}

// A supplier on its way (any level), or nothing.
velmora2::PendingSkillPtr pending_supplier() {
    auto p = player();
    auto skill = suppliers();
    if (!p || !skill) return {};
    auto list = p->getPendingSkills();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->getSkillId() == skill->getId()) return list[i];
    return {};
}

// A higher level counts as hired too; without a player or the skill the answer is no.
bool supplier_hired() {
    auto p = player();
    auto skill = suppliers();
    return p && skill && p->getSkillLevel(skill->getId()) >= hired_level;
}

void next_from(std::size_t stage) { kit::next_stage_from(std::string(name), stage)(); }

// The stage moves on to the last brief at the next frame (a screen the stage needs is missing).
void give_up_at(std::size_t stage, std::string_view why) {
    engine::logs().error("crew tutorial: " + std::string(why) + "; on to its last speech");
    // The zero delay matters: callers are still inside their stage function and must return its
    // clean-up before the machine leaves the stage.
    state().timer.start(0, kit::skip_from(std::string(name), stage, 10));
}

void take_finger_off() { state().finger.reset(); }

// The timer and connections go first, so no callback of the run can fire while the finger and the
// locks are being taken away.
void abandon() {
    auto& s = state();
    s.timer.cancel();
    s.click.disconnect();
    s.not_started.disconnect();
    take_finger_off();
    s.locks.release_all();
}

std::function<void(tutorial_machine&)> clean_up(std::function<void()> own = {}) {
    return kit::stage_clean_up([] { state().timer.cancel(); }, std::move(own), abandon);
}

velmora2::tutorial_stage speech(std::size_t stage, std::string stage_name, std::string key, kit::speech_options options = {},
                                std::vector<std::string> (*arguments)() = nullptr) {
    // A caller's own clean-up is kept; otherwise the common one is filled in, so that a speech
    // broken off also releases the run's locks.
    if (!options.clean_up) options.clean_up = clean_up();
    return kit::advisor_speech(std::string(name), stage, std::move(stage_name), std::move(key), std::move(options), arguments);
}

// Handed over as a function, so the name need not be looked up while the stage list is being
// built. An unknown commodity still gives one argument, an empty text.
std::vector<std::string> commodity_3_name() {
    auto c = velmora2::CommoditiesDatabase().get(named_commodity);
    return {c ? velmora2::StringsDatabase().get(c->getNameKey()) : std::string()};
}

// --- the stages ---

stage_result message1(tutorial_machine& machine) {
    // Picks up a run whose goal is partly reached. Hired is tested before pending, because
    // `pending_supplier` matches any level: a player who has the level and awaits a higher one
    // goes to the last speech, not to stage 9. Both branches return an empty result, as they have
    // taken no locks yet and the machine has already moved on.
    if (supplier_hired()) {
        machine.skip_to_stage(10);
        machine.next_stage();
        return {};
    }
    if (pending_supplier()) {
        machine.skip_to_stage(9);
        machine.next_stage();
        return {};
    }
    auto& s = state();
    kit::lock_status_panel(s.locks);
    if (auto m = velmora2::main_screen()) {
        m->show_map(false);
        m->map().lock_map();
        // The undo looks the main screen up again instead of holding on to it, since it may have
        // been replaced or closed by the time the lock is released.
        s.locks.hold("map", [] {
            if (auto v = velmora2::main_screen()) v->map().unlock_map();
        });
    }
    kit::hold_textures(s.locks, kit::advisor_textures());
    kit::show_speech(kit::advisor_brief_of("KEY_TUTORIAL_CREW_01"), [] { next_from(1); });
    return {clean_up(), "message1"};
}

stage_result open_crew_view(tutorial_machine&) {
    auto m = velmora2::main_screen();
    if (!m) {
        give_up_at(4, "no main screen");
        return {clean_up(), "open_crew_view"};
    }
    // The crew opens for the run whatever the level (crew_locked_for): the button shows it.
    m->update_footer();
    auto& s = state();
    auto& button = *m->ui.btn_crew;
    kit::filter_to(button);
    s.finger = kit::finger_on(button, pi);
    // The handler disconnects itself, so a second tap cannot restart the timer. Touches stay
    // blocked for 1.5 s while the crew screen comes up; if it is not on top after that, stage 6
    // opens it.
    s.click = button.clicked.connect_scoped([](engine::button&) {
        auto& st = state();
        kit::block_touches();
        take_finger_off();
        st.click.disconnect();
        st.timer.start(crew_open_delay, [] { next_from(4); });
    });
    return {clean_up([] {
                state().click.disconnect();
                take_finger_off();
            }),
            "open_crew_view"};
}

stage_result switch_to_suppliers(tutorial_machine&) {
    auto crew = crew_screen();
    // Covers a crew screen that is not on top, for instance after a slow opening: it is opened
    // once more and looked up again before giving up.
    if (!crew) {
        crew_view::open();
        crew = crew_screen();
    }
    // The suppliers' tile is `skills[1]`, so at least two entries are needed before it is read.
    if (!crew || crew->skills.size() < 2) {
        give_up_at(6, "no crew screen with the suppliers");
        return {clean_up(), "switch_to_suppliers"};
    }
    auto& s = state();
    auto& tile = *crew->skills[1]->button;
    kit::filter_to(tile);
    s.finger = kit::finger_on(tile, 0);
    // Held weakly here and in the lock, so that neither the tap handler nor the pending undo keeps
    // a closed screen alive.
    std::weak_ptr<crew_view> weak = crew;
    s.click = tile.clicked.connect_scoped([weak](engine::button&) {
        auto& st = state();
        take_finger_off();
        st.click.disconnect();
        if (auto c = weak.lock()) {
            // The screen takes no input from this tap until stage 7 releases the "crew screen"
            // lock. That matters because the timer frees the touches before stage 7 has set up its
            // finger and handler.
            c->disable();
            st.locks.hold("crew screen", [weak] {
                if (auto v = weak.lock(); v && v->valid()) v->enable();
            });
        }
        st.timer.start(tile_delay, [] {
            kit::free_touches();
            next_from(6);
        });
    });
    return {clean_up([] {
                state().click.disconnect();
                take_finger_off();
            }),
            "switch_to_suppliers"};
}

// Puts the finger and its tap handler on row 2's Hire (nothing when they are there already).
void arm_hire() {
    auto& s = state();
    // The finger doubles as the sign that the tap handler is in place, so the two must be set and
    // removed together; otherwise a second call would either do nothing or connect over a live
    // handler.
    if (s.finger) return;
    auto crew = crew_screen();
    auto row = crew ? hire_row(*crew) : nullptr;
    if (!row) {
        give_up_at(7, "no row of suppliers level 2 to hire");
        return;
    }
    s.finger = kit::finger_on(*row->buttons.buy, 0);
    // Does not move the stage on, because a tap need not lead to a hire. Touches stay blocked
    // meanwhile, and `hire_not_started` brings the finger back if nothing came of it.
    s.click = row->buttons.buy->clicked.connect_scoped([](engine::button&) {
        take_finger_off();
        state().click.disconnect();
        kit::block_touches();
    });
}

stage_result hire(tutorial_machine&) {
    auto crew = crew_screen();
    if (!crew) {
        give_up_at(7, "no crew screen");
        return {clean_up(), "hire"};
    }
    auto& s = state();
    // Switching tabs or scrolling could take the row out from under the finger. The lock that
    // restores both is kept beyond this stage, until the run ends.
    crew->skills_tab->set_enabled(false);
    crew->upgrades_scroll->set_scroll_enabled(false);
    std::weak_ptr<crew_view> weak = crew;
    s.locks.hold("crew controls", [weak] {
        if (auto c = weak.lock(); c && c->valid()) {
            c->skills_tab->set_enabled(true);
            c->upgrades_scroll->set_scroll_enabled(true);
        }
    });
    s.locks.release("crew screen");  // enabled again
    // Called directly as well, for a run in which stage 6 never took the "crew screen" lock.
    crew->enable();
    // A hire that does not start gives the touches back and the finger again, at the next frame
    // (after the tap that failed, whichever handler of it ran first).
    s.not_started = crew->hire_not_started.connect([](int) {
        state().timer.start(0, [] {
            // A frame has passed since the failed tap, and the run may have left stage 7; the
            // finger must not come back in another stage.
            if (!velmora2::tutorial().at_stage(name, 7)) return;
            kit::free_touches();
            arm_hire();
        });
    });
    // Comes after `not_started` is connected, so the first tap's failure is already listened for.
    arm_hire();
    return {clean_up([] {
                auto& st = state();
                st.click.disconnect();
                st.not_started.disconnect();
                take_finger_off();
            }),
            "hire"};
}

stage_result boost(tutorial_machine&) {
    auto crew = crew_screen();
    auto row = crew ? hire_row(*crew) : nullptr;
    auto p = player();
    // Empty when the row, the player or the pending hire is missing; one test below covers all
    // three.
    auto pending = row && p ? p->getPendingSkill(row->skill->getId(), hired_level) : velmora2::PendingSkillPtr();
    auto& s = state();
    if (!pending) {
        // Nothing to finish early: stage 9 takes the supplier in as it stands.
        s.timer.start(0, [] { next_from(8); });
        return {clean_up(), "boost"};
    }
    // Shared by the tap and by the delivery's end, whichever comes first. A tap cancels the timer,
    // so the stage cannot be ended a second time; when the timer itself calls, it has already run
    // out.
    auto end = [](bool tapped) {
        auto& st = state();
        take_finger_off();
        st.click.disconnect();
        kit::free_touches();
        if (tapped) st.timer.cancel();
        next_from(8);
    };
    // Touches were blocked by the tap on Hire; the filter now lets them reach Boost.
    kit::filter_to(*row->buttons.boost);
    s.finger = kit::finger_on(*row->buttons.boost, 0);
    s.click = row->buttons.boost->clicked.connect_scoped([end](engine::button&) { end(true); });
    // Waits out the rest of the delivery: an end time of 1300 at server time 1240 gives 60
    // seconds.
    s.timer.start(pending->getDeliveryEndTime() - velmora2::server_time(), [end] { end(false); });
    return {clean_up([] {
                state().click.disconnect();
                take_finger_off();
            }),
            "boost"};
}

// Stage 9's look at the supplier, twice a second while the stage runs.
void look_at_delivery() {
    // Every early return leaves the timer unset, which ends the polling; just the last line starts
    // it again.
    if (!velmora2::tutorial().at_stage(name, 9)) return;
    auto& s = state();
    if (supplier_hired()) {
        // Taken in already (the confirmation's hook moves on as well; this is for any other way).
        next_from(9);
        return;
    }
    auto pending = pending_supplier();
    if (!pending) {
        engine::logs().error("crew tutorial: no supplier on its way to add to the crew");
        next_from(9);
        return;
    }
    // The modal check keeps the confirmation from being opened again at each look while it is
    // already showing. Polling continues behind it, and the stage ends once the supplier counts as
    // hired or is no longer pending.
    if (pending->getDeliveryEndTime() <= velmora2::server_time() && !core::view_controller().has_modal_views())
        crew_view::show_add_to_crew(pending->getSkillId(), pending->getSkillLevelId());
    s.timer.start(delivery_check_period, look_at_delivery);
}

stage_result add_to_crew(tutorial_machine&) {
    // The first look comes at the next frame, so that no stage moves on inside this one.
    state().timer.start(0, look_at_delivery);
    return {clean_up(), "add_to_crew"};
}

// Runs the undo of the locks still held: the status panel, the map, the textures and the crew
// screen's tabs and scrolling.
void finish() {
    state().locks.release_all();
}

}  // namespace

// Positions count from 1 and must match the numbers in `speech`, `next_from`, `give_up_at`,
// `at_stage` and `skip_to_stage`. The names do not follow them: "message4" is stage 5.
velmora2::stage_list stages() {
    return {
        velmora2::tutorial_stage(message1),
        speech(2, "message2", "KEY_TUTORIAL_CREW_02"),
        speech(3, "message3", "KEY_TUTORIAL_CREW_03"),
        velmora2::tutorial_stage(open_crew_view),
        speech(5, "message4", "KEY_TUTORIAL_CREW_06", {}, commodity_3_name),
        velmora2::tutorial_stage(switch_to_suppliers),
        velmora2::tutorial_stage(hire),
        velmora2::tutorial_stage(boost),
        velmora2::tutorial_stage(add_to_crew),
        speech(10, "finished", "KEY_TUTORIAL_CREW_11", kit::speech_options().then(finish)),
    };
}

}  // namespace ui::crew_tutorial
