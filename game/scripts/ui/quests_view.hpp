#pragma once
// `ui.quests_view`: the quests carousel, a modal in which the player pages through the quests on
// show, one page per quest (ui/widgets/quests/quest_state_controller.hpp), with one reward panel
// for the page shown (ui/widgets/quests/reward_controller.hpp).
//
// `show(nav, quest_id, on_finished)` takes the player's quests whose availability time has come
// (in the player's order) and opens the carousel on the quest of that id, or on the first one
// when it is none or not among them; with no quest on show it shows the message "No active
// quests" (the message box of `nav`) and never calls `on_finished`. When the carousel ends (not
// when the full reset dismisses it) it is closed and then `on_finished(view)` runs: `result()` is
// RESULT_COLLECT_REWARD (a completed quest's Collect button: `selected_quest` is that quest),
// RESULT_CANCEL (the close button, Back, a failed activation, or a skip the player lacks the
// gold for) or RESULT_EXPIRED (a shown timed quest ran out). The opener completes the quest.
//
// Activation: the first time a quest's page is shown (the starting page, or a page switched
// to), the carousel activates it on the server ("/api/quests/activate.do", queued with the
// native `push_back`) under the busy overlay. For the starting page that waits a frame (a
// routine at time 0 on the timed queue "default"), with the screen taking no touches and its
// buttons hidden until then, so that the busy overlay lies over the carousel; the appear
// animation starts with the reply. A server error closes the carousel (RESULT_CANCEL), then
// shows "Unknown error\n Code:%d\nDescription: %s" with its code and description, and leaves the
// error unclaimed for the native core.
//
// Paging (`prev`, `next`): refused while any animation is queued or running. A switch hides the
// details of the page shown, scrolls over 0.2 s and then shows the new page's reward, slides its
// giver in and plays its mode again. `prev` is hidden on the first page, `next` on the last.
//
// Tasks: Skip costs the task's gold price; with less gold the carousel ends (RESULT_CANCEL),
// plays "ui/SFX_Cash_Out.wav" and opens the not-enough-gold prompt for the difference (it does
// not come back by itself). Otherwise Skip and Give (a bring task's units) go to the server
// under the busy overlay, which closes with the answer whatever it is, refusals included; then
// the row shows the task as the server has it (Give also refreshes every row, the storage having
// changed) and the page turns to its Collect button when the quest is now completed.
//
// Auto-close: the earliest expiry among the shown quests that are timed, activated and not
// completed when they are counted (at building, and after each activation) ends the carousel
// with RESULT_EXPIRED on the first frame at or after it, whichever page is shown; completing a
// quest later never takes its time back.
//
// Work that arrives after the carousel has ended (the starting page's activation routine, an
// activation, skip or give answer) leaves the carousel and its widgets alone; its busy overlay
// still closes.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_area.hpp"
#include "game/scripts/anim/queue.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/navigator.hpp"
#include "game/scripts/ui/widgets/quests/quest_state_controller.hpp"
#include "game/scripts/ui/widgets/quests/reward_controller.hpp"
#include "native/core/quests.hpp"

namespace ui {

enum class quests_view_result { RESULT_CANCEL = 1, RESULT_COLLECT_REWARD = 2, RESULT_EXPIRED = 3 };

class quests_view : public core::dialog<quests_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.quests_view";
    static constexpr const char* layout_file = "ui/modal/quests.ui";
    static constexpr std::string_view no_quests_message = "No active quests";
    static constexpr std::string_view activation_error_pattern = "Unknown error\n Code:%d\nDescription: %s";
    static constexpr const char* cash_out_sound = "ui/SFX_Cash_Out.wav";
    static constexpr double switch_time = 0.2;
    using result_code = quests_view_result;
    using enum result_code;

    using finished_fn = std::function<void(quests_view&)>;
    // The view shown, or null when there was no quest to show.
    static std::shared_ptr<quests_view> show(navigator& nav, std::optional<std::string> quest_id, finished_fn on_finished);

    engine::widget_ptr build_ui(navigator& nav, std::vector<velmora2::quests::QuestPtr> quests, std::string selected_quest_id);
    void update(double dt) override;
    void back() override;

    // What the buttons do (the console and the tests use them too).
    void close();
    // To page `index` (from 1), as `prev` and `next` do.
    void switch_to(std::size_t index);
    void page(int step);
    // The Collect button of the page shown.
    void collect_reward();

    const velmora2::quests::QuestPtr& current_quest() const;
    const std::shared_ptr<quest_state_controller>& current_page() const;

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<engine::button> close;
        std::shared_ptr<engine::button> prev;
        std::shared_ptr<engine::button> next;
        std::shared_ptr<engine::scroll_area> scroll;
    } ui;

    anim::queue anim;
    std::vector<std::shared_ptr<quest_state_controller>> quest_controllers;
    std::size_t current_quest_index = 1;
    std::shared_ptr<ui::reward_controller> reward_controller;
    std::optional<double> expires_at;
    velmora2::quests::QuestPtr selected_quest;

private:
    // Still open: not ended, not released.
    bool live() const { return valid() && !finalized() && !result(); }
    void connect_page(const std::shared_ptr<quest_state_controller>& page);
    void connect_rows(const std::shared_ptr<quest_state_controller>& page);
    void count_expiry(const velmora2::quests::QuestPtr& quest);
    void set_scroll_position(double position);
    void set_navigation_buttons();
    anim::tween_ptr appear_animation(quest_state_controller::mode m);
    void activation_processing(std::size_t index);
    // Activates the quest on the server; `then` runs with the answer while the carousel is open.
    void activate(const velmora2::quests::QuestPtr& quest, std::function<void(quests_view&)> then);
    void skip_task(task_row& row);
    void give_items(task_bring_commodities_controller& row, std::int64_t amount);
    void push(anim::tween_ptr t);
    void mode_check();

    navigator* nav_ = nullptr;
};

}  // namespace ui
