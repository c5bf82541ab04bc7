#pragma once
// `ui.upgrade_widget`: one level of a crew skill on the crew screen: its picture with the
// required player level, lock and new mark; its title, effect icons and value; its Hire price
// button, the confirm button, the delivery box with the boost price button and the owned box.
// The row sends nothing: its three buttons carry the level id as their tag and call the
// screen's handlers, which find the row by that tag.
//
// `set_state` shows one of the five states (nothing is shown before the first call):
//   STATE_NOT_AVAILABLE  Hire, grey but pressable; the icon locked
//   STATE_AVAILABLE      Hire, green
//   STATE_IN_DELIVERY    the delivery box and the boost button
//   STATE_OWNED          the owned box; the value in its owned form, in `small_hl`
//   STATE_CONFIRM        the confirm button ("Add To Team")
// `update(server_time)` moves a row in delivery on: the bar's share of the delivery done, the
// short form of the time left and the boost price; at or past the end time the row forgets its
// pending skill and shows STATE_CONFIRM without a new mark. Other states ignore it.
//
// `skill_desc` holds what differs by kind ("COURIERS", "ITEM", "WALLET"): the level picture,
// the effect icons and the value text; the shared texts are looked up when the type is loaded
// (`load_upgrade_widget`).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

// The crew level's picture as the row shows it: the required player level, a lock, a new mark
// and a shake. It stands where the native upgrade widget of the crew screen goes.
class upgrade_icon : public engine::picture {
public:
    const char* kind() const override { return "upgrade_icon"; }
    void set_required_level(int level) { required_level_ = level; }
    int required_level() const { return required_level_; }
    void set_locked(bool on) { locked_ = on; }
    bool locked() const { return locked_; }
    void set_new_mark(bool on) { new_mark_ = on; }
    bool new_mark() const { return new_mark_; }
    // Starts the shake animation (counted, for the record).
    void harlem_shake() { ++shakes_; }
    int shakes() const { return shakes_; }
    void describe(std::string& line) const override;

private:
    int required_level_ = 0;
    bool locked_ = false;
    bool new_mark_ = false;
    int shakes_ = 0;
};

// What a crew kind shows in its rows.
struct skill_description {
    std::string buy_text, confirm_text, delivery_text, owned_text;
    std::function<std::string(int level_id)> get_image_id;
    std::function<void(engine::layout& layout, int level_id)> add_effect_icons;
    std::function<std::string(double value, bool owned)> display_value;
};

class upgrade_widget {
public:
    static constexpr int STATE_NOT_AVAILABLE = 0;
    static constexpr int STATE_AVAILABLE = 1;
    static constexpr int STATE_IN_DELIVERY = 2;
    static constexpr int STATE_OWNED = 3;
    static constexpr int STATE_CONFIRM = 4;

    static constexpr button_color_set hire_colors{
        {38, 228, 96, 255}, {15, 168, 23, 255}, {38, 228, 96, 255}, {15, 168, 23, 255}};
    static constexpr button_color_set locked_colors{{145, 138, 133}, {102, 97, 94}, {145, 138, 133}, {102, 97, 94}};

    // The descriptions by kind; empty until the type is loaded.
    static const std::map<std::string, skill_description, std::less<>>& skill_desc();

    struct handlers_record {
        std::function<void(engine::button&)> buy, confirm, boost;
    };

    // The row of one level (the level must exist); no state until `set_state`.
    static std::shared_ptr<upgrade_widget> create(velmora2::SkillPtr skill, int level_id, handlers_record handlers);

    void set_state(int state, bool is_new_item = false);
    void set_pending_skill(velmora2::PendingSkillPtr pending) { pending_skill = std::move(pending); }
    void update(double server_time);
    void harlem_shake() { upgrade->harlem_shake(); }

    velmora2::SkillPtr skill;
    int level_id = 0;
    velmora2::SkillLevelPtr level;
    std::shared_ptr<engine::frame> widget;
    std::shared_ptr<upgrade_icon> upgrade;
    std::shared_ptr<engine::text_label> value_label;
    std::shared_ptr<engine::widget> delivery_widget;
    std::shared_ptr<engine::progress_bar> delivery_bar;
    std::shared_ptr<engine::widget> owned_frame;
    struct buttons_record {
        std::shared_ptr<engine::container_button> buy, confirm;
        std::shared_ptr<velmora2::native::price_button> boost;
    } buttons;
    double level_value = 0;
    std::optional<int> state;
    velmora2::PendingSkillPtr pending_skill;

private:
    std::vector<engine::scoped_connection> connections_;
};
using upgrade_widget_ptr = std::shared_ptr<upgrade_widget>;

// Loads the type: looks the shared texts up (once per process).
void load_upgrade_widget();

}  // namespace ui
