/*
 * Fills the reward slots from one quest and keeps its countdown current. set_quest makes the
 * choices once: which slots show, whether the quest counts as timed and whether the timer is
 * visible. After that, update rewrites only the countdown text, working from is_timed and the
 * stored quest.
 */
#include "game/scripts/ui/widgets/quests/reward_controller.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/server_time.hpp"

namespace ui {

std::shared_ptr<reward_controller> reward_controller::create() {
    auto c = std::make_shared<reward_controller>();
    c->ui.root = engine::load_ui(layout_file);
    const auto& root = *c->ui.root;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = "slot" + std::to_string(i);
        c->ui.slot_ico[i] = engine::part<engine::picture>(root, n + "_ico", layout_file);
        c->ui.slot_value[i] = engine::part<engine::text_label>(root, n + "_value", layout_file);
    }
    c->ui.timer_pane = engine::part<engine::widget>(root, "timer_pane", layout_file);
    c->ui.timer = engine::part<engine::text_label>(root, "timer", layout_file);
    return c;
}

void reward_controller::set_quest(velmora2::quests::QuestPtr quest_holder) {
    quest = std::move(quest_holder);
    const auto* q = quest.get();
    // update uses the result of as_timed unchecked, so the flag needs both the class name and a
    // successful cast.
    is_timed = q && q->getClass().getScopedName() == timed_quest_class && velmora2::quests::as_timed(*q);
    auto reward = q ? q->getReward() : velmora2::quests::QuestRewardPtr();
    // Without a quest or a reward the slots are read from a default record, so the code below
    // needs no null checks.
    const velmora2::quests::QuestReward none{velmora2::quest_reward_record{}};
    const auto& r = reward ? *reward : none;
    struct slot {
        std::int64_t value;
        std::string icon;
    };
    // The order here decides which of slot0 to slot3 shows what.
    const std::array<slot, 4> slots{{{r.getRespectPoints(), respect_icon},
                                     {r.getCommoditiesAmount(), commodity_small_icon(r.getCommodityId())},
                                     {r.getGold(), gold_icon},
                                     {r.getCash(), cash_icon}}};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const bool shown = slots[i].value != 0;
        ui.slot_ico[i]->set_hidden(!shown);
        ui.slot_value[i]->set_hidden(!shown);
        if (!shown) continue;
        ui.slot_ico[i]->set_texture(slots[i].icon);
        ui.slot_value[i]->set_text(std::to_string(slots[i].value));
    }
    ui.timer_pane->set_hidden(!q || q->isCompleted() || !is_timed);
    // Replaces the previous quest's countdown at once instead of at the next frame.
    update(0);
}

void reward_controller::update(double) {
    if (!is_timed || !quest) return;
    const double expires_at = velmora2::quests::as_timed(*quest)->getExpiresAt();
    // Whole seconds, rounded up: the server's clock runs in fractions of a second, and a
    // countdown shows 0 only once the time is up.
    const double left = std::max(std::ceil(expires_at - velmora2::server_time()), 0.0);
    // With expiry at 100, a clock of 97.4 leaves 2.6 and shows 3; a clock of 102 shows 0.
    ui.timer->set_text(format::duration_string(left, true));
}

}  // namespace ui
