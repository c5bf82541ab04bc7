#pragma once
// `ui.widgets.courier_widget_wrapper`: one row of the runners list, for one runner slot of the
// player. The row shows the slot's runner character (avatar and name by the slot number, from
// `velmora2::couriers()`) and what the slot is doing:
//
//   STATE_AVAILABLE (0)  hired and free: "KEY_COURIER_AVAILABLE"
//   STATE_DELIVERY  (1)  on a deal not finished: the load line, the delivery bar with the time
//                        left, and the price button "KEY_COURIER_BOOST" with the boost price
//   STATE_COMPLETE  (2)  on a finished deal: the load line, the full bar with
//                        "KEY_COURIER_DONE", and the green "KEY_COURIER_COLLECT"
//   STATE_LOCKED    (3)  not hired: the avatar in greyscale and either "KEY_COURIER_REACH_LEVEL"
//                        with the required player level, or (required level reached) the corner
//                        ribbon "KEY_COURIER_NEW" and the green "KEY_COURIER_HIRE"
//
// The state changes only through `set_state`: at creation, on the player's courier-state
// signal, after a collection from the row (its list calls `on_courier_state_changed`), and in
// `update` when a delivery's progress reaches exactly 1.0. A locked row stays locked and
// follows no signal. The player rebuilds its runner objects at every change, so the row reads
// its slot's runner afresh whenever it looks at it; `courier` is the latest one read.
//
// The buttons call the list's handler with the row: Hire with `as_hire` true, Boost and Collect
// with false. The row decides nothing itself. Its signal handle is a scoped member, so a row
// that goes (or `destroy`) hears nothing more.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/connections.hpp"
#include "engine/widgets/widgets.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/price_button.hpp"

namespace ui::core {
class view;
}

namespace ui::widgets {

class courier_widget_wrapper : public std::enable_shared_from_this<courier_widget_wrapper> {
public:
    enum class state_code { STATE_AVAILABLE = 0, STATE_DELIVERY = 1, STATE_COMPLETE = 2, STATE_LOCKED = 3 };
    using enum state_code;

    // The list's row handler: the Hire action with `as_hire`, else the row's Boost or Collect.
    using handler_fn = std::function<void(courier_widget_wrapper& row, bool as_hire)>;

    static constexpr std::string_view frame_texture = "ui/frame_modal_light:filtered";
    static constexpr std::string_view ribbon_texture = "ui/ribbon_new_character:filtered";
    static constexpr std::string_view bar_texture = "ui/bar_delivery_side:filtered";
    static constexpr std::string_view boost_texture = "ui/btn_premium_side:filtered";
    static constexpr std::string_view gold_icon = "ui/ico_pbtn_gold:filtered";
    static constexpr std::string_view cash_icon = "ui/ico_cash_tiny:filtered";
    static constexpr std::string_view locked_effect = "grayscale";
    static constexpr double bar_width = 0.35;
    static constexpr double button_width = 0.25;
    static constexpr double ribbon_height = 0.7;  // of the row's height
    static constexpr double ribbon_text_rotation = -45;

    struct created {
        std::shared_ptr<courier_widget_wrapper> row;
        double width = 0;
        double height = 0;
    };
    // The row of slot `index` (from 1): `courier` the slot's runner (empty while not hired),
    // `skill_level` the slot's COURIERS level, `dialog` the list that owns the row.
    static created create(velmora2::CourierPtr courier, velmora2::SkillLevelPtr skill_level, handler_fn handler,
                          int index, std::weak_ptr<core::view> dialog);

    // Reads the slot's runner again and picks its state.
    void on_courier_state_changed();
    // A delivering row follows the time: its bar, its text, its boost price, and COMPLETE at
    // progress 1.0. The first update also places the ribbon.
    void update(double server_time);
    void set_state(state_code state);
    // Stops following the courier-state signal.
    void destroy();

    // The slot's runner as the player has it now (empty while the slot is not hired).
    velmora2::CourierPtr current_courier() const;
    // Whether the player's level reaches the slot's required level.
    bool hireable() const;

    velmora2::CourierPtr courier;
    velmora2::SkillLevelPtr skill_level;
    handler_fn handler;
    std::weak_ptr<core::view> parent;
    int index = 0;
    state_code state = STATE_LOCKED;
    std::shared_ptr<engine::frame> widget;
    engine::scoped_connection courier_state_conn_id;

    // The state's widgets, remade by each `set_state`.
    struct delivery_widgets {
        std::shared_ptr<engine::widget> load_line;
        std::shared_ptr<engine::text_label> load_text;
        std::shared_ptr<engine::progress_bar> bar;
    };
    std::optional<delivery_widgets> delivery_progress;
    std::shared_ptr<velmora2::native::price_button> now_button;

    struct ui_record {
        std::shared_ptr<engine::picture> avatar;
        std::shared_ptr<engine::text_label> name;
        std::shared_ptr<engine::widget> state_area;   // the state's labels, load line and bar
        std::shared_ptr<engine::widget> button_area;  // the state's button
        std::shared_ptr<engine::text_label> label;    // AVAILABLE, or the reach-level text
        std::shared_ptr<engine::button> button;       // Boost, Collect or Hire
        std::shared_ptr<engine::picture> ribbon;
        std::shared_ptr<engine::text_label> ribbon_text;
    } ui;

private:
    void build();
    void clear_state();
    void build_delivery(double time, bool full);
    void add_button(std::shared_ptr<engine::button> b, bool as_hire);
    void place_ribbon();
    bool ribbon_placed_ = false;
};

}  // namespace ui::widgets
