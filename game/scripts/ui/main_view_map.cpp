// The main screen's map: its behaviour and events from the client features, the camera, the
// player's pin and location bar, the tile the server placed the player in and when to tell the
// server of a move, the tile scale, the dealers network and the tap on a dealer's contact.

#include <cmath>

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

void main_view::setup_map_events() {
    auto& features = velmora2::ClientFeatures();
    bool scroll_lock = features.getState(assets::feature_scroll_lock, true);
    bool focus_on_deal = features.getState(assets::feature_dealer_focus_on_deal, false);
    hd_tiles_disabled_ = features.getState(assets::feature_disable_hd_tiles, true);

    map_events.dealer_selected = [](main_view& v, geo_point pos) {
        v.map_animate_translate(v.home_location.value_or(v.ui.map_tile->getCenter()), pos);
        set_tile_event(assets::tile_event_dealer_trade);
    };
    map_events.deal_started = [](main_view&, geo_point) {};
    map_events.market_opened = [](main_view& v) {
        set_tile_event(assets::tile_event_home);
        if (v.home_location) v.map_animate_translate(v.ui.map_tile->getCenter(), *v.home_location);
    };

    if (scroll_lock) {
        bind_behaviour = std::make_shared<native::bind_to_location_behaviour>();
        ui.map_tile->set_behaviour(bind_behaviour);
        focus_conn_ = dealers_overlay->FocusChanged.connect_scoped(
            [this](engine::vec2 point) { bind_map_to(ui.map_tile->unproject(point)); });
        map_events.market_opened = [](main_view& v) {
            set_tile_event(assets::tile_event_home);
            if (!v.home_location) return;
            v.bind_map_to(*v.home_location);
            v.map_animate_translate(v.ui.map_tile->getCenter(), *v.home_location);
        };
    } else {
        bind_behaviour = nullptr;
        ui.map_tile->set_behaviour(std::make_shared<native::free_scroll_behaviour>());
        focus_conn_.disconnect();
    }

    if (focus_on_deal) {
        map_events.dealer_selected = [](main_view&, geo_point) {};
        map_events.deal_started = [](main_view& v, geo_point pos) {
            v.bind_map_to(pos);
            v.map_animate_translate(v.home_location.value_or(v.ui.map_tile->getCenter()), pos);
            set_tile_event(assets::tile_event_dealer_trade);
        };
    }
}

void main_view::bind_map_to(geo_point where) {
    if (bind_behaviour) bind_behaviour->bindTo(*ui.map_tile, where);
}

void main_view::map_animate_translate(geo_point p1, geo_point p3) {
    auto& map = *ui.map_tile;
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

void main_view::show_tile_names() {
    auto player = velmora2::Player_GetInstance();
    auto tile = player ? player->getTileInfo() : velmora2::TileInfoPtr();
    // The names as the server gave them, on a plain label: nothing in them is read as mark-up.
    ui.geoname->set_text(tile ? tile->getCountryName() + "/" + tile->getLocationName() : std::string());
}

void main_view::update_user_location(geo_point where) {
    show_tile_names();
    bool first = !home_location;
    home_location = where;
    if (first && map_events.market_opened) map_events.market_opened(*this);
    user_location_pin->setLocation(where);
}

bool main_view::accuracy_circle_meets_tile(velmora2::tile_point fix, velmora2::tile_index tile, double r) {
    struct point {
        double x, y;
    };
    point p0{tile.x - fix.x, tile.y - fix.y};
    point corners[4] = {p0, {p0.x, p0.y + 1}, {p0.x + 1, p0.y + 1}, {p0.x + 1, p0.y}};
    for (int i = 0; i < 4; ++i) {
        point p = corners[i], q = corners[(i + 1) % 4];
        point d{p.x - q.x, p.y - q.y};
        double a = d.x * d.x + d.y * d.y;
        double b = -2 * (p.x * d.x + p.y * d.y);
        double c = p.x * p.x + p.y * p.y - r * r;
        double disc = b * b - 4 * a * c;
        if (disc < 0) continue;
        double root = std::sqrt(disc);
        for (double s : {(-b + root) / (2 * a), (-b - root) / (2 * a)})
            if (s >= 0 && s <= 1) return true;
    }
    return false;
}

void main_view::send_position(const velmora2::geo_location& location) {
    auto busy = event_view::show();
    // The answer may have placed the player in a tile of other names.
    velmora2::network::update_geo_position(location, [busy, names = util::bind_weak(this, &main_view::show_tile_names)] {
        event_view::close(busy);
        names();
    });
}

void main_view::location_updated(const velmora2::geo_location& location, bool force) {
    auto player = velmora2::Player_GetInstance();
    geo_point where = location.valid ? geo_point{location.latitude, location.longitude}
                                     : (player ? player->getLocation() : geo_point{});
    update_user_location(where);
    if (force) {
        send_position(location);
        return;
    }
    auto tile = player ? player->getTileInfo() : velmora2::TileInfoPtr();
    if (!tile) return;
    int z = tile->getZoom();
    velmora2::tile_point fix = velmora2::tile_coordinates(where, z);
    velmora2::tile_index current = current_tile.value_or(tile->getTileIndex());
    bool outside = fix.x < current.x || fix.y < current.y || fix.x > current.x + 1 || fix.y > current.y + 1;
    if (outside) {
        double lat = where.latitude * velmora2::pi / 180;
        double r = std::pow(2.0, z) * location.horizontal_accuracy / (2 * velmora2::pi * velmora2::earth_radius_m * std::cos(lat));
        // The fix could still lie in the current tile: a later, more accurate one decides.
        if (accuracy_circle_meets_tile(fix, current, r)) return;
    }
    velmora2::tile_index next{static_cast<int>(std::floor(fix.x)), static_cast<int>(std::floor(fix.y))};
    if (next == current) return;
    current_tile = next;
    send_position(location);
}

void main_view::update_tile_scale() {
    auto player = velmora2::Player_GetInstance();
    bool hd = !hd_tiles_disabled_ && player && player->getLevel() >= 4;
    ui.map_tile->set_tile_scale(hd ? 2.0 : 4.0);
}

// --- dealers and locks ---

void main_view::on_shops_network_changed() {
    std::vector<native::dealer_entry> dealers;
    for (const auto& shop : velmora2::ShopsNetwork().getShops()) dealers.push_back({shop.owner_id, shop.where, shop.kind});
    dealers_overlay->reloadDealersNetwork(std::move(dealers));
}

void main_view::on_contact_selected(const std::string& profile_id) {
    auto& profiles = velmora2::ProfileDatabase();
    if (!profiles.hasProfile(profile_id)) return;
    auto profile = profiles.get(profile_id);
    // Only a real player has a private chat; the game's own dealers do nothing.
    if (!profile || !profile->isPlayer()) return;
    nav().open_chat(profile_id);
}

void main_view::lock_map() { ui.map_tile->set_input_enabled(false); }
void main_view::unlock_map() { ui.map_tile->set_input_enabled(true); }
void main_view::lock_map_move() { ui.map_tile->lock_move(); }
void main_view::unlock_map_move() { ui.map_tile->unlock_move(); }

}  // namespace ui
