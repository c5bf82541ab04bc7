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
// The screen is its widgets, its modes, its footer and heat-drop offer, and five parts that
// keep their own state behind their operations, each reached through the screen:
//   market()     the commodity cards and their own-price editors      (main_view_cards.hpp)
//   deals()      the card-area animations and the deal flow that drives them, from a row tap
//                to the server's reply and its chase or bust        (main_view_deals.hpp)
//   map()        the map, the player's place, the dealers' and runners' pins and the taps on
//                them                                               (main_view_map.hpp)
//   quests()     the quests on the map                               (main_view_quests.hpp)
//   reactions()  the stats, runner and dealers-network reactions, tutorial triggers and the
//                notices of boosts that wear off                     (main_view_reactions.hpp)
// A part holds the screen it belongs to and lives as long as it; what runs later is bound to
// the screen (`util::bind_weak`). The module's loot and level-up helpers are in
// main_view_loot.cpp.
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
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/queue.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "game/scripts/ui/main_view_deals.hpp"
#include "game/scripts/ui/main_view_map.hpp"
#include "game/scripts/ui/main_view_quests.hpp"
#include "game/scripts/ui/main_view_reactions.hpp"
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

    main_view() = default;
    main_view(const main_view&) = delete;
    main_view& operator=(const main_view&) = delete;

    // `navigator` may not be null.
    engine::widget_ptr build_ui(std::shared_ptr<navigator> navigator);
    navigator& nav() const { return *navigator_; }

    // --- the parts ---
    main_view_market& market() { return market_; }
    const main_view_market& market() const { return market_; }
    main_view_deal_flow& deals() { return deals_; }
    const main_view_deal_flow& deals() const { return deals_; }
    main_view_map_panel& map() { return map_; }
    const main_view_map_panel& map() const { return map_; }
    main_view_map_quests& quests() { return quests_; }
    main_view_reactions& reactions() { return reactions_; }
    const main_view_reactions& reactions() const { return reactions_; }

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
    // Places the card area: 0 the market place shifted by the deal flow's editor offset, 1 out of
    // view (whatever the offset).
    void set_commodities_card_offset(double t);
    // The mode flag: true in market mode (and from the start of a switch to it).
    bool commodities_shown() const { return commodities_shown_; }
    bool switching() const { return static_cast<bool>(animation_closure_); }
    // Held once in map mode / in market mode (see above), and once more by a trade gesture.
    const util::recursive_lock& show_map_lock() const { return *show_map_lock_; }
    const util::recursive_lock& footer_lock() const { return *footer_lock_; }
    // The top of the market area (screen fraction), measured by `build_ui`.
    double commodities_y() const { return commodities_y_; }
    engine::vec2 default_footer_size() const { return default_footer_size_; }
    engine::vec2 extended_footer_size() const { return extended_footer_size_; }
    // The card page on screen (0-based); none until the pager first moved.
    std::optional<int> current_tab_index() const { return current_tab_index_; }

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

    // --- widgets ---
    struct ui_record {
        std::shared_ptr<engine::picture> root_widget;
        std::shared_ptr<velmora2::native::map_widget> map_tile;
        std::shared_ptr<velmora2::native::user_location_pin> user_location_pin;
        std::shared_ptr<velmora2::native::dealers_overlay> dealers_overlay;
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
        // The card area's animations and the price editors', one after another.
        anim::queue animations;
    } ui;

private:
    void build_location_bar(engine::frame& frame, engine::text_label& label) const;
    void build_context_payoff();
    void build_footer();
    void measure_market_area();
    void place_cards(double y);
    // The card area's place for an eased movement phase (0 in place, 1 out of view).
    double card_area_y(double eased) const;
    void start_switch(bool to_map);
    void show_context_payoff_now();
    void hide_context_payoff_now();
    void on_payoff_clicked();
    core::view_ptr tap_view_at(engine::vec2 point);
    core::view_ptr row_tutorial(const std::shared_ptr<velmora2::native::card_row>& row);

    std::shared_ptr<navigator> navigator_;
    main_view_market market_{*this};
    main_view_deal_flow deals_{*this};
    main_view_map_panel map_{*this};
    main_view_map_quests quests_{*this};
    main_view_reactions reactions_{*this};

    bool commodities_shown_ = false;
    std::function<bool(double)> animation_closure_;
    std::optional<util::recursive_lock> show_map_lock_;
    std::optional<util::recursive_lock> footer_lock_;
    double commodities_y_ = 0;
    engine::vec2 default_footer_size_;
    engine::vec2 extended_footer_size_;
    std::optional<int> current_tab_index_;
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
