#pragma once
// `ui.reward_controller`: the reward panel of the quests carousel. It shows what the quest of the
// page on show pays, in four slots of an icon and an amount (respect points, the reward's goods,
// gold, cash; a slot that pays 0 is hidden), and how long a timed quest has left.
//
// The carousel creates one panel, places `ui.root` over its own root widget, gives it the quest
// of each page it shows (`set_quest`) and calls `update(dt)` every frame. Whether the timer shows
// is decided in `set_quest` only: hidden for a quest that is not timed (its scoped class name is
// not "velmora2::quests::TimedQuest") or already completed, so a quest completed while it is
// shown keeps its timer until `set_quest` is called again. The timer shows the time left until
// the quest's expiry in whole seconds, rounded up, in the long duration form ("{0} m {1} s"),
// never below 0.

#include <array>
#include <memory>

#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "native/core/quests.hpp"

namespace ui {

class reward_controller {
public:
    static constexpr const char* layout_file = "ui/quests/reward.ui";
    static constexpr const char* respect_icon = "ui/jobs/ico_rp_34:filtered";
    static constexpr const char* gold_icon = "ui/ico_pbtn_gold:filtered";
    static constexpr const char* cash_icon = "ui/jobs/ico_cash_34:filtered";
    static constexpr std::string_view timed_quest_class = "velmora2::quests::TimedQuest";

    // Loads the layout; nothing is shown yet.
    static std::shared_ptr<reward_controller> create();

    void set_quest(velmora2::quests::QuestPtr quest_holder);
    // Refreshes the timer; nothing for a quest that is not timed.
    void update(double dt);

    struct ui_record {
        engine::widget_ptr root;
        std::array<std::shared_ptr<engine::picture>, 4> slot_ico;        // "slot0_ico" .. "slot3_ico"
        std::array<std::shared_ptr<engine::text_label>, 4> slot_value;   // "slot0_value" .. "slot3_value"
        engine::widget_ptr timer_pane;
        std::shared_ptr<engine::text_label> timer;
    } ui;

    velmora2::quests::QuestPtr quest;
    bool is_timed = false;
};

}  // namespace ui
