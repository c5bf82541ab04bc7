/*
 * Draws a city map that converts between geographic points and screen points, and keeps markers on
 * it at their places. Moves and drags end in moveTo, which clamps the zoom, stores the centre and
 * notifies center_changed; layout then projects the pin and the overlay's markers again from that
 * centre. A behaviour object decides whether drags or the player's location move the map. The
 * dealers overlay must be a child of the map to project its markers. It turns taps into signals,
 * and its per-frame step runs down loot delays, path times and scale animations. Completion
 * routines may call back into the overlay, so its lists are brought up to date before a finished
 * item's routine runs.
 */
#include "native/widgets/map.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_loop.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"
#include "native/core/world.hpp"

namespace velmora2::native {

namespace dump_text = engine::dump_text;
using engine::rect;
using engine::vec2;

namespace {

std::string point_text(geo_point p) { return dump_text::number(p.latitude) + "," + dump_text::number(p.longitude); }

std::string screen_text(vec2 p) { return dump_text::number(p.x) + "," + dump_text::number(p.y); }

// Size of a marker without a texture, before its scale is applied.
constexpr vec2 marker_size{0.06, 0.04};

// A pin's child name: what it stands for. A dealer goes by the nickname the core knows for its
// profile (the name its offers show), else by the profile id.
std::string pin_name(overlay_marker::marker_kind k, const std::string& key) {
    using kind = overlay_marker::marker_kind;
    switch (k) {
        case kind::dealer: {
            // The lookup happens once, when the marker is added. A nickname learned later shows
            // only after reloadDealersNetwork has built the dealers' markers again.
            auto profile = velmora2::ProfileDatabase().get(key);
            return "pin:" + (profile && !profile->getNickname().empty() ? profile->getNickname() : key);
        }
        case kind::deal: return "deal:" + key;
        case kind::quest: return "quest:" + key;
        case kind::loot: return "loot:" + key;
    }
    return key;
}

}  // namespace

// --- behaviours ---

void bind_to_location_behaviour::location_changed(map_widget& map, geo_point where) {
    // The current zoom is passed on, because moveTo without one goes to default_zoom.
    if (bound_) map.moveTo(where, map.getZoom());
}

// Turns binding on even if bindToLocation(false) had turned it off, keeps the point for
// bound_point, and moves the map at its current zoom.
void bind_to_location_behaviour::bindTo(map_widget& map, geo_point where) {
    bound_ = true;
    point_ = where;
    map.moveTo(where, map.getZoom());
}

// --- pin ---

void user_location_pin::setLocation(geo_point where) {
    location_ = where;
    invalidate();
}

void user_location_pin::setRingsEnabled(bool on) { rings_ = on; }

void user_location_pin::set_texture(std::string id) {
    texture_ = std::move(id);
    invalidate();
}

vec2 user_location_pin::content_size() const { return engine::widget_toolkit().texture(texture_).size; }

void user_location_pin::describe(std::string& line) const {
    dump_text::add(line, "at " + point_text(location_));
    if (rings_) dump_text::add(line, "rings");
    dump_text::add_texture(line, texture_);
}

const engine::widget_kind& user_location_pin::registered_kind() {
    using namespace engine;
    // Built on the first call and kept from then on. The base kind and the pointers to it stay
    // valid because each is a function-local static too.
    static const widget_kind kind{"user_location_pin", &widget::registered_kind(), &make_kind<user_location_pin>,
                                  {member_property<&user_location_pin::setRingsEnabled>("rings"),
                                   member_property<&user_location_pin::set_texture>("texture")}};
    return kind;
}

// --- map ---

void map_widget::set_viewport(rect r) {
    viewport_ = r;
    invalidate();
}

void map_widget::set_view_center(vec2 c) {
    view_center_ = c;
    invalidate();
}

// Both the centre and the zoom are stored before listeners are notified, so a listener that reads
// getCenter or getZoom sees the new view. The zoom is clamped to 2..19, the centre is taken as
// given, and listeners are notified even when nothing changed.
void map_widget::moveTo(geo_point where, double zoom) {
    center_ = where;
    zoom_ = std::clamp(zoom, min_zoom, max_zoom);
    invalidate();
    center_changed.notify(center_);
}

// Each zoom level halves the span: zoom 15 shows 360 / 32768, about 0.011 degrees, and zoom 14
// about 0.022.
double map_widget::degrees_across() const { return 360.0 / std::pow(2.0, zoom_); }

double map_widget::adjustZoomForRegion(geo_point a, geo_point b) const {
    double aspect = viewport_.size.x > 0 ? viewport_.size.y / viewport_.size.x : 1;
    double span_lon = std::abs(a.longitude - b.longitude);
    // The lower bound keeps a viewport of no height from dividing by zero.
    double span_lat = std::abs(a.latitude - b.latitude) / std::max(aspect, 1e-6);
    double span = std::max(span_lon, span_lat);
    // Two equal points have no span to fit, and the division below would fail, so the closest zoom
    // is used.
    if (span <= 0) return max_zoom;
    return std::clamp(std::floor(std::log2(360.0 / span)), min_zoom, max_zoom);
}

// A degree of latitude takes the same fraction of the viewport's width as a degree of
// longitude; drawn in the map's own units (its top-left at (0, 0)).
vec2 map_widget::project_local(geo_point where) const {
    double per_degree = viewport_.size.x / degrees_across();
    vec2 c{viewport_.origin.x + view_center_.x * viewport_.size.x, viewport_.origin.y + view_center_.y * viewport_.size.y};
    // Screen y grows downwards while latitude grows northwards, hence the minus. With the default
    // viewport and zoom 15 a degree is about 91 units, so a point 0.001 degrees east of the centre
    // lands at x = 0.5 + 0.091 = 0.591.
    return {c.x + (where.longitude - center_.longitude) * per_degree, c.y - (where.latitude - center_.latitude) * per_degree};
}

// The exact inverse of project_local: a change to the scale or the signs in one must be made in
// the other. A viewport of no width has no scale, so the map's centre is returned.
geo_point map_widget::unproject_local(vec2 p) const {
    double per_degree = viewport_.size.x / degrees_across();
    if (per_degree <= 0) return center_;
    vec2 c{viewport_.origin.x + view_center_.x * viewport_.size.x, viewport_.origin.y + view_center_.y * viewport_.size.y};
    return {center_.latitude - (p.y - c.y) / per_degree, center_.longitude + (p.x - c.x) / per_degree};
}

vec2 map_widget::project(geo_point where) const { return map_to_root(project_local(where)); }

// Undoes the widget's position and scale on the screen: the offset from its top-left corner is
// multiplied by its own size over its size on the screen. An axis of zero size gives coordinate 0
// instead of a division by zero.
geo_point map_widget::unproject(vec2 screen_point) const {
    rect r = screen_rect();
    vec2 size = geometry().size;
    vec2 local{size.x > 0 && r.size.x > 0 ? (screen_point.x - r.origin.x) * size.x / r.size.x : 0,
               size.y > 0 && r.size.y > 0 ? (screen_point.y - r.origin.y) * size.y / r.size.y : 0};
    return unproject_local(local);
}

void map_widget::set_grid_opacity(double o) { grid_opacity_ = std::clamp(o, 0.0, 1.0); }

void map_widget::set_tile_scale(double s) { tile_scale_ = s; }

// The old pin leaves the children before the new one is stored, since pin_ is what tells which
// child to remove. Null leaves the map without a pin.
void map_widget::set_pin(std::shared_ptr<user_location_pin> pin) {
    if (pin_) remove_child(*pin_);
    pin_ = std::move(pin);
    if (pin_) add_child(pin_);
}

void map_widget::add_overlay(engine::widget_ptr overlay) {
    overlays_.push_back(overlay);
    add_child(overlay);
    if (pin_) add_child(pin_);  // the pin stays on top
}

void map_widget::location_changed(geo_point where) {
    if (behaviour_) behaviour_->location_changed(*this, where);
}

// An unlock without a matching lock is ignored, so the count never goes below zero and a later
// lock still holds.
void map_widget::unlock_move() {
    if (move_locks_ > 0) --move_locks_;
}

void map_widget::touch_began(vec2 point) {
    dragging_ = true;
    last_touch_ = point;
}

void map_widget::touch_moved(vec2 point) {
    // The last point is followed even while the map may not move. When a lock is released in the
    // middle of a drag, the map goes on from the finger's present place instead of jumping by the
    // whole distance covered meanwhile. A map without a behaviour does not scroll.
    if (!dragging_ || move_locked() || !behaviour_ || !behaviour_->scrolls()) {
        last_touch_ = point;
        return;
    }
    // Both points are converted with the same centre, before moveTo changes it, so their
    // difference is the finger's travel in degrees. The centre moves the opposite way, which keeps
    // the ground under the finger: a drag to the east moves the centre west.
    geo_point from = unproject(last_touch_), to = unproject(point);
    last_touch_ = point;
    moveTo({center_.latitude - (to.latitude - from.latitude), center_.longitude - (to.longitude - from.longitude)}, zoom_);
}

void map_widget::touch_ended(vec2 point, bool /*inside*/) {
    // The last stretch is applied while dragging_ is still set; touch_moved would ignore it
    // afterwards.
    touch_moved(point);
    dragging_ = false;
}

void map_widget::arrange_children(const rect& content) {
    for (const auto& c : children()) {
        if (c == pin_) {
            vec2 size = c->preferred_size();
            vec2 at = project_local(pin_->location());
            // The pin stands on its place: the middle of its bottom edge is at the projected
            // point. Other children fill the whole content area.
            place_child(*c, rect{{at.x - size.x / 2, at.y - size.y}, size});
        } else {
            place_child(*c, content);
        }
    }
}

void map_widget::describe(std::string& line) const {
    dump_text::add(line, "centre " + point_text(center_) + " zoom " + dump_text::number(zoom_));
    dump_text::add(line, "viewport " + screen_text(viewport_.origin) + " " + screen_text(viewport_.size));
    dump_text::add(line, "view centre " + screen_text(view_center_));
    // The grid, tile scale, input and lock are written only when they differ from their defaults.
    if (grid_opacity_ != 1) dump_text::add(line, "grid " + dump_text::number(grid_opacity_));
    if (tile_scale_ != 1) dump_text::add(line, "tile scale " + dump_text::number(tile_scale_));
    if (behaviour_) dump_text::add(line, behaviour_->name());
    if (!input_) dump_text::add(line, "no input");
    if (move_locked()) dump_text::add(line, "move locked");
}

const engine::widget_kind& map_widget::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"map_widget", &widget::registered_kind(), &make_kind<map_widget>,
                                  {member_property<&map_widget::set_viewport>("viewport"),
                                   member_property<&map_widget::set_view_center>("view_center"),
                                   member_property<&map_widget::set_grid_opacity>("grid_opacity"),
                                   member_property<&map_widget::set_tile_scale>("tile_scale"),
                                   member_property<&map_widget::set_input_enabled>("input")}};
    return kind;
}

// --- overlay markers ---

void overlay_marker::touch_ended(vec2 /*point*/, bool inside) {
    if (inside && on_tap) on_tap();
}

vec2 overlay_marker::content_size() const {
    // The scale changes the preferred size itself, so a scaled marker needs a new layout to show
    // it.
    vec2 s = texture_.empty() ? marker_size : engine::widget_toolkit().texture(texture_).size;
    return s * marker_scale_;
}

void overlay_marker::describe(std::string& line) const {
    // Indexed by the value of marker_kind, so the order here must match the enum's.
    static const char* names[] = {"dealer", "deal", "quest", "loot"};
    dump_text::add(line, std::string(names[static_cast<int>(kind_)]) + " " + dump_text::quoted(key_));
    dump_text::add(line, "at " + point_text(where_));
    if (marker_scale_ != 1) dump_text::add(line, "scale " + dump_text::number(marker_scale_));
    if (boosted_) dump_text::add(line, "boosted");
    // Three states: unset for an ordinary deal, true for buying and false for selling.
    if (tutorial_purchasing_) dump_text::add(line, *tutorial_purchasing_ ? "tutorial buying" : "tutorial selling");
    if (path_left_ > 0) dump_text::add(line, "path shown");
    dump_text::add_texture(line, texture_);
}

const engine::widget_kind& overlay_marker::registered_kind() {
    using namespace engine;
    // No make function is given, unlike the other kinds: a marker needs its kind, key and place to
    // be constructed.
    static const widget_kind kind{"overlay_marker", &widget::registered_kind(), nullptr, {}};
    return kind;
}

// --- dealers overlay ---

dealers_overlay::dealers_overlay() {
    // The callback uses this, so the connection must not outlive the overlay. frame_ is the last
    // member and so is destroyed first, before the lists the callback works on.
    frame_ = engine::frames().connect_scoped([this](double dt) { frame(dt); });
}

// Null when the overlay has no parent or its parent is not a map; callers handle both.
const map_widget* dealers_overlay::map() const { return dynamic_cast<const map_widget*>(parent()); }
map_widget* dealers_overlay::map() { return dynamic_cast<map_widget*>(parent()); }

std::shared_ptr<overlay_marker> dealers_overlay::add_marker(overlay_marker::marker_kind k, std::string key, geo_point where) {
    auto m = std::make_shared<overlay_marker>(k, std::move(key), where);
    m->set_id(pin_name(k, m->key()));
    add_child(m);
    return m;
}

// Adding a known deal again only moves its marker, which keeps its scale, boost and tap handler.
void dealers_overlay::addCourier(int courier_id, geo_point where) {
    if (auto it = couriers_.find(courier_id); it != couriers_.end()) {
        it->second->set_where(where);
        return;
    }
    auto m = add_marker(overlay_marker::marker_kind::deal, std::to_string(courier_id), where);
    m->on_tap = [this, courier_id] {
        // A pin that is being collected (it scales) takes no taps until its animations end.
        if (scaling_courier(courier_id)) return;
        // Without a filter each deal answers; with one, only the deals added to it do.
        if (!filter_ || filter_->accepts(courier_id)) DealSelected.notify(courier_id);
    };
    couriers_[courier_id] = m;
}

void dealers_overlay::addTutorialCourier(const Courier& courier, bool purchasing) {
    const map_widget* m = map();
    const geo_point where = courier.getDealLocation().value_or(m ? m->getCenter() : geo_point{});
    addCourier(courier.getId(), where);
    // The marker exists at this point, since addCourier has just added or moved it.
    marker_of_courier(courier.getId())->set_tutorial_deal(purchasing);
}

void dealers_overlay::animatePathToDeal(int courier_id) {
    auto marker = marker_of_courier(courier_id);
    if (!marker) return;
    marker->set_path_left(path_animation_time);
    // Each call adds an entry, so a deal animated twice is listed twice.
    animated_paths_.push_back(courier_id);
    // The path runs from the player's pin to the deal: the map shows both ends.
    map_widget* m = map();
    if (!m) return;
    const geo_point from = m->pin() ? m->pin()->location() : m->getCenter();
    const geo_point to = marker->where();
    // One zoom level out of the closest fit: both ends stand well inside the view, clear of
    // what lies over its edges.
    const double zoom = std::min(m->getZoom(), m->adjustZoomForRegion(from, to) - 1);
    // The view is centred between the two ends and only ever zooms out: from zoom 15 with a
    // closest fit of 14 it goes to 13, while a map already at 12 stays at 12. A result below
    // min_zoom is clamped by moveTo.
    m->moveTo({(from.latitude + to.latitude) / 2, (from.longitude + to.longitude) / 2}, zoom);
}

void dealers_overlay::set_only_courier_taps(std::optional<int> courier_id) {
    if (!courier_id) return setInputFilter(nullptr);
    // A new filter is made on each call, so the deal replaces those allowed before instead of
    // joining them.
    auto filter = std::make_shared<dealers_overlay_deals_input_filter>();
    filter->add(*this, *courier_id);
    setInputFilter(std::move(filter));
}

void dealers_overlay_deals_input_filter::add(const dealers_overlay&, int courier_id) {
    // A deal added twice is kept once.
    if (!accepts(courier_id)) couriers_.push_back(courier_id);
}

bool dealers_overlay_deals_input_filter::accepts(int courier_id) const {
    return std::find(couriers_.begin(), couriers_.end(), courier_id) != couriers_.end();
}

void dealers_overlay::removeCourier(int courier_id) {
    auto it = couriers_.find(courier_id);
    if (it == couriers_.end()) return;
    remove_child(*it->second);
    couriers_.erase(it);
    // Its animations end now, each with its routine (which may start another: with the pin
    // gone that one ends at once too).
    std::vector<std::function<void()>> ended;
    // The routines are only gathered here and run after the loop, because one that starts or ends
    // an animation changes scalings_ and would invalidate the iterator.
    for (auto s = scalings_.begin(); s != scalings_.end();) {
        if (s->courier_id != courier_id) {
            ++s;
            continue;
        }
        if (s->done) ended.push_back(std::move(s->done));
        s = scalings_.erase(s);
    }
    for (auto& done : ended) done();
}

bool dealers_overlay::scaling_courier(int courier_id) const {
    return std::any_of(scalings_.begin(), scalings_.end(), [courier_id](const scaling& s) { return s.courier_id == courier_id; });
}

bool dealers_overlay::has_courier(int courier_id) const { return couriers_.count(courier_id) != 0; }

void dealers_overlay::dealBoosted(int courier_id) {
    if (auto m = marker_of_courier(courier_id)) m->set_boosted(true);
}

void dealers_overlay::dealScaleAnimation(int courier_id, double scale, std::function<void()> done) {
    auto m = marker_of_courier(courier_id);
    // An unknown deal has nothing to animate, but its routine still runs, at once, so a caller
    // that waits for it can go on.
    if (!m) {
        if (done) done();
        return;
    }
    // Starts from the marker's present scale, so a new animation does not jump back to the
    // original size.
    scalings_.push_back({courier_id, m->marker_scale(), scale, 0, std::move(done)});
}

void dealers_overlay::addQuest(const std::string& quest_id, geo_point where) {
    if (auto it = quests_.find(quest_id); it != quests_.end()) {
        it->second->set_where(where);
        return;
    }
    auto m = add_marker(overlay_marker::marker_kind::quest, quest_id, where);
    m->on_tap = [this, quest_id] {
        // An installed filter silences quests altogether, since it lists only deals.
        if (!filter_) QuestSelected.notify(quest_id);
    };
    quests_[quest_id] = m;
}

void dealers_overlay::removeQuest(const std::string& quest_id) {
    auto it = quests_.find(quest_id);
    if (it == quests_.end()) return;
    remove_child(*it->second);
    quests_.erase(it);
}

bool dealers_overlay::has_quest(const std::string& quest_id) const { return quests_.count(quest_id) != 0; }

// Replaces the whole set: the old markers leave the children before the list that finds them is
// cleared. An empty vector removes all dealers.
void dealers_overlay::reloadDealersNetwork(std::vector<dealer_entry> dealers) {
    for (const auto& m : dealers_) remove_child(*m);
    dealers_.clear();
    for (auto& d : dealers) {
        auto m = add_marker(overlay_marker::marker_kind::dealer, d.profile_id, d.where);
        m->on_tap = [this, id = d.profile_id] {
            if (!filter_) ContactSelected.notify(id);
        };
        dealers_.push_back(m);
    }
}

std::shared_ptr<overlay_marker> dealers_overlay::marker_of_courier(int courier_id) const {
    auto it = couriers_.find(courier_id);
    return it == couriers_.end() ? nullptr : it->second;
}

vec2 dealers_overlay::getDealLootEmmiterPos(int courier_id) const {
    auto m = marker_of_courier(courier_id);
    return m ? m->screen_rect().center() : screen_rect().center();
}

vec2 dealers_overlay::getQuestLootEmmiterPos(const std::string& quest_id) const {
    auto it = quests_.find(quest_id);
    return it == quests_.end() ? screen_rect().center() : it->second->screen_rect().center();
}

void dealers_overlay::dropLoot(loot_item item) {
    const map_widget* m = map();
    // The screen point is turned into a place on the ground, so the loot stays there when the map
    // moves or zooms afterwards.
    geo_point where = m ? m->unproject(item.origin) : geo_point{};
    auto marker = add_marker(overlay_marker::marker_kind::loot, item.id.empty() ? item.text : item.id, where);
    marker->set_texture(item.texture);
    if (!item.sound.empty()) engine::sounds().play(item.sound);
    // Read before the item is moved into the list on the next line.
    double left = item.delay;
    loot_.push_back({std::move(item), marker, left});
    // Holds a plain pointer, because a shared one would make the marker own itself through its own
    // handler. The entry is looked up at the tap, since indices shift as other loot is collected,
    // and the loop returns at once because collect changes the list. Loot does not consult the
    // input filter.
    marker->on_tap = [this, raw = marker.get()] {
        for (std::size_t i = 0; i < loot_.size(); ++i)
            if (loot_[i].marker.get() == raw) return collect(i);
    };
}

// The pointers refer into loot_ and hold only until loot is next dropped or collected.
std::vector<const loot_item*> dealers_overlay::dropped_loot() const {
    std::vector<const loot_item*> out;
    for (const auto& d : loot_) out.push_back(&d.item);
    return out;
}

// The entry is taken out of the list before its routine runs. The routine can therefore drop or
// collect other loot, and cannot collect this item a second time.
void dealers_overlay::collect(std::size_t index) {
    dropped d = std::move(loot_[index]);
    loot_.erase(loot_.begin() + static_cast<std::ptrdiff_t>(index));
    remove_child(*d.marker);
    if (d.item.routine) d.item.routine();
}

// The list is checked again after each item, so loot that a routine drops is collected in the same
// call.
void dealers_overlay::collectLoot() {
    while (!loot_.empty()) collect(0);
}

void dealers_overlay::frame(double dt) {
    // Goes by index because a collected item's routine may change loot_. After a collection the
    // index stays, as the next item has moved into its place. A delay of 2 s with steps of 0.5 s
    // leaves 1.5, 1.0, 0.5 and then 0, so the fourth step collects it.
    for (std::size_t i = 0; i < loot_.size();) {
        loot_[i].left -= dt;
        if (loot_[i].left <= 0) {
            collect(i);
            continue;
        }
        ++i;
    }
    for (const auto& [id, marker] : couriers_)
        if (marker->path_left() > 0) marker->set_path_left(std::max(0.0, marker->path_left() - dt));
    std::vector<std::function<void()>> done;
    for (auto it = scalings_.begin(); it != scalings_.end();) {
        it->elapsed += dt;
        // The share of the 0.2 s that has passed, capped at 1 so that a long frame does not
        // overshoot. Scaling from 1 to 0, after 0.05 s t is 0.25 and the scale is 0.75.
        double t = std::min(1.0, it->elapsed / 0.2);
        if (auto m = marker_of_courier(it->courier_id)) m->set_marker_scale(it->from + (it->to - it->from) * t);
        // set_marker_scale does not invalidate, so the overlay asks for the new layout itself.
        invalidate();
        if (t >= 1) {
            if (it->done) done.push_back(std::move(it->done));
            it = scalings_.erase(it);
        } else {
            ++it;
        }
    }
    // Run after the loop, as a routine may start an animation or remove a deal and so change
    // scalings_. The finished animation is already gone from the list by then.
    for (auto& d : done) d();
}

void dealers_overlay::arrange_children(const rect& content) {
    const map_widget* m = map();
    vec2 base = geometry().origin;  // the map's units, this overlay placed already
    for (const auto& c : children()) {
        auto* marker = dynamic_cast<overlay_marker*>(c.get());
        if (!marker || !m) {
            place_child(*c, content);
            continue;
        }
        vec2 size = marker->preferred_size();
        vec2 at = m->project_local(marker->where()) - base;
        // Markers are centred on their places, unlike the player's pin, which stands on its bottom
        // edge.
        place_child(*c, rect{{at.x - size.x / 2, at.y - size.y / 2}, size});
    }
}

void dealers_overlay::describe(std::string& line) const {
    dump_text::add(line, std::to_string(dealers_.size()) + " dealers " + std::to_string(couriers_.size()) + " deals " +
                             std::to_string(quests_.size()) + " quests " + std::to_string(loot_.size()) + " loot");
    if (filter_) {
        std::string only;
        for (int id : filter_->couriers()) only += (only.empty() ? "" : ",") + std::to_string(id);
        // A filter without deals is written as "none", which tells it apart from no filter, where
        // nothing is written.
        dump_text::add(line, "taps only deal " + (only.empty() ? std::string("none") : only));
    }
}

const engine::widget_kind& dealers_overlay::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"dealers_overlay", &widget::registered_kind(), &make_kind<dealers_overlay>, {}};
    return kind;
}

}  // namespace velmora2::native
