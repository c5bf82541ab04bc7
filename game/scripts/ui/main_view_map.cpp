// The main screen's map panel (main_view_map.hpp): the map's behaviour and events, the camera,
// the player's place, the tile scale, the dealers network and the runners' pins.

#include "game/scripts/ui/main_view_map.hpp"

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/log.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/geo.hpp"
#include "native/core/world.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace native = velmora2::native;
namespace assets = main_view_assets;
using velmora2::geo_point;

namespace {

// What `moveTo` is given as its second value for the last leg of every camera move.
constexpr double camera_zoom = 15.0;

void set_tile_event(std::string_view name) { velmora2::TileDatabase().setCurrentEvent(std::string(name)); }

}  // namespace

// --- behaviour and events ---

void main_view_map_panel::set_up() {
    // The fallbacks lock scrolling, leave the focus on the dealer's selection and keep HD tiles
    // off. The events are filled in layers: defaults first, then the scroll lock's version, then
    // the deal focus, so a later block wins where both set the same event.
    auto& features = velmora2::ClientFeatures();
    bool scroll_lock = features.getState(assets::feature_scroll_lock, true);
    bool focus_on_deal = features.getState(assets::feature_dealer_focus_on_deal, false);
    hd_tiles_disabled_ = features.getState(assets::feature_disable_hd_tiles, true);

    auto& ui = screen_.ui;
    // The handlers receive the panel as an argument and capture nothing, so the stored functions
    // hold no pointer to it.
    events_.dealer_selected = [](main_view_map_panel& m, geo_point pos) {
        // The move starts at the player's place, or at the map's centre while no place is known.
        m.map_animate_translate(m.home_location_.value_or(m.screen_.ui.map_tile->getCenter()), pos);
        set_tile_event(assets::tile_event_dealer_trade);
    };
    events_.deal_started = [](main_view_map_panel&, geo_point) {};
    events_.market_opened = [](main_view_map_panel& m) {
        set_tile_event(assets::tile_event_home);
        if (m.home_location_) m.map_animate_translate(m.screen_.ui.map_tile->getCenter(), *m.home_location_);
    };

    if (scroll_lock) {
        // The same object is shared with the map and kept here, because `bind_map_to` needs it to
        // move the binding later.
        bind_behaviour_ = std::make_shared<native::bind_to_location_behaviour>();
        ui.map_tile->set_behaviour(bind_behaviour_);
        // The overlay reports a point in view coordinates; it is turned into a place on the map
        // before the binding moves there.
        focus_conn_ = ui.dealers_overlay->FocusChanged.connect_scoped(
            [this](engine::vec2 point) { bind_map_to(screen_.ui.map_tile->unproject(point)); });
        // Replaces the default so that the binding moves home before the camera does. Without a
        // known home only the tile event changes.
        events_.market_opened = [](main_view_map_panel& m) {
            set_tile_event(assets::tile_event_home);
            if (!m.home_location_) return;
            m.bind_map_to(*m.home_location_);
            m.map_animate_translate(m.screen_.ui.map_tile->getCenter(), *m.home_location_);
        };
    } else {
        // With free scrolling the null pointer turns every `bind_map_to` call into a no-op,
        // including the one the deal focus makes below.
        bind_behaviour_ = nullptr;
        ui.map_tile->set_behaviour(std::make_shared<native::free_scroll_behaviour>());
        // Drops a connection left by an earlier `set_up` that had the lock on.
        focus_conn_.disconnect();
    }

    // Moves the camera work from the opening of the editor to the start of the deal: selecting a
    // dealer then does nothing. `market_opened` keeps whichever version was set above.
    if (focus_on_deal) {
        events_.dealer_selected = [](main_view_map_panel&, geo_point) {};
        events_.deal_started = [](main_view_map_panel& m, geo_point pos) {
            m.bind_map_to(pos);
            m.map_animate_translate(m.home_location_.value_or(m.screen_.ui.map_tile->getCenter()), pos);
            set_tile_event(assets::tile_event_dealer_trade);
        };
    }
}

// The test covers a call before `set_up`, when the function is still empty and calling it would
// throw.
void main_view_map_panel::dealer_selected(geo_point where) {
    if (events_.dealer_selected) events_.dealer_selected(*this, where);
}

void main_view_map_panel::deal_started(geo_point where) {
    if (events_.deal_started) events_.deal_started(*this, where);
}

void main_view_map_panel::market_opened() {
    if (events_.market_opened) events_.market_opened(*this);
}

void main_view_map_panel::bind_map_to(geo_point where) {
    if (bind_behaviour_) bind_behaviour_->bindTo(*screen_.ui.map_tile, where);
}

// Compares the zoom that fits both points with the current one. With the map at 15 and a fitting
// zoom of 12, the camera goes to the midpoint at 12 and then to `p3`. If the fitting zoom is
// closer than the current one, the detour is left out. An equal zoom still takes both legs.
void main_view_map_panel::map_animate_translate(geo_point p1, geo_point p3) {
    auto& map = *screen_.ui.map_tile;
    double z = map.adjustZoomForRegion(p1, p3);
    if (z > map.getZoom()) {
        map.moveTo(p3, camera_zoom);
        return;
    }
    // First the view that shows both points, then on to the second.
    map.moveTo({(p1.latitude + p3.latitude) / 2, (p1.longitude + p3.longitude) / 2}, z);
    map.moveTo(p3, camera_zoom);
}

// --- the player's place ---

void main_view_map_panel::show_tile_names() {
    // Without a player or a tile the label is emptied, so no old name stays on it.
    auto player = velmora2::Player_GetInstance();
    auto tile = player ? player->getTileInfo() : velmora2::TileInfoPtr();
    // The names as the server gave them, on a plain label: nothing in them is read as mark-up.
    screen_.ui.geoname->set_text(tile ? tile->getCountryName() + "/" + tile->getLocationName() : std::string());
}

void main_view_map_panel::update_user_location(geo_point where) {
    show_tile_names();
    // Read before the assignment below: only the first placement brings the camera home, later
    // fixes move just the pin and the label.
    bool first = !home_location_;
    // Has to be set before `market_opened`, whose handler reads it for the camera's target.
    home_location_ = where;
    if (first) market_opened();
    screen_.ui.user_location_pin->setLocation(where);
}

bool main_view_map_panel::accuracy_circle_meets_tile(velmora2::tile_point fix, velmora2::tile_index tile, double r) {
    struct point {
        double x, y;
    };
    // The corners are shifted so that the fix is the origin; the circle test then needs only
    // distances from zero. The corners go round the tile, so neighbours in the array share an
    // edge.
    point p0{tile.x - fix.x, tile.y - fix.y};
    point corners[4] = {p0, {p0.x, p0.y + 1}, {p0.x + 1, p0.y + 1}, {p0.x + 1, p0.y}};
    for (int i = 0; i < 4; ++i) {
        // Each edge is written as p - s * d with s from 0 at p to 1 at q, and its squared length
        // set equal to r squared gives the quadratic in s. The modulo joins the last corner to the
        // first.
        point p = corners[i], q = corners[(i + 1) % 4];
        point d{p.x - q.x, p.y - q.y};
        double a = d.x * d.x + d.y * d.y;
        double b = -2 * (p.x * d.x + p.y * d.y);
        double c = p.x * p.x + p.y * p.y - r * r;
        double disc = b * b - 4 * a * c;
        // No real root: the line through this edge stays outside the circle. Going on would take
        // the root of a negative number.
        if (disc < 0) continue;
        double root = std::sqrt(disc);
        // A root counts only within the edge itself. For fix (11.2, 5.5), tile (10, 5) and r 0.3,
        // the right edge lies 0.2 away and is crossed about 0.22 either side of the fix's height,
        // so the answer is true.
        for (double s : {(-b + root) / (2 * a), (-b - root) / (2 * a)})
            if (s >= 0 && s <= 1) return true;
    }
    return false;
}

// The overlay is closed by the completion callback itself, while the label update is bound weakly:
// if the screen has gone, the overlay still closes and only the names are skipped.
void main_view_map_panel::send_position(const velmora2::geo_location& location) {
    auto busy = event_view::show();
    // The answer may have placed the player in a tile of other names.
    velmora2::native::network::update_geo_position(
        location, [busy, names = util::bind_weak(&screen_, [](main_view& v) { v.map().show_tile_names(); })] {
            event_view::close(busy);
            names();
        });
}

void main_view_map_panel::location_updated(const velmora2::geo_location& location, bool force) {
    auto player = velmora2::Player_GetInstance();
    // An invalid fix falls back to the player's stored location, and without a player to a default
    // point.
    geo_point where = location.valid ? geo_point{location.latitude, location.longitude}
                                     : (player ? player->getLocation() : geo_point{});
    update_user_location(where);
    // A forced fix skips the tile and accuracy checks below and goes straight to the server.
    if (force) {
        send_position(location);
        return;
    }
    auto tile = player ? player->getTileInfo() : velmora2::TileInfoPtr();
    if (!tile) return;
    int z = tile->getZoom();
    velmora2::tile_point fix = velmora2::tile_coordinates(where, z);
    // Prefers the tile remembered here over the player's own, which serves until one has been set.
    velmora2::tile_index current = current_tile_.value_or(tile->getTileIndex());
    bool outside = fix.x < current.x || fix.y < current.y || fix.x > current.x + 1 || fix.y > current.y + 1;
    if (outside) {
        double lat = where.latitude * velmora2::pi / 180;
        // Turns the accuracy from metres into tile widths: 2^z tiles span the circle of latitude,
        // which shrinks with cos(lat). At zoom 14 and 60 degrees a tile is about 1.22 km wide, so
        // an accuracy of 122 m gives r of about 0.1.
        double r = std::pow(2.0, z) * location.horizontal_accuracy / (2 * velmora2::pi * velmora2::earth_radius_m * std::cos(lat));
        // The fix could still lie in the current tile: a later, more accurate one decides.
        if (accuracy_circle_meets_tile(fix, current, r)) return;
    }
    // The whole part of the tile coordinates names the tile that holds the fix: 8801.37 lies in
    // tile 8801.
    velmora2::tile_index next{static_cast<int>(std::floor(fix.x)), static_cast<int>(std::floor(fix.y))};
    if (next == current) return;
    // Remembered before the request goes out, so further fixes in the same tile do not send again
    // while the answer is pending.
    current_tile_ = next;
    send_position(location);
}

void main_view_map_panel::update_tile_scale() {
    auto player = velmora2::Player_GetInstance();
    // HD needs the feature to allow it, a player, and level 4 or more; otherwise the scale is 4.
    // The result is computed only on a call, so a level change needs a new one.
    bool hd = !hd_tiles_disabled_ && player && player->getLevel() >= 4;
    screen_.ui.map_tile->set_tile_scale(hd ? 2.0 : 4.0);
}

void main_view_map_panel::follow_location() {
    // The callback captures the panel, so the connection is held in a member that ends with it.
    location_update_conn_ =
        engine::locations().update_signal.connect_scoped([this](const engine::location& l) { location_updated(l, false); });
}

void main_view_map_panel::stop_following() { location_update_conn_.disconnect(); }

// --- dealers and locks ---

void main_view_map_panel::on_shops_network_changed() {
    std::vector<native::dealer_entry> dealers;
    // The whole list is rebuilt from the network on each change and handed over in one piece, so
    // nothing has to track single dealers.
    for (const auto& shop : velmora2::ShopsNetwork().getShops()) dealers.push_back({shop.owner_id, shop.where, shop.kind});
    screen_.ui.dealers_overlay->reloadDealersNetwork(std::move(dealers));
}

void main_view_map_panel::on_contact_selected(const std::string& profile_id) {
    auto& profiles = velmora2::ProfileDatabase();
    // An unknown id ends here, before a profile is asked for.
    if (!profiles.hasProfile(profile_id)) return;
    auto profile = profiles.get(profile_id);
    // Only a real player has a private chat; the game's own dealers do nothing.
    if (!profile || !profile->isPlayer()) return;
    screen_.nav().open_chat(profile_id);
}

// --- runners ---

void main_view_map_panel::on_couriers_changed() {
    // Works in two passes: first every runner the player has is refreshed and noted, then pins
    // whose id was not noted are taken away. Without a player nothing is noted, so all pins go.
    auto player = velmora2::Player_GetInstance();
    std::set<int> present;
    if (player) {
        for (int i = 0; i < player->getCouriersCount(); ++i) {
            auto courier = player->getCourierAt(i);
            if (!courier) continue;
            present.insert(courier->getId());
            on_courier_state_changed(*courier);
        }
    }
    // A runner the player no longer has takes its pin along.
    for (int id : std::set<int>(courier_pins_))
        if (!present.count(id)) {
            screen_.ui.dealers_overlay->removeCourier(id);
            // Erasing here is possible because the loop walks a copy of the set; erasing from the
            // set being walked would invalidate its iterator.
            courier_pins_.erase(id);
        }
}

void main_view_map_panel::on_courier_state_changed(const velmora2::Courier& courier) {
    auto& overlay = *screen_.ui.dealers_overlay;
    // An idle runner has no pin, so both the overlay and the set forget it.
    if (courier.getState() == velmora2::CourierStateNotOccupied) {
        overlay.removeCourier(courier.getId());
        courier_pins_.erase(courier.getId());
        return;
    }
    // The pin stands where the deal takes the runner; without a place, at the player's.
    velmora2::geo_point where =
        courier.getDealLocation().value_or(home_location_.value_or(screen_.ui.user_location_pin->location()));
    overlay.addCourier(courier.getId(), where);
    // The set has to match the overlay, as `on_couriers_changed` finds the pins to remove through
    // it. A repeated insert of the same id changes nothing.
    courier_pins_.insert(courier.getId());
}

// --- locks ---

void main_view_map_panel::set_interactive(bool interactive) { screen_.ui.map_tile->set_input_enabled(interactive); }
// Writes the same input switch as `set_interactive`, and no count is kept here: the last call
// decides, so one unlock undoes several locks.
void main_view_map_panel::lock_map() { screen_.ui.map_tile->set_input_enabled(false); }
void main_view_map_panel::unlock_map() { screen_.ui.map_tile->set_input_enabled(true); }
// Separate from the input switch above: releasing one kind of lock does not call the release of
// the other.
void main_view_map_panel::lock_map_move() { screen_.ui.map_tile->lock_move(); }
void main_view_map_panel::unlock_map_move() { screen_.ui.map_tile->unlock_move(); }

}  // namespace ui
