#pragma once
// `ui.quest_state_controller`: one page of the quests carousel. It shows the quest giver's
// picture (the "modal" quest character) and name, the story (the brief text, or the completed
// text in MODE_COMPLETED) and one of three panes by the page's display mode:
//
//   MODE_FIRST_TIME_SHOW (1)  `continue_pane` with the Continue button
//   MODE_IN_PROGRESS (2)      `tasks` with one row per task of a known class (task_controllers.hpp)
//   MODE_COMPLETED (3)        `collect_pane` with the Collect button
//
// A quest's mode (`get_quest_state`): 1 while it is not activated, else 2 while it is not
// completed, else 3. The page records the mode it shows (`state`), which can lag behind the
// quest: it follows the quest at creation and in `prepare_to_show`, and the last step of each
// show animation sets the mode that animation shows. A quest seen for the first time thus ends
// its activation's 1 -> 1 with the Continue button although it reads as in progress; Continue
// makes the carousel play 1 -> 2.
//
// Transitions (`build_state_transition_animation(from, to)`, `to` defaulting to `from`), each a
// sequence built (and its pane heights measured) when it is asked for:
//   m -> m      set m and prepare; show the pane of m
//   m -> n      hide the pane of m; set n and prepare; show the pane of n
// which gives the carousel's five (1->1, 1->2, 2->2, 2->3, 3->3); no transition leads back.
// "Set m and prepare" is one step: the mode becomes m, then `prepare_to_show()`. The pane
// animations (h the pane's preferred height, measured when built; the button scaled about its
// centre):
//   show continue / collect: the button hidden at scale 0.6; the pane's height 0 -> h in 0.1 s;
//     the button shown; scale 0.6 -> 1.1 in 0.1 s, 1.1 -> 1.0 in 0.1 s; the mode set to 1 / 3
//   hide continue / collect: scale 1.0 -> 1.1 in 0.1 s, 1.1 -> 0.6 in 0.1 s; the button hidden;
//     the height h -> 0 in 0.1 s (the Collect button is then visible again, its pane at 0)
//   show tasks: in parallel the height of `tasks` frame_bounce(t) x H over 0.2 s (then the mode
//     set to 2), and the last three rows dropping into place over 0.3 s: the k-th from the end
//     offset by (0, -h_k (k - 1) item_bounce(1 - t))
//   hide tasks: the height H -> 0 in 0.2 s
// The quest giver's picture slides into place with `build_character_animation` (offset from
// 0.02 of the screen height to 0 over 0.2 s along the character curve).
//
// The page sends nothing: its `continue_` and `collect` signals carry the page to the carousel,
// which also connects the task rows.

#include <memory>
#include <optional>
#include <vector>

#include "engine/widgets/button.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/util/signal.hpp"
#include "game/scripts/ui/widgets/quests/task_controllers.hpp"
#include "native/core/quests.hpp"

namespace ui {

enum class quest_mode { MODE_FIRST_TIME_SHOW = 1, MODE_IN_PROGRESS = 2, MODE_COMPLETED = 3 };

class quest_state_controller : public std::enable_shared_from_this<quest_state_controller> {
public:
    using mode = quest_mode;
    using enum quest_mode;
    static constexpr const char* layout_file = "ui/quests/quest_state.ui";
    static constexpr double CHARACTER_MAX_OFFSET_Y = 0.02;
    static constexpr double pane_time = 0.1;
    static constexpr double tasks_time = 0.2;
    static constexpr double drop_time = 0.3;
    static constexpr double character_time = 0.2;

    quest_state_controller() = default;
    quest_state_controller(const quest_state_controller&) = delete;
    quest_state_controller& operator=(const quest_state_controller&) = delete;

    static std::shared_ptr<quest_state_controller> create(velmora2::quests::QuestPtr quest_holder);
    static mode get_quest_state(const velmora2::quests::QuestPtr& quest_holder);

    anim::tween_ptr build_state_transition_animation(mode from, std::optional<mode> to = std::nullopt);
    anim::tween_ptr build_hide_details_animation();
    anim::tween_ptr build_character_animation();
    // Shows the pane of the recorded mode only, then takes the mode from the quest again; a
    // switch from another page also lifts the giver's picture to its start.
    void prepare_to_show(bool switch_from_another = false);
    // Every task row refreshes; their animations are dropped.
    void update_tasks();
    // The story text of `m` and the recorded mode `m`.
    void set_mode(mode m);

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::picture> character;
        std::shared_ptr<engine::text_label> character_name;
        std::shared_ptr<engine::text_label> story;
        engine::widget_ptr tasks;
        engine::widget_ptr continue_pane;
        std::shared_ptr<engine::button> continue_button;  // "continue"
        engine::widget_ptr collect_pane;
        std::shared_ptr<engine::button> collect;
    } ui;

    velmora2::quests::QuestPtr ptr;
    const velmora2::quests::Quest* quest = nullptr;
    std::vector<std::shared_ptr<task_row>> task_controllers;
    mode state = MODE_FIRST_TIME_SHOW;
    double character_offset_y = 0;
    // `continue` (a word C++ keeps for itself) and `collect`, each with the page.
    util::signal<quest_state_controller&> continue_;
    util::signal<quest_state_controller&> collect;

private:
    anim::tween_ptr show_pane(mode m);
    anim::tween_ptr hide_pane(mode m);
    anim::tween_ptr show_button_pane(const engine::widget_ptr& pane, const std::shared_ptr<engine::button>& button, mode then);
    anim::tween_ptr hide_button_pane(const engine::widget_ptr& pane, const std::shared_ptr<engine::button>& button,
                                     bool visible_after);
    anim::tween_ptr show_tasks();
    anim::tween_ptr hide_tasks();
    // One step: set `m` and prepare.
    anim::tween_ptr set_and_prepare(mode m);
    void set_character_offset(double y);
};

}  // namespace ui
