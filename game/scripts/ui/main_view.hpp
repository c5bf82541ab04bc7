#pragma once
// `ui.main_view`: the main screen, the first window of the window stack. The city map with the
// player's pin and the dealers overlay, the location bar, the heat-drop offer, the commodity
// card pager and the footer (leaderboard, equipment, Market, bank, crew).
//
// Two modes. Market mode: the cards are up, the map takes no input, the footer is out of view
// and `footer_lock` is held once. Map mode: the cards are down, the map takes input, the
// footer is on screen and `show_map_lock` is held once. A switch lasts 0.3 s and runs in
// `update` before the animation queue; the mode flag `commodities_shown` changes when a switch
// starts, the locks and the map's input when it ends. Asking for a switch while one runs first
// completes the running one at once (its end actions run).
//
// The shell: builds it with the view builder (no arguments) once per game start after the
// status panel, calls `init(location)` once after the login, then `moved_to_foreground()`; asks
// `try_handle_back()` when no window is pushed; calls `destroy()` on the full reset.
//
// What belongs to other parts of the game goes through `main_view_hooks()` (a session record the
// shell and later features fill): the status panel's height, the window stack, the side menu,
// the tutorial machine, the upgrades tracker, the `init` steps of the map, cards, quests and
// runners, and the screens the openers show. Hooks left empty do nothing; screens not yet
// built open as placeholders (placeholder_screens.hpp). The store opens through the status
// panel's `show_store`.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/queue.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/recursive_lock.hpp"
#include "native/network/network.hpp"
#include "native/widgets/widgets.hpp"

namespace ui {

class main_view;

struct main_view_hooks_record {
    // The shell's two hooks start pointed at the window frame (`velmora2::window_frame()`).
    main_view_hooks_record();

    // --- the shell ---
    // The status panel's height (`size.y` of `velmora2.ui.status_panel`); 0 without a panel.
    std::function<double()> status_panel_height;
    // `velmora2.ui.stack`, where the openers push their windows; null when there is none.
    std::function<std::shared_ptr<core::stacked_window>()> window_stack;
    // `hide_profile_info(skip_animation)` of the status panel (closes the side menu).
    std::function<void(bool)> hide_profile_info;

    // --- the tutorial machine ---
    std::function<bool()> tutorial_running;                 // a stage runs now
    std::function<void(int)> tab_changed_in_tutorial;       // the pager's new index, while one runs
    std::function<core::view_ptr(engine::vec2, double)> create_tap_view;
    std::function<core::view_ptr(engine::vec2, engine::vec2, double)> create_swipe_view;

    // --- the upgrades tracker: new items of a category ("skills", "items") for a level ---
    std::function<bool(const std::string&, int)> has_new_items;

    // --- steps of `init` (and reactions) that belong to the map, cards, quests and runners ---
    std::function<void(main_view&)> setup_map;              // step 1
    std::function<void(main_view&)> connect_signals;        // step 3
    std::function<void(main_view&)> take_tile;              // step 4
    std::function<void(main_view&, const velmora2::geo_location&)> place_player;  // step 5
    std::function<void(main_view&)> build_cards;            // step 6
    std::function<void(main_view&)> show_quests;            // step 7
    std::function<void(main_view&, int)> courier_state_changed;  // step 8, per runner index
    std::function<void(main_view&)> reload_dealers;         // step 9
    std::function<void(main_view&)> connect_location;       // step 10
    std::function<void(main_view&)> stats_changed;          // step 11
    std::function<void(main_view&)> market_opened;          // the map event when the market opens
    std::function<void(main_view&)> destroy;                // the location handler's disconnect
    std::function<void(int)> deal_selected;                 // a running deal's pin
    std::function<void(const std::string&)> quest_selected;
    std::function<void(const std::string&)> contact_selected;

    // --- the screens the openers show (placeholders until their features land) ---
    std::function<std::shared_ptr<core::window>()> make_crew_view;
    std::function<std::shared_ptr<core::window>()> make_equipment_view;
    std::function<void()> show_leaderboard;
    std::function<core::view_ptr()> make_crew_locked;
    std::function<core::view_ptr(int level_id)> make_levelup;
    std::function<core::view_ptr()> make_runners_busy;
    // The result of the runners-busy prompt: true for RESULT_MANAGE.
    std::function<bool(const core::view&)> runners_busy_manage;
    std::function<void()> show_runners_list;
    // The not-enough-gold prompt (`ui.not_enough_gold`, above this library) for the missing gold.
    std::function<void(std::int64_t missing_gold)> show_not_enough_gold;
};

main_view_hooks_record& main_view_hooks();

// The sounds and texts of the screen, written once.
namespace main_view_assets {
inline constexpr std::string_view sound_map_open = "ui/SFX_Menu_Close.wav";
inline constexpr std::string_view sound_market_open = "ui/SFX_Menu_Woosh_Open.wav";
inline constexpr std::string_view sound_level_up = "ui/SFX_LevelUp.wav";
inline constexpr std::string_view sound_click = "ui/UI_Click_05.wav";
inline constexpr std::string_view sound_heat_drop = "ui/SFX_Heat_Drop.wav";
inline constexpr std::string_view sound_cash_out = "ui/SFX_Cash_Out.wav";
inline constexpr std::string_view sound_error = "ui/UI_Error.wav";
inline constexpr std::string_view key_sync_error = "KEY_NETWORK_STATE_ERROR_SYNC";
inline constexpr std::string_view tile_event_home = "home";
}  // namespace main_view_assets

class main_view : public core::window, public velmora2::main_view_footer {
public:
    static constexpr core::view_type kind_name = "ui.main_view";
    static constexpr double switch_time = 0.3;

    engine::widget_ptr build_ui();

    // --- the shell's operations ---
    void init(const velmora2::geo_location& location);
    void update(double dt) override;
    void moved_to_background() override {}
    void moved_to_foreground(bool from_background = false) override;
    void show_levelup(int level_id);
    void destroy() override;
    bool try_handle_back();
    std::string title() const override { return ""; }
    std::optional<std::string> icon() const override { return std::nullopt; }
    bool has_title_background() const override { return true; }

    // --- modes ---
    void show_map(bool animated = false);
    void hide_map(bool animated = false);
    void set_map_interactive(bool interactive);
    // t = 0 market, 1 map.
    void animate_map(double t);
    void set_commodities_card_offset(double t);
    bool switching() const { return static_cast<bool>(animation_closure); }

    // --- locks and tutorial helpers ---
    void lock_trade_gesture();
    void unlock_trade_gesture();
    void set_buying_mode();
    void set_current_item(int index);
    core::view_ptr start_offer_selection_tutorial();
    core::view_ptr start_order_selection_tutorial();
    core::view_ptr start_card_swipe_tutorial(int dir);
    void end_card_swipe_tutorial();
    core::view_ptr start_switch_to_selling_tutorial();
    core::view_ptr start_switch_to_buying_tutorial();

    void show_runners_busy();
    void update_footer();
    // The status panel's new-item marks on the crew and equipment buttons.
    void set_crew_new_items_count(int count) override;
    void set_equipment_new_items_count(int count) override;

    // --- fields ---
    struct ui_record {
        std::shared_ptr<engine::picture> root_widget;
        std::shared_ptr<velmora2::native::map_widget> map_tile;
        std::shared_ptr<engine::frame> geoname_frame;
        std::shared_ptr<engine::text_label> geoname;
        std::shared_ptr<engine::frame> context_payoff_frame;
        std::shared_ptr<engine::picture> context_payoff_avatar;
        std::shared_ptr<engine::text_label> context_payoff_title;
        std::shared_ptr<velmora2::native::price_button> payoff;
        std::function<void()> show_context_payoff;
        std::function<void()> hide_context_payoff;
        std::shared_ptr<velmora2::native::commodities_widget> commodities;
        std::shared_ptr<engine::widget> footer;
        std::shared_ptr<velmora2::native::lock_button> btn_equipment;
        std::shared_ptr<velmora2::native::lock_button> btn_crew;
        std::shared_ptr<engine::text_button> btn_market;
        std::shared_ptr<engine::button> btn_leaderboard;
        std::shared_ptr<engine::button> btn_bank;
        std::shared_ptr<engine::button> btn_show_map;
        anim::queue animations;
    } ui;

    std::map<int, std::shared_ptr<velmora2::native::commodities_card>> cards;
    std::shared_ptr<velmora2::native::dealers_overlay> dealers_overlay;
    std::shared_ptr<velmora2::native::user_location_pin> user_location_pin;
    bool commodities_shown = false;
    std::function<bool(double)> animation_closure;
    std::optional<util::recursive_lock> show_map_lock;
    std::optional<util::recursive_lock> footer_lock;
    double editor_offset = 0;
    double commodities_y = 0;
    engine::vec2 default_footer_size;
    engine::vec2 extended_footer_size;
    std::optional<int> current_tab_index;
    velmora2::native::commodities_card_mode card_mode = velmora2::native::commodities_card_mode::CommoditiesCardMode_Buying;
    double heat_drop_price = 0;  // the price shown, as of the last frame

private:
    void build_location_bar(engine::frame& frame, engine::text_label& label) const;
    void build_context_payoff();
    void build_footer();
    void measure_market_area();
    void place_cards(double y);
    void start_switch(bool to_map);
    void show_context_payoff_now();
    void hide_context_payoff_now();
    void on_payoff_clicked();
    core::view_ptr tap_view_at(engine::vec2 point);
    double status_panel_height() const;
};

// The five openers of the module.
void show_crew();
void show_equipment();
void show_store();
void show_leaderboard();
void show_crew_locked();

}  // namespace ui
