#pragma once
// `ui.couriers`: the runners list, a modal view of the player's runner slots, one row each
// (`ui::widgets::courier_widget_wrapper`): every hired slot, then the unhired ones up to and
// including the first the player's level does not reach yet. Row i (from 1) is the runner at
// index i - 1 and the "COURIERS" level of its slot: level 1 for rows 1 and 2, level i - 1 from
// row 3 on; the list ends where the skill has no level for a row.
//
// Built with the view builder without arguments; `show()` builds it, shows it as a modal view
// and closes it when it finishes (the status panel builds it the same way with a delegate that
// closes it). The list finalizes itself on its close button, Back, Hire, a gold shortfall of one
// of its rows and a level-up; its `destroy` then lets every row go.
//
// From a row the player collects, partially collects, ditches, rents room or boosts by the
// rules of a tap on the deal's pin (game/scripts/ui/deal_collection.hpp), but the list applies
// the outcome to the player at once, with no loot on the map, and tells the server through the
// named requests of the native core. Each request takes one hold on the player's updates
// (`lockUpdates`) that its callback releases, whatever the answer. A gold prompt the list
// caused brings a new list back through its restore callback (with the rent or vault
// dialogue again where that was the cause); a dialogue opened so acts for the runner of the row
// that started it.
//
// A collection that lifts the player's level closes the list and shows the level-up screen
// for the new level once; unlike the main screen's check, any rise counts, level 2 included.
//
// Scroll-in: when the rows would make the frame taller than half the screen by more than half
// the tallest row, the list opens scrolled to its end with scrolling off, and from the third
// frame update on a linear tween rolls it back to the first row in 0.15 x rows / 8 seconds;
// scrolling is on again when it ends.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/widgets/courier_widget_wrapper.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

class couriers : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.couriers";

    using row = widgets::courier_widget_wrapper;

    static constexpr std::string_view title_icon = "ui/ico_runner_modal:filtered";
    static constexpr std::string_view title_backlight = "ui/vault/backlight_vault:filtered";
    static constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
    static constexpr std::string_view close_texture = "ui/btn_close:filtered";
    static constexpr std::string_view close_sound = "ui/UI_Back.wav";
    static constexpr std::string_view scroll_bar_texture = "ui/scroll:filtered";
    static constexpr std::string_view sound_cash_out = "ui/SFX_Cash_Out.wav";
    static constexpr std::string_view sound_premium_purchase = "ui/SFX_Premium_Purchase.wav";
    static constexpr std::string_view sound_loot = "ui/SFX_Loot.wav";
    static constexpr std::string_view sound_get_money = "ui/SFX_Get_Money.wav";
    static constexpr std::string_view crew_view_tag = "ui.crew_view";
    // The frame's cap, in screen heights.
    static constexpr double max_frame_height = 0.5;

    // Builds the list, shows it and closes it when it finishes.
    static std::shared_ptr<couriers> show();

    engine::widget_ptr build_ui();
    void back() override;
    // Each row's `update(server time)`, then the scroll-in.
    void update(double dt) override;
    // Lets every row go, then the view's own clean-up.
    void destroy() override;

    // The row handler: Hire with `as_hire`, else the row's Boost or Collect.
    void on_row(row& r, bool as_hire);
    // Collects, rents, ditches or boosts the row's deal by the tap's rules (couriers_collect.cpp).
    void collect(row& r);
    // Closes the list and pushes the crew screen, unless it is on top of the window stack; below
    // the crew's unlock level it shows the crew locked notice instead.
    void hire();

    // The "COURIERS" level of row i (from 1).
    static velmora2::SkillLevelPtr slot_level(int i);

    std::vector<std::shared_ptr<row>> courier_wrappers;
    std::shared_ptr<anim::lerp<double>> animation;  // the scroll-in while it runs
    int frames_passed = 0;

    struct ui_record {
        std::shared_ptr<engine::picture> character;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::image_button> close;
        std::shared_ptr<engine::scroll_area> scroll;
    } ui;

    // The level-up check of one collection: the player's level before it.
    class levelup_check {
    public:
        levelup_check(std::weak_ptr<couriers> list, int level) : list_(std::move(list)), level_(level) {}
        // Any rise over the remembered level closes the list and shows the level-up screen.
        void check();
        int level() const { return level_; }
        // The list to close: a gold prompt's restore opens a new one for the same collection.
        void set_list(std::weak_ptr<couriers> list) { list_ = std::move(list); }

    private:
        std::weak_ptr<couriers> list_;
        int level_ = 0;
    };
    static levelup_check check_levelup_routine(const std::shared_ptr<couriers>& list, const velmora2::player& player);

private:
    void place(double rows_height, double tallest_row);
    // The relative scroll, 0 (first row) to 1 (end).
    void set_relative_scroll(double t);
};

}  // namespace ui
