#pragma once
// `ui.skill_widget`: one tab of the crew screen's navigation bar, the crew member of one skill
// at the level the player owns: a frame button (its tag the tab index) with the skill's title,
// a badge that marks new levels (1 or 0, set once when built; the screen clears it when its tab
// opens), the kind's body (character picture and a foot row) and a darkening overlay that the
// screen hides on the selected tab.
//
// Bodies by kind: "COURIERS" the runner and the owned runner count, "ITEM" the supplier and
// the commodities the owned level unlocks (level n: commodities 1 to n + 1), "WALLET" the
// accountant and the vault's capacity in the short currency form. `refresh(player)` redraws the
// body for the level the player owns now.

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

struct skill_body {
    std::string kind;
    velmora2::SkillPtr skill;
    std::shared_ptr<engine::widget> widget;
    std::shared_ptr<engine::picture> character;
    std::shared_ptr<engine::text_label> amount_label;           // COURIERS
    std::vector<std::shared_ptr<engine::picture>> levels;       // ITEM: the eight commodity icons
    std::shared_ptr<engine::text_label> value_label;            // WALLET
    void refresh(const velmora2::player& p);
};

class skill_widget {
public:
    static std::shared_ptr<skill_widget> create(const velmora2::player& p, velmora2::SkillPtr skill, int tag);

    void refresh(const velmora2::player& p) { state.refresh(p); }

    std::shared_ptr<engine::widget> widget;
    std::shared_ptr<engine::container_button> button;
    std::shared_ptr<engine::frame> overlay;
    velmora2::SkillPtr skill;
    std::shared_ptr<engine::count_badge> notification_badge;
    skill_body state;
};
using skill_widget_ptr = std::shared_ptr<skill_widget>;

}  // namespace ui
