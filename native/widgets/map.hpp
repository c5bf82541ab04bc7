#pragma once
// The city map and what stands on it: the map widget (`ui.MapWidget`) with its behaviours,
// the player's pin (`ui.map.UserLocationPin`) and the dealers overlay (`ui.DealersOverlay`).
//
// Geometry: the map shows a square region of the world around its centre (a geographic point,
// latitude and longitude in degrees) inside its viewport (a rectangle of the widget, fractions
// of the screen). The zoom z shows 360 / 2^z degrees of longitude across the viewport's width,
// and as many degrees of latitude across the same physical length; the view centre (fractions
// of the viewport) is the screen point where the centre lies. Points of the world map to
// screen points by that rule (`project`), so pins and the overlay's markers stand where their
// places are.
//
// Input: with input enabled a touch dragged over the map moves its centre, unless the move
// lock is held or the behaviour binds the map to the player's location. Overlays are children
// drawn over the tiles; the pin is drawn over the overlays.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/widget.hpp"
#include "native/core/geo.hpp"

namespace velmora2 {
class Courier;
}

namespace velmora2::native {

using velmora2::geo_point;

class map_widget;

// What the map does with the player's location and with drags.
class map_behaviour {
public:
    virtual ~map_behaviour() = default;
    virtual const char* name() const = 0;
    // Whether a drag moves the map.
    virtual bool scrolls() const = 0;
    // A new location of the player: a bound map follows it.
    virtual void location_changed(map_widget& /*map*/, geo_point /*where*/) {}
};

// `ui.map.MapWidgetBindToLocation`: the map stays centred on the player (`bindToLocation`).
class bind_to_location_behaviour : public map_behaviour {
public:
    const char* name() const override { return "bind_to_location"; }
    bool scrolls() const override { return false; }
    void location_changed(map_widget& map, geo_point where) override;
    void bindToLocation(bool on) { bound_ = on; }
    bool bound() const { return bound_; }
    // Binds the map to a point: it moves there (at its zoom) and stays until bound elsewhere.
    void bindTo(map_widget& map, geo_point where);
    const std::optional<geo_point>& bound_point() const { return point_; }

private:
    bool bound_ = true;
    std::optional<geo_point> point_;
};

// `ui.map.MapWidgetFreeScroll`: drags move the map; the player's moves do not.
class free_scroll_behaviour : public map_behaviour {
public:
    const char* name() const override { return "free_scroll"; }
    bool scrolls() const override { return true; }
};

// The player's pin, at a geographic point, with or without its pulsing rings.
class user_location_pin : public engine::widget {
public:
    explicit user_location_pin(geo_point where = {}) : location_(where) {}
    const char* kind() const override { return "user_location_pin"; }
    static const engine::widget_kind& registered_kind();

    void setLocation(geo_point where);
    geo_point location() const { return location_; }
    void setRingsEnabled(bool on);
    bool rings_enabled() const { return rings_; }
    void set_texture(std::string id);
    const std::string& texture() const { return texture_; }

    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    geo_point location_;
    bool rings_ = false;
    std::string texture_ = "ui/map/pin_you:filtered";
};

class map_widget : public engine::widget {
public:
    static constexpr double default_zoom = 15.0;
    static constexpr double min_zoom = 2.0;
    static constexpr double max_zoom = 19.0;

    const char* kind() const override { return "map_widget"; }
    static const engine::widget_kind& registered_kind();

    // --- view ---
    void set_viewport(engine::rect r);
    engine::rect viewport() const { return viewport_; }
    void set_view_center(engine::vec2 c);
    engine::vec2 view_center() const { return view_center_; }
    geo_point getCenter() const { return center_; }
    double getZoom() const { return zoom_; }
    void moveTo(geo_point where, double zoom = default_zoom);
    // The zoom at which both points fit in the viewport (within min and max zoom).
    double adjustZoomForRegion(geo_point a, geo_point b) const;
    // The screen point of a geographic point (the map laid out).
    engine::vec2 project(geo_point where) const;
    geo_point unproject(engine::vec2 screen_point) const;
    // The same in the map's own units (its top-left at (0, 0)).
    engine::vec2 project_local(geo_point where) const;
    geo_point unproject_local(engine::vec2 point) const;

    // --- looks ---
    void set_grid_opacity(double o);
    double grid_opacity() const { return grid_opacity_; }
    void set_tile_scale(double s);
    double tile_scale() const { return tile_scale_; }

    // --- pin, overlays, behaviour ---
    void set_pin(std::shared_ptr<user_location_pin> pin);
    const std::shared_ptr<user_location_pin>& pin() const { return pin_; }
    void add_overlay(engine::widget_ptr overlay);
    const std::vector<engine::widget_ptr>& overlays() const { return overlays_; }
    void set_behaviour(std::shared_ptr<map_behaviour> b) { behaviour_ = std::move(b); }
    const std::shared_ptr<map_behaviour>& behaviour() const { return behaviour_; }
    // Tells the behaviour where the player is now.
    void location_changed(geo_point where);

    // --- input ---
    void set_input_enabled(bool on) { input_ = on; }
    bool input_enabled() const { return input_; }
    // Counted: the map does not move by drags while any lock is held.
    void lock_move() { ++move_locks_; }
    void unlock_move();
    bool move_locked() const { return move_locks_ > 0; }

    // Every change of the centre (drags and `moveTo`).
    engine::native_signal<geo_point> center_changed;

    bool accepts_touches() const override { return input_; }
    void touch_began(engine::vec2 point) override;
    void touch_moved(engine::vec2 point) override;
    void touch_ended(engine::vec2 point, bool inside) override;
    void touch_cancelled() override { dragging_ = false; }

    void describe(std::string& line) const override;

protected:
    void arrange_children(const engine::rect& content) override;
    bool clips_children() const override { return true; }

private:
    double degrees_across() const;  // longitude degrees across the viewport's width

    engine::rect viewport_{{0, 0}, {1, 1}};
    engine::vec2 view_center_{0.5, 0.5};
    geo_point center_;
    double zoom_ = default_zoom;
    double grid_opacity_ = 1;
    double tile_scale_ = 1;
    std::shared_ptr<user_location_pin> pin_;
    std::vector<engine::widget_ptr> overlays_;
    std::shared_ptr<map_behaviour> behaviour_;
    bool input_ = true;
    int move_locks_ = 0;
    bool dragging_ = false;
    engine::vec2 last_touch_;
};

// A dealer, running deal, quest or loot marker of the overlay: a button at a place. The overlay
// names each one (its child name) by what it stands for, so that the console and the screen
// dump can name it: "pin:<dealer's nickname>" ("pin:<profile id>" while the core knows no
// nickname), "deal:<runner id>", "quest:<quest id>", "loot:<item id, else its amount>".
class overlay_marker : public engine::widget {
public:
    enum class marker_kind { dealer, deal, quest, loot };
    overlay_marker(marker_kind k, std::string key, geo_point where) : kind_(k), key_(std::move(key)), where_(where) {}
    const char* kind() const override { return "overlay_marker"; }
    static const engine::widget_kind& registered_kind();

    marker_kind marker() const { return kind_; }
    const std::string& key() const { return key_; }
    geo_point where() const { return where_; }
    void set_where(geo_point p) { where_ = p; invalidate(); }
    void set_marker_scale(double s) { marker_scale_ = s; }
    double marker_scale() const { return marker_scale_; }
    void set_boosted(bool b) { boosted_ = b; }
    bool boosted() const { return boosted_; }
    // A deal made on the client (a tutorial's), buying or selling; none for the others.
    void set_tutorial_deal(std::optional<bool> purchasing) { tutorial_purchasing_ = purchasing; }
    const std::optional<bool>& tutorial_deal() const { return tutorial_purchasing_; }
    // The runner's path from the player to the deal being drawn (`animatePathToDeal`): seconds
    // left of its animation, 0 when none runs.
    void set_path_left(double seconds) { path_left_ = seconds; }
    double path_left() const { return path_left_; }
    void set_texture(std::string id) { texture_ = std::move(id); invalidate(); }
    const std::string& texture() const { return texture_; }

    std::function<void()> on_tap;
    bool accepts_touches() const override { return true; }
    void touch_ended(engine::vec2 point, bool inside) override;
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    marker_kind kind_;
    std::string key_;
    geo_point where_;
    double marker_scale_ = 1;
    bool boosted_ = false;
    std::optional<bool> tutorial_purchasing_;
    double path_left_ = 0;
    std::string texture_;
};

// One dealer of the shops network, as the overlay shows it.
struct dealer_entry {
    std::string profile_id;
    geo_point where;
    std::string shop_kind = "dealer";  // "dealer", "lab", "junkie"...
};

// A reward dropped on the map: collected by a tap, by `collectLoot`, or when its delay runs
// out; its routine runs exactly once, whichever comes first. Its sound plays when it drops.
struct loot_item {
    std::string id;
    std::string texture;
    engine::vec2 origin;           // screen point it drops from
    double delay = 2.0;            // seconds until it collects itself
    std::function<void()> routine;
    int slot = 0;                  // the lane it falls into
    std::string text{};            // the amount shown ("+25")
    std::string hint{};            // what it is ("Cash")
    std::string sound{};           // played as it drops; none when empty
};

class dealers_overlay;

// `ui.DealersOverlayDealsInputFilter`: installed on a dealers overlay (`setInputFilter`), only
// the deals added to it answer taps; quests, dealers and other deals take none.
class dealers_overlay_deals_input_filter {
public:
    void add(const dealers_overlay& overlay, int courier_id);
    bool accepts(int courier_id) const;
    const std::vector<int>& couriers() const { return couriers_; }

private:
    std::vector<int> couriers_;
};
using DealersOverlayDealsInputFilter = dealers_overlay_deals_input_filter;

class dealers_overlay : public engine::widget {
public:
    // How long `animatePathToDeal` draws the runner's path.
    static constexpr double path_animation_time = 1.5;

    dealers_overlay();
    const char* kind() const override { return "dealers_overlay"; }
    static const engine::widget_kind& registered_kind();

    engine::native_signal<int> DealSelected;               // courier id
    engine::native_signal<std::string> QuestSelected;      // quest id
    engine::native_signal<std::string> ContactSelected;    // profile id
    engine::native_signal<engine::vec2> FocusChanged;      // plane point

    void addCourier(int courier_id, geo_point where);
    // A deal made on the client (a tutorial's fake deal): its marker at the runner's deal place
    // (none known: the map's centre), shown as buying or selling.
    void addTutorialCourier(const Courier& courier, bool purchasing);
    // Draws the runner's path from the player to its deal (`path_animation_time`), the map
    // moved (and zoomed out when needed) to show both ends; nothing for an unknown deal.
    void animatePathToDeal(int courier_id);
    // The deals whose paths were drawn, in order (what a test reads).
    const std::vector<int>& animated_paths() const { return animated_paths_; }
    // Removes a deal's marker; an animation of it that runs ends now and runs its `done`.
    void removeCourier(int courier_id);
    bool has_courier(int courier_id) const;
    void dealBoosted(int courier_id);
    // Scales a deal's marker to `scale` over 0.2 s, then runs `done` once. While a marker
    // scales (its collection) taps on it are ignored.
    void dealScaleAnimation(int courier_id, double scale, std::function<void()> done);
    bool scaling_courier(int courier_id) const;
    void addQuest(const std::string& quest_id, geo_point where);
    void removeQuest(const std::string& quest_id);
    bool has_quest(const std::string& quest_id) const;
    void reloadDealersNetwork(std::vector<dealer_entry> dealers);
    std::size_t dealer_count() const { return dealers_.size(); }
    // Screen points loot flies from; the overlay's centre when the marker is unknown.
    engine::vec2 getDealLootEmmiterPos(int courier_id) const;
    engine::vec2 getQuestLootEmmiterPos(const std::string& quest_id) const;
    void dropLoot(loot_item item);
    // Collects every dropped item now.
    void collectLoot();
    std::size_t loot_count() const { return loot_.size(); }
    // The items dropped and not collected yet, oldest first.
    std::vector<const loot_item*> dropped_loot() const;

    // Tutorial hooks: the marker a tutorial points at, and which taps reach the markers: with a
    // deals input filter installed only its deals answer (null takes it off).
    std::shared_ptr<overlay_marker> marker_of_courier(int courier_id) const;
    void setInputFilter(std::shared_ptr<const dealers_overlay_deals_input_filter> filter) { filter_ = std::move(filter); }
    const std::shared_ptr<const dealers_overlay_deals_input_filter>& input_filter() const { return filter_; }
    // The same with a filter of that one deal (none: no filter).
    void set_only_courier_taps(std::optional<int> courier_id);

    void describe(std::string& line) const override;

protected:
    void arrange_children(const engine::rect& content) override;

private:
    struct dropped {
        loot_item item;
        std::shared_ptr<overlay_marker> marker;
        double left;
    };
    struct scaling {
        int courier_id;
        double from, to, elapsed;
        std::function<void()> done;
    };
    const map_widget* map() const;
    map_widget* map();
    void frame(double dt);
    void collect(std::size_t index);
    std::shared_ptr<overlay_marker> add_marker(overlay_marker::marker_kind k, std::string key, geo_point where);

    std::map<int, std::shared_ptr<overlay_marker>> couriers_;
    std::map<std::string, std::shared_ptr<overlay_marker>> quests_;
    std::vector<std::shared_ptr<overlay_marker>> dealers_;
    std::vector<dropped> loot_;
    std::vector<scaling> scalings_;
    std::shared_ptr<const dealers_overlay_deals_input_filter> filter_;
    std::vector<int> animated_paths_;
    engine::scoped_connection frame_;
};

}  // namespace velmora2::native
