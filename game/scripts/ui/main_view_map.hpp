#pragma once
// The main screen's map panel (`main_view_map_panel`, main_view_map.cpp and, for the taps on the
// runners' pins, main_view_collect.cpp): the map's behaviour and events from the client
// features, the camera, the player's pin and location bar, the tile the server placed the
// player in and when to tell the server of a move, the tile scale, the dealers network and the
// tap on a dealer's contact, and the runners' pins with the collection and boost behind them.
//
// The pin and the location bar move with every fix, and the server hears of the move
// (`update_geo_position`, under the busy overlay) only when a fix falls into another tile and is
// accurate enough to be sure of it, or when a fix is forced. The client features
// "map_scroll_lock", "map_dealer_focus_on_deal" and "map_disable_hd_tiles" choose the map's
// behaviour, its camera moves (`dealer_selected` when a deal editor opens at a dealer,
// `deal_started` when a runner sets off, `market_opened` when the market comes up) and its tile
// scale (`set_up`, at the screen's init).
//
// A tap on a runner's pin collects goods or cash (with loot drops), opens the rent storage or
// vault dialogue, boosts a running deal for gold or opens the gold prompt (deal_collection.hpp
// decides which). The player is changed locally while holds on its server updates are taken:
// one for the pin animation (released at the end of the last one), one per pending request
// (released when it completes, and also when the server refuses it, so that the updates never
// stay held: the refusal then goes on to the general handling), and one per loot drop (released
// when the drop is collected). Every release runs at most once, on the player object the hold
// was taken on.
//
// Names from outside (the tile's country and place, nicknames) are only ever arguments: the
// location bar is a plain label, and a chat opens only for a real player's profile (through the
// navigator).

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/connections.hpp"
#include "native/core/geo.hpp"
#include "native/core/player.hpp"
#include "native/network/network.hpp"
#include "native/widgets/widgets.hpp"

namespace ui {

class main_view;

class main_view_map_panel {
public:
    explicit main_view_map_panel(main_view& screen) : screen_(screen) {}
    main_view_map_panel(const main_view_map_panel&) = delete;
    main_view_map_panel& operator=(const main_view_map_panel&) = delete;

    // `init`'s steps: the behaviour and events from the client features; the tile the login
    // placed the player in; following the location provider (until `stop_following`).
    void set_up();
    void place_in_tile(const std::optional<velmora2::tile_index>& tile) { current_tile_ = tile; }
    void follow_location();
    void stop_following();

    // --- the map's events ---
    void dealer_selected(velmora2::geo_point where);
    void deal_started(velmora2::geo_point where);
    void market_opened();

    // --- the player's place ---
    void location_updated(const velmora2::geo_location& location, bool force = false);
    void update_user_location(velmora2::geo_point where);
    void update_tile_scale();
    void map_animate_translate(velmora2::geo_point p1, velmora2::geo_point p3);
    // Where the player's pin stands; none until the first placement.
    const std::optional<velmora2::geo_point>& home_location() const { return home_location_; }
    // The tile the server last placed the player in; none without the player's tile.
    const std::optional<velmora2::tile_index>& current_tile() const { return current_tile_; }
    // The map's bind-to-location behaviour while "map_scroll_lock" is on; null otherwise.
    const std::shared_ptr<velmora2::native::bind_to_location_behaviour>& bind_behaviour() const { return bind_behaviour_; }
    // Whether a circle of `radius` (tile units) around `fix` meets an edge of the tile.
    static bool accuracy_circle_meets_tile(velmora2::tile_point fix, velmora2::tile_index tile, double radius);

    // --- dealers and runners ---
    void on_shops_network_changed();
    void on_contact_selected(const std::string& profile_id);
    void on_couriers_changed();
    void on_courier_state_changed(const velmora2::Courier& courier);
    // A tap on a runner's pin (the overlay's DealSelected).
    void on_deal_selected(int id);

    // --- locks ---
    void set_interactive(bool interactive);
    void lock_map();
    void unlock_map();
    void lock_map_move();
    void unlock_map_move();

private:
    void bind_map_to(velmora2::geo_point where);
    void send_position(const velmora2::geo_location& location);
    // The location bar: the country and place of the player's tile.
    void show_tile_names();

    main_view& screen_;
    struct events_record {
        std::function<void(main_view_map_panel&, velmora2::geo_point)> dealer_selected;
        std::function<void(main_view_map_panel&, velmora2::geo_point)> deal_started;
        std::function<void(main_view_map_panel&)> market_opened;
    } events_;
    std::optional<velmora2::geo_point> home_location_;
    std::optional<velmora2::tile_index> current_tile_;
    std::shared_ptr<velmora2::native::bind_to_location_behaviour> bind_behaviour_;
    bool hd_tiles_disabled_ = true;  // "map_disable_hd_tiles", read by `set_up`
    std::set<int> courier_pins_;      // the runners with a pin on the map
    engine::scoped_connection location_update_conn_;
    engine::scoped_connection focus_conn_;
};

}  // namespace ui
