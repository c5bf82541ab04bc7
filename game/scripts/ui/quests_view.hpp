#pragma once
// `ui.quests_view`: the quests carousel in its first form, until the quests subsystem brings
// the full one (task rows, giving goods, skipping): a modal over the player's quests that are
// on show now (availability time reached, not completed), one page per quest with the quest
// giver's picture and name and the reward, a collect button, paging and a close button.
//
// `show(nav, quest_id, on_finished)` opens it at the quest of that id (at the first one when it
// is none or not on show). When it closes (not after the full reset's dismissal),
// `on_finished(view)` runs with the view: `result()` is RESULT_COLLECT_REWARD (the collect
// button; `selected_quest` is the quest on the page), RESULT_CANCEL (the close button, Back) or
// RESULT_EXPIRED (the quest on the page expired while it was open: `selected_quest` is that
// quest). With no quest on show it shows the message "No active quests" instead (the message
// box of `nav`) and never calls `on_finished`. The opening is recorded as "ui.quests_view"
// (`record_opened`, ui/titled_view.hpp).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/navigator.hpp"
#include "native/core/quests.hpp"

namespace ui {

enum class quests_view_result { RESULT_CANCEL = 1, RESULT_COLLECT_REWARD = 2, RESULT_EXPIRED = 3 };

class quests_view : public core::dialog<quests_view_result> {
public:
    static constexpr core::view_type kind_name = "ui.quests_view";
    static constexpr std::string_view no_quests_message = "No active quests";
    using result_code = quests_view_result;
    using enum result_code;

    using finished_fn = std::function<void(quests_view&)>;
    // The view shown, or null when there was no quest to show.
    static std::shared_ptr<quests_view> show(navigator& nav, std::optional<std::string> quest_id, finished_fn on_finished);

    engine::widget_ptr build_ui(std::vector<velmora2::quests::QuestPtr> list, std::size_t start);
    void update(double dt) override;
    void back() override;

    // The player's choices.
    void collect_reward();
    void close();
    void page(int step);  // by `step` pages, wrapping around

    const velmora2::quests::QuestPtr& current_quest() const { return quests.at(current); }

    velmora2::quests::QuestPtr selected_quest;
    std::vector<velmora2::quests::QuestPtr> quests;
    std::size_t current = 0;

private:
    void show_page();
    // Keeps the quest on the page for a collect or an expiry, then ends with `r`.
    void end_with(result_code r);

    std::shared_ptr<engine::text_label> giver_;
    std::shared_ptr<engine::picture> picture_;
    std::shared_ptr<engine::text_label> reward_;
    std::shared_ptr<engine::text_label> time_left_;
};

// The quests on show now, in the player's order: availability time reached, not completed.
std::vector<velmora2::quests::QuestPtr> quests_on_show(double now);

}  // namespace ui
