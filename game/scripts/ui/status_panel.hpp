#pragma once
// `ui.status_panel`: the strip across the top of every full screen. It shows the player's
// standing (heat, respect progress and rank, free runners, cash against the wallet's capacity,
// gold, unread messages and news) and opens the screen behind each figure on a tap; it also
// carries the window frame's controls: the side-menu button while the main screen is alone on
// the window stack, the back button while a window is pushed, and the animated title of the
// top window.
//
// Lifecycle: the game start builds one (`velmora2::window_frame().status_panel`) with the view
// builder before the login and calls `init` once the player object exists; the full reset
// drops it. Until a player exists `update` and every refresh do nothing, and the bars stay
// empty. After `init` each stats change refreshes every figure, each courier change the runner
// count, and each frame runs the bars, the police pane and the inbox badge.
//
// Held refreshes: while `cash_updates_lock` (or `rp_updates_lock`) is above 0 the stats
// refresh leaves that bar alone; the unlock that brings it back to 0 refreshes it at once.
// Every lock is paired with one unlock; an unlock without a lock is logged and ignored.
//
// Rank progress is the share of the current rank's span of respect points, kept within 0 .. 1;
// a span of 0 or less (or a missing level record) shows a full bar.
//
// One thread: the frame hook, the signal handlers and the taps come one after another.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/side_menu_gesture.hpp"
#include "game/scripts/ui/widgets/animated_stat_bar_controller.hpp"
#include "game/scripts/ui/widgets/police_pane_controller.hpp"
#include "game/scripts/util/signal.hpp"
#include "native/core/signal.hpp"
#include "native/db/databases.hpp"

namespace ui {

class status_panel : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.status_panel";

    // Control modes.
    static constexpr int STACK_CONTROLL_MODE = 1;      // back button shown: a window is pushed
    static constexpr int BOOKMARKS_CONTROLL_MODE = 2;  // side-menu button shown: the main screen alone

    static constexpr double bar_width = 0.23;
    static constexpr double title_animation_time = 0.125;

    engine::widget_ptr build_ui();
    void init();
    void destroy() override;
    // Switch the panel's input off and on (a tutorial keeps the player on its steps).
    void disable();
    void enable();
    void update(double dt) override;

    void on_player_stats_changed();
    void on_courier_state_changed();
    void update_cash();
    void update_rp();
    void lock_cash_updates();
    void unlock_cash_updates();
    void lock_rp_updates();
    void unlock_rp_updates();
    void on_new_items_list_updated();
    // Adds to the unseen-news count (negative subtracts); never below 0.
    void add_pending_notifications(int count);
    void set_heat_delta(double delta);
    void show_inbox();
    void show_store();
    // Opens the vault for the player's current "WALLET" level; needs no panel.
    static void show_vault();
    // The middle of the right edge of the couriers text, in root coordinates.
    engine::vec2 get_courier_pointer_pos() const;

    void on_window_stack_changed(const core::stacked_window& stack);
    void set_mode(int mode);
    void set_title(std::optional<std::string> icon, std::optional<std::string> title);
    void update_window_title();

    // Open and close the side menu in the side-menu window of the window frame, with its slide
    // and drag gesture (side_menu_gesture.hpp: offsets, taps, releases, the close sound and the
    // end steps). Opening does nothing while a menu is open or closing or without a player
    // object; closing does nothing with no menu; `hide_profile_info(true)` closes at once.
    void show_profile_info();
    void hide_profile_info(bool skip_animation = false);

    engine::vec2 size;

    struct ui_record {
        std::shared_ptr<engine::badge_button> profile;
        std::shared_ptr<engine::badge_button> back;
        std::shared_ptr<engine::badge_button> conversations;
        std::shared_ptr<engine::text_label> couriers;
        std::shared_ptr<engine::text_label> gold;
        std::shared_ptr<engine::animated_title_label> title;
        std::shared_ptr<engine::status_strip> background;
        engine::widget_ptr root_widget;
        std::shared_ptr<engine::button> couriers_more;
        std::shared_ptr<engine::button> gold_more;
        int new_pending_items = 0;
    } ui;

    // The count last shown on the inbox badge; none until the first frame with a player.
    std::optional<int> new_conversations;
    std::shared_ptr<widgets::animated_stat_bar_controller> rp_bar_controller;
    std::shared_ptr<widgets::animated_stat_bar_controller> cash_bar_controller;
    std::shared_ptr<widgets::police_pane_controller> police_exposure_controller;
    // The handler on the pane's heat-drop button; a tutorial may put its own here.
    engine::scoped_connection heat_drop_conn_id;
    // Connects the heat-drop button's click to the heat modal (silent) and keeps it in
    // `heat_drop_conn_id`: what building the panel does, and what gives a taken click back.
    void connect_heat_drop();
    int cash_updates_lock = 0;
    int rp_updates_lock = 0;
    velmora2::native::connection player_stats_conn_id;
    velmora2::native::connection player_courier_state_conn_id;

    // Side-menu state (`side_menu_gesture`): the open menu (from the opening to the end of the
    // close), the move-gesture view over the uncovered strip and the running slide step
    // (answers whether it still runs); none while the menu is closed.
    const std::shared_ptr<core::view>& profile_bar() const;
    const std::shared_ptr<engine::move_gesture_view>& move_gesture() const;
    const std::function<bool(double)>& animation_closure() const;

private:
    // The gesture over this game start's side-menu window, made at the first opening.
    std::shared_ptr<side_menu_gesture> side_menu_;
    void refresh_side_menu_mark();
    void show_cash_screen();
    void show_couriers();
    engine::scoped_connection shield_conn_;
    engine::scoped_connection tracker_conn_;
};

}  // namespace ui
