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
// The shell: builds it with the view builder (given the navigator) once per game start after
// the status panel, calls `init(location)` once after the login, then `moved_to_foreground()`; asks
// `try_handle_back()` when no window is pushed; calls `destroy()` on the full reset.
//
// The map follows the player's location (main_view_map.cpp): the pin and the location bar move
// with every fix, and the server hears of the move (`update_geo_position`, under the busy
// overlay) only when a fix falls into another tile and is accurate enough to be sure of it, or
// when a fix is forced. The client features "map_scroll_lock", "map_dealer_focus_on_deal" and
// "map_disable_hd_tiles" choose the map's behaviour, its camera moves and its tile scale.
//
// The screen keeps itself in step with the player (main_view_reactions.cpp): every stats change
// refreshes the cards, the footer and the tile scale, starts a tutorial the server has set a
// trigger for (a TUTORIAL game event) and schedules the notices of boosts that wear off (the
// timed queue "bonus_expired", BONUS_EXPIRED game events); every runner change adds or removes
// the runner's pin. The module's loot and level-up helpers are in main_view_loot.cpp. Quests
// stand on the map from their availability time, open the quests carousel, drop their reward
// and expire once (main_view_quests.cpp).
//
// Names from outside (the tile's country and place, nicknames, trigger names) are only ever
// arguments: the location bar is a plain label, and logs take them through `engine::log_safe`.
//
// What belongs to other parts of the game goes through the navigator the shell builds the screen
// with (`build_ui(navigator)`, ui/navigator.hpp): the screens the footer, the deal flow and the
// map open, the message box, the side menu, the tutorial machine's questions and overlays and
// the upgrades tracker's marks. The screen keeps it for its lifetime.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/queue.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/navigator.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/recursive_lock.hpp"
#include "game/scripts/velmora2/game_events.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/shops.hpp"
#include "native/network/network.hpp"
#include "native/widgets/widgets.hpp"

namespace ui {

// The sounds and texts of the screen, written once.
namespace main_view_assets {
inline constexpr std::string_view sound_map_open = "ui/SFX_Menu_Close.wav";
inline constexpr std::string_view sound_market_open = "ui/SFX_Menu_Woosh_Open.wav";
inline constexpr std::string_view sound_click = "ui/UI_Click_05.wav";
inline constexpr std::string_view sound_heat_drop = "ui/SFX_Heat_Drop.wav";
inline constexpr std::string_view sound_cash_out = "ui/SFX_Cash_Out.wav";
inline constexpr std::string_view sound_error = "ui/UI_Error.wav";
inline constexpr std::string_view key_sync_error = "KEY_NETWORK_STATE_ERROR_SYNC";
inline constexpr std::string_view tile_event_home = "home";
inline constexpr std::string_view tile_event_dealer_trade = "dealer_trade";
inline constexpr std::string_view feature_scroll_lock = "map_scroll_lock";
inline constexpr std::string_view feature_dealer_focus_on_deal = "map_dealer_focus_on_deal";
inline constexpr std::string_view feature_disable_hd_tiles = "map_disable_hd_tiles";
inline constexpr std::string_view bonus_expired_queue = "bonus_expired";
inline constexpr std::string_view cash_boost = "CashBoostBonus";
inline constexpr std::string_view respect_boost = "RespectBoostBonus";
inline constexpr std::string_view police_protection = "PoliceProtectionBonus";
// The triggers a stats change looks for.
inline constexpr std::string_view stats_triggers[] = {"INITIAL", "PASSIVE_TRADING", "CREW", "HEAT"};
}  // namespace main_view_assets

class main_view : public core::window, public velmora2::main_view_footer {
public:
    static constexpr core::view_type kind_name = "ui.main_view";
    static constexpr double switch_time = 0.3;

    // `navigator` may not be null.
    engine::widget_ptr build_ui(std::shared_ptr<navigator> navigator);
    navigator& nav() const { return *navigator_; }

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

    // --- map, location and tile (main_view_map.cpp) ---
    void location_updated(const velmora2::geo_location& location, bool force = false);
    void update_user_location(velmora2::geo_point where);
    void update_tile_scale();
    void map_animate_translate(velmora2::geo_point p1, velmora2::geo_point p3);
    void on_shops_network_changed();
    void on_contact_selected(const std::string& profile_id);
    void lock_map();
    void unlock_map();
    void lock_map_move();
    void unlock_map_move();
    // Whether a circle of `radius` (tile units) around `fix` meets an edge of the tile.
    static bool accuracy_circle_meets_tile(velmora2::tile_point fix, velmora2::tile_index tile, double radius);

    // --- reactions (main_view_reactions.cpp) ---
    void on_player_stats_changed();
    bool check_tutorial_trigger(const std::vector<std::string>& list);
    void start_tutorial(const std::string& trigger_name, std::vector<velmora2::tutorial_stage> stages);
    void on_courier_state_changed(const velmora2::Courier& courier);
    // The status panel's new-item marks on the crew and equipment buttons.
    void set_crew_new_items_count(int count) override;
    void set_equipment_new_items_count(int count) override;

    // --- deal collection and boost on the map (main_view_collect.cpp) ---
    // A tap on a runner's pin (the overlay's DealSelected).
    void on_deal_selected(int id);

    // --- quests on the map (main_view_quests.cpp) ---
    // The player's quest-added and quest-activated signals (connected by `init` through
    // `connect_quest_signals`), `init`'s pass over the player's quests (`show_quests`) and the
    // overlay's QuestSelected.
    void connect_quest_signals();
    void show_quests();
    void on_quest_added(const velmora2::quests::QuestPtr& quest);
    void on_quest_activated(const velmora2::quests::QuestPtr& quest);
    void on_quest_selected(const std::string& id);
    struct quests_record;  // which quests are on the map and armed, the waiting failed notice
    std::shared_ptr<quests_record> quests_state;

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
    // The seven handlers every card's signals are connected to (main_view_cards.cpp), made
    // once by the cards' first build.
    struct card_handlers_record {
        std::function<void(velmora2::native::commodities_card&, velmora2::ShopIndex)> on_offer_selected;
        std::function<void(velmora2::native::commodities_card&, velmora2::ShopIndex)> on_order_selected;
        std::function<void(velmora2::native::commodities_card&, velmora2::native::commodities_card_mode)> on_mode_changed;
        std::function<void(velmora2::native::commodities_card&)> on_edit_offer_price;
        std::function<void(velmora2::native::commodities_card&)> on_edit_order_price;
        std::function<void(velmora2::native::commodities_card&)> on_animation_started;
        std::function<void(velmora2::native::commodities_card&)> on_animation_finished;
    } card_handlers;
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
    double heat_preview = 0;     // the heat points an open deal editor previews on the police pane

    // The map's events, set up by `init` from the client features.
    struct map_events_record {
        std::function<void(main_view&, velmora2::geo_point)> dealer_selected;
        std::function<void(main_view&, velmora2::geo_point)> deal_started;
        std::function<void(main_view&)> market_opened;
    } map_events;
    // Where the player's pin stands; none until the first placement.
    std::optional<velmora2::geo_point> home_location;
    // The tile the server last placed the player in; none without the player's tile.
    std::optional<velmora2::tile_index> current_tile;
    engine::scoped_connection location_update_conn_id;
    // The map's bind-to-location behaviour while "map_scroll_lock" is on; null otherwise.
    std::shared_ptr<velmora2::native::bind_to_location_behaviour> bind_behaviour;
    // Boost type to the pending announcement of its end; made by the first stats change.
    std::optional<std::map<std::string, velmora2::timed_event_ptr>> bonus_expired_events;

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
    void setup_map_events();
    void bind_map_to(velmora2::geo_point where);
    void send_position(const velmora2::geo_location& location);
    // The location bar: the country and place of the player's tile.
    void show_tile_names();
    void schedule_bonus_expiry();
    void on_couriers_changed();

    std::shared_ptr<navigator> navigator_;
    bool hd_tiles_disabled_ = true;  // "map_disable_hd_tiles", read by `init`
    std::set<int> courier_pins_;      // the runners with a pin on the map
    engine::scoped_connection stats_conn_;
    engine::scoped_connection couriers_conn_;
    engine::scoped_connection shops_network_conn_;
    engine::scoped_connection focus_conn_;
};

// --- the module's helpers for the deal, collection and quest flows (main_view_loot.cpp) ---

// One entry of a reward: its amount and a routine run when its drop is collected.
struct loot_entry {
    double amount = 0;
    std::function<void()> cbfn;
};
struct commodity_loot_entry : loot_entry {
    int id = 0;  // the commodity id
};
// What one reward drops on the map from `pos`; absent entries make no drop.
struct loot_record {
    engine::vec2 pos;
    std::optional<loot_entry> cash, cash_bonus;
    std::optional<commodity_loot_entry> commodity;
    std::optional<loot_entry> rp, rp_bonus, fame;
};
// One drop for the dealers overlay's `dropLoot`.
struct drop_item {
    engine::vec2 pos;
    int slot = 0;
    std::string icon;
    std::string text;  // "+%d" of the amount
    std::string hint;
    std::string sound;
    double autocollect_delay = 1.0;
    std::function<void()> cbfn;

    // The overlay's form of the drop.
    velmora2::native::loot_item loot() const;
};
// The drops of a reward, in the fixed order cash, cash bonus, commodity, respect, respect
// bonus, fame.
std::vector<drop_item> get_map_drop_items(const loot_record& loot);
// The whole bonus a boost of `bonus_type` ("RespectBoostBonus", "CashBoostBonus") adds to
// `value` now: floor(value x factor), which can be 0; none without the boost or with a factor
// of 0 or less.
std::optional<std::int64_t> eval_bonus(const velmora2::player& player, double value, std::string_view bonus_type);

// Remembers the player's level when made; `check()` shows the level-up screen through the
// view when the level is above 2 and above the one remembered, and remembers the new one.
class levelup_check {
public:
    levelup_check(std::weak_ptr<main_view> view, velmora2::player_ptr player);
    void check();
    int level() const { return level_; }

private:
    std::weak_ptr<main_view> view_;
    velmora2::player_ptr player_;
    int level_ = 0;
};
levelup_check check_levelup_routine(const std::shared_ptr<main_view>& view, velmora2::player_ptr player);

}  // namespace ui
