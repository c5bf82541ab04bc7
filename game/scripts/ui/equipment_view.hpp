#pragma once
// `ui.equipment_view`: the equipment screen, a window pushed on the window stack. It shows the
// player's eight equipment slots (three rows: 7 2 5 / 8 4 6 / 1 3; 7, 5, 8 and 6 narrow) with
// the item equipped in each, the locks of the slots above the player's level, the new-items
// marks of the upgrades tracker and the item in delivery of each slot (the view state's
// `delivering` part), and below them three panels of stats: the four level stats, and per
// commodity the lab discount and the protection against busts ("-" for 0, else
// "KEY_EQUIPEMENT_PERCENT" of the value times 100; commodities above the ITEM crew level + 1,
// and 3 to 8 while it is at most 1, show a lock).
//
// Slots and commodity rows whose ids stand in the view state's `session` lists play their
// unlock highlight once (a third of a second, and 0.8 seconds, apart in list order); the build
// empties both lists. The lock looks are fixed at the build; a tap decides by the player's
// level then: a slot above it shakes, any other opens a new equipment shop on that slot (the
// shop is pushed, then the slot's arrived delivery is cleared).
//
// Equipment changes (the player's equipment-changed signal) are shown by the next frame update
// with `ready` true: one refresh per frame however many changes came, the slots' equip
// animation and the stats counting from the values shown before. The first frame update after
// the build, and after the screen comes back to the top of the stack, advances nothing.
// The screen sends no request. `destroy` takes the "grayscale" effect off the preload list.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

class equipment_view : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.equipment_view";
    static constexpr const char* background_texture = "ui/bg_dark";
    static constexpr const char* panel_frame = "ui/equipment/frame_nav_darken:filtered";
    static constexpr const char* info_button_texture = "ui/equipment/equimpent_improvement/btn_info_small:filtered";
    static constexpr const char* lock_icon = "ui/icons/ico_item_lock_small:filtered";
    static constexpr const char* locked_sound = "ui/UI_Error.wav";
    static constexpr const char* open_sound = "ui/UI_Click_05_Light.wav";
    static constexpr const char* grayscale_effect = "grayscale";
    static constexpr std::array<int, 8> build_order = {7, 2, 5, 8, 4, 6, 1, 3};
    static constexpr int commodity_count = 8;

    // The footer's and the side menu's opener: a new screen pushed on the window stack, then
    // the side menu closes with its animation.
    static void open();

    engine::widget_ptr build_ui();
    std::string title() const override;
    std::string tag() const override { return std::string(kind_name); }
    void update(double dt) override;
    void moved_to_foreground(bool from_background) override;
    void destroy() override;
    void update_items_new_state();

    // What the view state needs of a slot widget.
    struct delivering_adapter : velmora2::equipment_view_state::delivering_slot_widget {
        std::weak_ptr<velmora2::native::item_slot_widget> widget;
        int getDeliveringItemID() const override;
        void setDeliveringItem(int item_id) override;
    };

    struct level_stats {
        int delivery_time = 0, heat_drop = 0, storage = 0, heat_scale = 0;
    };
    struct commodity_row {
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::text_label> value;
        std::shared_ptr<engine::picture> lock;
        bool unlocked = true;
    };
    struct stat_widgets_record {
        std::shared_ptr<engine::text_label> delivery_time, heat_drop, storage, heat_scale;
        std::array<commodity_row, commodity_count> lab_sales, safety_bonus;  // index = commodity id - 1
    };

    std::map<int, std::shared_ptr<velmora2::native::item_slot_widget>> slots;
    std::map<int, std::shared_ptr<engine::busy_spinner>> spinners;
    stat_widgets_record stat_widgets;
    level_stats statistics;
    animations::factory animations;
    bool ready = false;
    std::function<void()> update_statistics;
    std::array<std::shared_ptr<engine::button>, 3> info_buttons;

private:
    void refresh(bool animated);
    void on_equipment_changed();
    void on_slot_tap(int slot_id);
    velmora2::equipment_view_state::slot_widgets slot_widget_map();
    std::map<int, delivering_adapter> adapters_;
    engine::scoped_connection equipment_signal_conn_;
};

// The commodities a player with an ITEM crew level sees unlocked: 1 and 2 always, and i + 1 for
// every i from 1 to the level.
bool commodity_unlocked(int commodity_id, int item_skill_level);
// A commodity stat's text: "-" for exactly 0, else "KEY_EQUIPEMENT_PERCENT" of the value.
std::string commodity_stat_text(double percent);
// Puts a busy spinner in the middle of a slot widget (the equipment screen's slots and the
// shop's tabs); it hides once the slot's item picture is in.
std::shared_ptr<engine::busy_spinner> add_download_spinner(velmora2::native::item_slot_widget& slot);

}  // namespace ui
