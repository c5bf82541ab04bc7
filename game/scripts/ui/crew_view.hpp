#pragma once
// `ui.crew_view`: the crew screen, a window pushed on the window stack, where the player hires
// crew levels of the skill group "SMUGGLERSHIP" for cash, follows their delivery and pays gold
// to have them at once. Its title is "KEY_CREW_TITLE", its tag "ui.crew_view".
//
// Three tiles (`skills`: "COURIERS", "ITEM", "WALLET", tags 1 to 3) switch the skill on show;
// `rows` holds one upgrade row per listed level id. A skill lists its levels from 1 in order:
// owned (owned level >= id), else locked (player level below the requirement: the list ends
// with this row), else in delivery (the player has the pending skill), else available. Showing
// a skill reports the visit to the upgrades tracker and clears the tile's badge; the rows keep
// the new marks they were built with. A stats change refreshes the tiles, never the rows.
//
// Hire: a locked row shakes and plays "ui/UI_Error.wav"; short cash plays "ui/SFX_Cash_Out.wav"
// and opens the not-enough-cash prompt with the shortfall; else the busy overlay and
// `buy_upgrade` with the level's cost; success puts the row in delivery; failure shows
// "KEY_NETWORK_STATE_ERROR_SYNC" and plays "ui/UI_Error.wav", the row unchanged. A hire that
// does not start (any of these but success, or a row that is not for hire) is told to
// `hire_not_started` with the row's level id, after the screen's own answer to it. Boost: short
// gold opens the not-enough-gold prompt with the shortfall at the press; else
// "ui/SFX_Premium_Purchase.wav", the busy overlay and `boost` type 3 with the price at the
// press; success owns the row and raises the new-member event; failure as for a hire.
//
// Deliveries: while the screen is open the timed queue "upgrade_delivery" stays empty (cleared
// at build); a delivery that ends meanwhile leaves its row in STATE_CONFIRM. When the screen
// leaves the stack the queue is rebuilt from the player's pending skills
// (`update_upgrades_delivery_queue`): due ones raise a "CREW_MEMBER_DELIVERED" game event at
// once, later ones get a timed event at their end time. The event shows the new crew member
// notice when no modal view is open; however the player closes it, `equip_upgrade` takes the
// member in under the busy overlay ("ui/SFX_Cash_Full.wav" on success, the sync error on
// failure). A notice closed by the full reset sends nothing and opens no overlay.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/skill_widget.hpp"
#include "game/scripts/ui/upgrade_widget.hpp"
#include "game/scripts/util/signal.hpp"
#include "game/scripts/velmora2/game_events.hpp"

namespace ui {

class crew_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.crew_view";
    static constexpr std::string_view delivery_queue = "upgrade_delivery";
    static constexpr std::string_view group_name = "SMUGGLERSHIP";
    static constexpr std::string_view kinds[3] = {"COURIERS", "ITEM", "WALLET"};

    // --- the type's routines ---
    static void update_upgrades_delivery_queue();
    static void run_delivery_game_event(int skill_id, int level_id);
    static bool show_add_to_crew(int skill_id, int level_id, velmora2::game_event_ptr event = nullptr);
    // The footer's and the side menu's opener: the crew locked notice below the unlock level,
    // else a new crew screen pushed on the window stack (the side menu closes).
    static void open();

    engine::widget_ptr build_ui();
    std::string title() const override;
    std::string tag() const override { return std::string(kind_name); }
    void update(double dt) override;
    void on_destroy() override;

    void show_skill(const velmora2::SkillPtr& skill);
    void set_selected_skill(int index);

    std::vector<skill_widget_ptr> skills;
    std::shared_ptr<engine::widget> skills_tab;
    std::shared_ptr<engine::scroll_area> upgrades_scroll;
    std::map<int, upgrade_widget_ptr> rows;
    std::shared_ptr<engine::vertical_layout> scroll_layout;
    upgrade_widget::handlers_record handlers;
    int selected_index = 0;
    velmora2::SkillPtr shown_skill;
    // A hire that did not start (see above), with the row's level id.
    util::signal<int> hire_not_started;

private:
    void on_tab(int index);
    void buy(engine::button& b);
    void boost(engine::button& b);
};

}  // namespace ui
