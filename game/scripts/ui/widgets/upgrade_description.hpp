#pragma once
// `ui.widgets.upgrade_description`: one level of a skill on its own, read from the skill
// descriptions (`velmora2.skill_groups`) and the player's profile (`velmora2.profile`). A frame
// ("ui/upgrades/details_background") with the level's title, a row of tier marks for tiers 1 to
// the skill's `max_level` ("..._on" up to the level), an effect row for the kinds "STORAGE",
// "NETWORK_SIZE" and "COURIERS" (icon, the previous level's value or 0, arrow, icon, the level's
// value), the description, a price line and a "Buy Upgrade" button that has no click handler.
//
// The panel registers itself with the profile and shows its state at once and on every
// `profile_updated`, from the profile's skill level for the skill:
//   owned     skill level >= the level: "KEY_UPGRADE_OWNED" (green); no price, icon or button
//   buyable   the level is skill level + 1 and the profile's level meets the requirement:
//             "KEY_UPGRADE_PRICE" and the level's cash cost (white), icon and button shown
//   otherwise "KEY_UPGRADE_LEVEL_REQUIRED" with the requirement (red); no price, icon or button
// `update(dt)` runs the pulse of the tier marks above the owned level: alpha
// |(t mod 1) - 0.5| x 2 x 0.8 + 0.2 on white, t the seconds since creation; marks up to the
// owned level stay opaque white. `destroy()` (and the panel's end) leaves the profile.
//
// A skill or level missing from the descriptions gives an empty frame and a logged error.

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/velmora2/profile.hpp"
#include "game/scripts/velmora2/skill_groups.hpp"

namespace ui::widgets {

class upgrade_description {
public:
    enum class panel_state { owned, buyable, not_available };

    static std::shared_ptr<upgrade_description> create(int skill_id, int level);
    upgrade_description(const upgrade_description&) = delete;
    upgrade_description& operator=(const upgrade_description&) = delete;
    ~upgrade_description() = default;

    void profile_updated(velmora2::profile_state& profile);
    void update(double dt);
    void destroy();

    int skill_id = 0;
    int level = 0;
    std::string type;
    velmora2::skill_level_description description;  // empty when the level is unknown
    int max_level = 0;
    panel_state state = panel_state::not_available;
    int owned_level = 0;
    double time = 0;

    std::shared_ptr<engine::frame> widget;
    std::shared_ptr<engine::text_label> title;
    std::vector<std::shared_ptr<engine::picture>> tiers;  // tier i + 1 at index i
    std::shared_ptr<engine::widget> effect_row;           // null for kinds without one
    std::shared_ptr<engine::text_label> description_label;
    std::shared_ptr<engine::text_label> price_title;
    std::shared_ptr<engine::picture> price_icon;
    std::shared_ptr<engine::text_label> price_value;
    std::shared_ptr<engine::text_button> buy_button;

private:
    upgrade_description() = default;
    void build(bool known, double previous_value);
    void apply_pulse();

    velmora2::profile_delegate delegate_;
    util::delegate_registration registration_;
};
using upgrade_description_ptr = std::shared_ptr<upgrade_description>;

}  // namespace ui::widgets
