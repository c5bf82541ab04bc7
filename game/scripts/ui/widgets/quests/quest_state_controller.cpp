/*
 * Builds a quest page from its layout and makes the tweens that open, close and swap the panes
 * below the story. Each tween is assembled on request, with heights measured at that moment, and
 * works on the widgets and the recorded mode as it plays. Creation, prepare_to_show and the show
 * tweens all write the mode through set_mode. Callbacks hold the page and its widgets weakly, so
 * one that outlives them does nothing.
 */
#include "game/scripts/ui/widgets/quests/quest_state_controller.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/parallel.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/anim/steps.hpp"
#include "game/scripts/lib/math.hpp"
#include "game/scripts/ui/config.hpp"

namespace ui {

namespace {

using weak_page = std::weak_ptr<quest_state_controller>;

// The curves through their keyframes (t, y).
const math::cspline& frame_bounce() {
    static const math::cspline c({0.0, 0.4, 0.7, 0.85, 1.0}, {0.0, 0.3, 1.0, 0.98, 1.0});
    return c;
}
const math::cspline& item_bounce() {
    // show_tasks reads this curve backwards, as item_bounce(1 - t): a row is fully raised at t =
    // 0, at 0.7 of its lift at t = 0.2, fully raised again at 0.3, at 0.3 of it at 0.6 and in
    // place at 1.
    static const math::cspline c({0.0, 0.4, 0.7, 0.8, 1.0}, {0.0, 0.3, 1.0, 0.7, 1.0});
    return c;
}
const math::cspline& character_curve() {
    static const math::cspline c({0.0, 0.6, 1.0}, {0.0, 0.95, 1.0});
    return c;
}

// A step that does `routine` at its first update.
using anim::steps::at_once;
using anim::steps::in_order;
using anim::steps::run;
using anim::steps::together;

// The height a widget asks for by its content, whatever height it has been given.
double preferred_height(engine::widget& w) {
    // A pane folded to height 0 must be measured as if no height were set, so the request is
    // lifted for the measurement and put back afterwards.
    const auto given = w.requested_height();
    w.clear_height();
    const double h = w.preferred_size().y;
    if (given) w.set_height(*given);
    return h;
}

std::function<void(double)> height_of(const engine::widget_ptr& w) {
    return [weak = std::weak_ptr<engine::widget>(w)](double h) {
        if (auto p = weak.lock()) p->set_height(std::max(h, 0.0));
    };
}

std::function<void(double)> scale_of(const std::shared_ptr<engine::button>& b) {
    return [weak = std::weak_ptr<engine::button>(b)](double s) {
        if (auto p = weak.lock()) p->set_scale(s);
    };
}

}  // namespace

std::shared_ptr<quest_state_controller> quest_state_controller::create(velmora2::quests::QuestPtr quest_holder) {
    auto page = std::make_shared<quest_state_controller>();
    page->ui.root = engine::load_ui(layout_file);
    const auto& root = *page->ui.root;
    page->ui.character = engine::part<engine::picture>(root, "character", layout_file);
    page->ui.character_name = engine::part<engine::text_label>(root, "character_name", layout_file);
    page->ui.story = engine::part<engine::text_label>(root, "story", layout_file);
    page->ui.tasks = engine::part<engine::widget>(root, "tasks", layout_file);
    page->ui.continue_pane = engine::part<engine::widget>(root, "continue_pane", layout_file);
    page->ui.continue_button = engine::part<engine::button>(root, "continue", layout_file);
    page->ui.collect_pane = engine::part<engine::widget>(root, "collect_pane", layout_file);
    page->ui.collect = engine::part<engine::button>(root, "collect", layout_file);
    page->ptr = std::move(quest_holder);
    // set_mode reads quest while get_quest_state is given ptr, so the two must name the same
    // quest. Both may be null.
    page->quest = page->ptr.get();

    auto story = page->quest ? page->quest->getStory() : velmora2::quests::QuestStoryPtr();
    page->ui.character->set_texture(config().quests.characters.get_resource_id(
        "modal", story ? std::optional<std::string_view>(story->getCharacterId()) : std::nullopt));
    page->ui.character_name->set_text(story ? story->getCharacterName() : std::string());

    if (page->quest) {
        auto tasks = page->quest->getTasks();
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            auto row = create_task_row(tasks.at(i));
            if (!row) continue;  // a task of a class no row shows
            if (page->ui.tasks->layout()) page->ui.tasks->layout()->add_widget(row->ui.root);
            // Rows keep the order of the quest's tasks, but their indices differ from the tasks'
            // once a task was passed over.
            page->task_controllers.push_back(std::move(row));
        }
    }
    page->set_mode(get_quest_state(page->ptr));
    // Nothing shows below the story until the page is shown.
    for (const auto& pane : {page->ui.continue_pane, page->ui.tasks, page->ui.collect_pane}) pane->set_height(0);

    // The page owns the buttons and the buttons keep these connections, so a strong pointer in the
    // handlers would form a cycle and keep the page alive.
    weak_page weak = page;
    page->ui.continue_button->keep(page->ui.continue_button->clicked.connect_scoped([weak](engine::button&) {
        if (auto p = weak.lock()) p->continue_.notify(*p);
    }));
    page->ui.collect->keep(page->ui.collect->clicked.connect_scoped([weak](engine::button&) {
        if (auto p = weak.lock()) p->collect.notify(*p);
    }));
    return page;
}

quest_state_controller::mode quest_state_controller::get_quest_state(const velmora2::quests::QuestPtr& quest_holder) {
    const auto* q = quest_holder.get();
    // Activation is tested first, so a quest that is not activated reads as mode 1 even if it is
    // completed.
    if (!q || !q->isActivated()) return MODE_FIRST_TIME_SHOW;
    if (!q->isCompleted()) return MODE_IN_PROGRESS;
    return MODE_COMPLETED;
}

void quest_state_controller::set_mode(mode m) {
    auto story = quest ? quest->getStory() : velmora2::quests::QuestStoryPtr();
    if (story) ui.story->set_text(m == MODE_COMPLETED ? story->getQuestCompletedText() : story->getQuestBriefText());
    state = m;
}

void quest_state_controller::prepare_to_show(bool switch_from_another) {
    // The flags come from the recorded mode, before set_mode replaces it with the quest's own. In
    // 1 -> 1 for an activated quest, state is 1 here and continue_pane is unhidden; then state
    // becomes 2, until the end of the show tween puts back 1. Reading the quest first would unhide
    // tasks while continue_pane grows out of sight.
    ui.continue_pane->set_hidden(state != MODE_FIRST_TIME_SHOW);
    ui.collect_pane->set_hidden(state != MODE_COMPLETED);
    ui.tasks->set_hidden(state != MODE_IN_PROGRESS);
    set_mode(get_quest_state(ptr));
    if (switch_from_another) set_character_offset(CHARACTER_MAX_OFFSET_Y);
}

void quest_state_controller::update_tasks() {
    for (const auto& row : task_controllers) row->on_task_state_updated();
}

void quest_state_controller::set_character_offset(double y) {
    character_offset_y = y;
    ui.character->set_offset({0, y});
}

anim::tween_ptr quest_state_controller::set_and_prepare(mode m) {
    // The work waits until this step plays, so in a transition the old pane is folded before the
    // flags hide it.
    return at_once([weak = weak_from_this(), m] {
        if (auto p = weak.lock()) {
            p->set_mode(m);
            p->prepare_to_show();
        }
    });
}

anim::tween_ptr quest_state_controller::show_button_pane(const engine::widget_ptr& pane, const std::shared_ptr<engine::button>& button,
                                                         mode then) {
    // Runs while the tween is being built, so that the pane is measured with its button visible;
    // the first step hides the button again.
    button->show();
    const double h = preferred_height(*pane);
    std::weak_ptr<engine::button> b = button;
    return in_order({at_once([b] {
                         if (auto p = b.lock()) {
                             p->hide();
                             p->set_scale(0.6);
                         }
                     }),
                     run(0, h, pane_time, height_of(pane),
                         [b] {
                             if (auto p = b.lock()) p->show();
                         }),
                     run(0.6, 1.1, pane_time, scale_of(button)),
                     run(1.1, 1.0, pane_time, scale_of(button), [weak = weak_from_this(), then] {
                         // prepare_to_show may have taken another mode from the quest, so the mode
                         // of the pane now open is recorded last.
                         if (auto p = weak.lock()) p->set_mode(then);
                     })});
}

anim::tween_ptr quest_state_controller::hide_button_pane(const engine::widget_ptr& pane, const std::shared_ptr<engine::button>& button,
                                                         bool visible_after) {
    const double h = preferred_height(*pane);
    std::weak_ptr<engine::button> b = button;
    // Leaves the button at scale 0.6, where a later show starts. The pane shrinks from the
    // measured h, whatever height it has.
    return in_order({run(1.0, 1.1, pane_time, scale_of(button)),
                     run(1.1, 0.6, pane_time, scale_of(button),
                         [b] {
                             if (auto p = b.lock()) p->hide();
                         }),
                     run(h, 0, pane_time, height_of(pane), [b, visible_after] {
                         if (auto p = b.lock(); p && visible_after) p->show();
                     })});
}

anim::tween_ptr quest_state_controller::show_tasks() {
    const double full = preferred_height(*ui.tasks);
    std::vector<anim::tween_ptr> parts;
    parts.push_back(run(
        0, 1, tasks_time, [set = height_of(ui.tasks), full](double t) { set(frame_bounce()(t) * full); },
        [weak = weak_from_this()] {
            if (auto p = weak.lock()) p->set_mode(MODE_IN_PROGRESS);
        }));
    // The last three rows drop into place; the rows before them stay.
    const std::size_t n = task_controllers.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const engine::widget_ptr& row = task_controllers[n - k]->ui.root;
        const double h = row->preferred_size().y;
        // This is the number of rows after this one, and the lift in row heights. With h = 40 the
        // last row stays at 0, the one before it starts at -40 and the third from the end at -80,
        // passing -24 at t = 0.6 (80 x 0.3).
        const double rows_above = static_cast<double>(k - 1);
        parts.push_back(run(0, 1, drop_time, [weak = std::weak_ptr<engine::widget>(row), h, rows_above](double t) {
            // The curve's end is its rest: the row ends exactly in place.
            if (auto r = weak.lock()) r->set_offset({0, t >= 1 ? 0.0 : -h * rows_above * item_bounce()(1 - t)});
        }));
    }
    return together(std::move(parts));
}

anim::tween_ptr quest_state_controller::hide_tasks() {
    return run(preferred_height(*ui.tasks), 0, tasks_time, height_of(ui.tasks));
}

anim::tween_ptr quest_state_controller::show_pane(mode m) {
    switch (m) {
        case MODE_FIRST_TIME_SHOW: return show_button_pane(ui.continue_pane, ui.continue_button, MODE_FIRST_TIME_SHOW);
        case MODE_IN_PROGRESS: return show_tasks();
        case MODE_COMPLETED: return show_button_pane(ui.collect_pane, ui.collect, MODE_COMPLETED);
    }
    // Reached only by a value outside the three modes; an empty step keeps null out of the
    // sequences that take this result.
    return at_once([] {});
}

anim::tween_ptr quest_state_controller::hide_pane(mode m) {
    switch (m) {
        case MODE_FIRST_TIME_SHOW: return hide_button_pane(ui.continue_pane, ui.continue_button, false);
        case MODE_IN_PROGRESS: return hide_tasks();
        case MODE_COMPLETED: return hide_button_pane(ui.collect_pane, ui.collect, true);
    }
    return at_once([] {});
}

// All steps are built before the first one plays, so the heights are those at the time of the
// call. (1, 2) gives hide continue, set 2, show tasks; (2) or (2, 2) sets 2 and grows the tasks
// from 0 again.
anim::tween_ptr quest_state_controller::build_state_transition_animation(mode from, std::optional<mode> to) {
    const mode target = to.value_or(from);
    if (target == from) return in_order({set_and_prepare(from), show_pane(from)});
    return in_order({hide_pane(from), set_and_prepare(target), show_pane(target)});
}

// Follows the recorded mode, not the quest's: an activated quest whose page still offers Continue
// has state 1, so continue_pane is folded.
anim::tween_ptr quest_state_controller::build_hide_details_animation() { return hide_pane(state); }

anim::tween_ptr quest_state_controller::build_character_animation() {
    // Starts at the full offset that prepare_to_show(true) sets, so the picture does not jump. At
    // 0.6 the offset is still 0.95 x 0.02 = 0.019.
    return run(1, 0, character_time, [weak = weak_from_this()](double t) {
        if (auto p = weak.lock()) p->set_character_offset(character_curve()(t) * CHARACTER_MAX_OFFSET_Y);
    });
}

}  // namespace ui
