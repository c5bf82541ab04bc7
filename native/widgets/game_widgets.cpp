/*
 * Gives a family of on-screen widgets their state changes, timed effects and text descriptions.
 * Setters store plain values and refresh the texture or layout where the shown picture or size
 * depends on them. The effects share one timer, which counts up on the engine's frame signal and
 * calls back with a phase from 0 to 1 and then once at the end. Clicks and finished effects leave
 * as signals, sent after the widget's own state is updated, so a listener can read the new state.
 * Each describe adds its pieces to one line of text, and each registered_kind supplies the entry
 * that names the widget, its parent kind and its settable properties.
 */
#include "native/widgets/game_widgets.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_loop.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/toolkit.hpp"

namespace velmora2::native {

namespace dump_text = engine::dump_text;
using engine::vec2;

// --- timer ---

void frame_timer::start(double seconds) {
    length_ = std::max(0.0, seconds);
    elapsed_ = 0;
    running_ = true;
    frame_ = engine::frames().connect_scoped([this](double dt) {
        elapsed_ += dt;
        double phase = length_ > 0 ? std::min(1.0, elapsed_ / length_) : 1.0;
        if (tick) tick(phase);
        if (phase >= 1) {
            // The timer is put to rest before done is called, so done may start it again. In the
            // other order these two lines would stop the new run.
            running_ = false;
            frame_.disconnect();
            if (done) done();
        }
    });
}

// Ends the run without calling done; an owner that needs the ending must do that work itself, as
// the chase does in skip.
void frame_timer::stop() {
    running_ = false;
    frame_.disconnect();
}

// --- lock button ---

namespace {

// A shake: a few swings either way, fading out.
void sway(engine::widget& w, double phase) {
    // The sine makes three full swings over the run while its height falls in a straight line from
    // 0.01 to 0. At phase 1/12 the sine is 1 and the offset about 0.0092; at phase 0.5 any swing
    // is at most 0.005.
    w.set_offset({0.01 * (1 - phase) * std::sin(phase * 6 * 3.14159265358979), 0});
}

}  // namespace

// The callbacks are set once and serve every later shake. They hold a bare this, so the widget
// must stay at its address. Each tick overwrites the whole offset, and done leaves it at zero.
lock_button::lock_button() {
    shake_.tick = [this](double phase) { sway(*this, phase); };
    shake_.done = [this] { set_offset({0, 0}); };
}

// Picks the texture from the current lock state, as setLocked does, so the two can be called in
// either order.
void lock_button::set_pictures(std::string normal, std::string locked) {
    normal_ = std::move(normal);
    locked_picture_ = std::move(locked);
    set_texture(locked_ ? locked_picture_ : normal_);
}

void lock_button::setLocked(bool locked) {
    locked_ = locked;
    set_texture(locked_ ? locked_picture_ : normal_);
}

// A call during a shake starts it over from phase 0 and still adds to the count.
void lock_button::startShakeAnimation() {
    ++shakes_;
    shake_.start(shake_time);
}

vec2 lock_button::content_size() const { return engine::widget_toolkit().texture(texture()).size; }

// Parts in their resting state are left out. With three new items the line gets "new 3", or just
// "new" when the number display is off; a count of zero or less adds nothing.
void lock_button::describe(std::string& line) const {
    if (locked_) dump_text::add(line, "locked (level " + std::to_string(required_level_) + ")");
    if (new_items_ > 0) dump_text::add(line, number_display_ ? "new " + std::to_string(new_items_) : "new");
    if (shaking()) dump_text::add(line, "shaking");
    button::describe(line);
}

const engine::widget_kind& lock_button::registered_kind() {
    using namespace engine;
    // A local static is built on the first call and then shared. Asking the parent for its kind
    // inside the initializer makes sure the parent's entry exists first, whatever order the kinds
    // are requested in. The other registered_kind methods work the same way.
    static const widget_kind kind{"lock_button", &button::registered_kind(), &make_kind<lock_button>,
                                  {member_property<&lock_button::setRequiredLevel>("required_level"),
                                   member_property<&lock_button::setLocked>("locked"),
                                   member_property<&lock_button::set_number_display>("number_display")}};
    return kind;
}

// --- avatar ---

void avatar_widget::setAvatarSize(double size) {
    // content_size is a square of this side, so a change must invalidate the layout.
    size_ = size;
    invalidate();
}

double avatar_widget::side_of(Avatar_Size size) {
    switch (size) {
    case Avatar_SizeSmall:
        return 0.06;
    case Avatar_SizeNormal:
        return 0.1;
    case Avatar_SizeLarge:
        return 0.2;
    }
    // Reached only by a value outside the three enumerators, which gets the normal side.
    return 0.1;
}

// The address, profile id and image describe one source between them. Each of the three setters
// clears what the others left, so a stale profile id or image can't outlive a new source.
void avatar_widget::setUrl(std::string url) {
    url_ = std::move(url);
    profile_id_.clear();
    image_.reset();
}

// A null profile is accepted and leaves the avatar with no source at all.
void avatar_widget::setProfile(ProfilePtr profile) {
    url_ = profile ? profile->getAvatarUrl() : std::string();
    profile_id_ = profile ? profile->id() : std::string();
    image_.reset();
}

void avatar_widget::setImage(ImagePtr image) {
    image_ = std::move(image);
    url_.clear();
    profile_id_.clear();
}

void avatar_widget::describe(std::string& line) const {
    // An image takes precedence over the address. Its crop is written as position and then size,
    // so x 10, y 20, width 64 and height 48 reads "crop 10,20 64x48".
    if (image_) {
        std::string shown = "avatar image " + dump_text::quoted(image_->name());
        if (const auto& c = image_->crop())
            shown += " crop " + std::to_string(c->x) + "," + std::to_string(c->y) + " " + std::to_string(c->width) + "x" +
                     std::to_string(c->height);
        dump_text::add(line, shown);
    } else {
        dump_text::add(line, "avatar " + dump_text::quoted(url_));
        if (!profile_id_.empty()) dump_text::add(line, "of " + dump_text::quoted(profile_id_));
    }
    button::describe(line);
}

const engine::widget_kind& avatar_widget::registered_kind() {
    using namespace engine;
    // setAvatarSize is overloaded, so the cast is needed to choose the version taking a fraction;
    // a plain member address would be ambiguous here.
    static const widget_kind kind{"avatar_widget", &button::registered_kind(), &make_kind<avatar_widget>,
                                  {member_property<&avatar_widget::setUrl>("url"),
                                   member_property<static_cast<void (avatar_widget::*)(double)>(&avatar_widget::setAvatarSize)>("avatar_size")}};
    return kind;
}

// --- items ---

void item_icon::set_item(int item_id, std::string texture) {
    // The count is kept when the item changes; set_count has to be called if the new item needs
    // another one. The layout is invalidated because the size comes from the texture.
    item_id_ = item_id;
    texture_ = std::move(texture);
    invalidate();
}

vec2 item_icon::content_size() const { return engine::widget_toolkit().texture(texture_).size; }

void item_icon::describe(std::string& line) const {
    dump_text::add(line, "item " + std::to_string(item_id_));
    if (count_ > 0) dump_text::add(line, "x" + std::to_string(count_));
    dump_text::add_texture(line, texture_);
}

const engine::widget_kind& item_icon::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"item_icon", &widget::registered_kind(), &make_kind<item_icon>, {}};
    return kind;
}

item_widget::item_widget() {
    shake_.tick = [this](double phase) { sway(*this, phase); };
    shake_.done = [this] { set_offset({0, 0}); };
}

void item_widget::set_item(int item_id) {
    // Negative ids become 0, the value for no item. That case takes the same path below, so
    // downloaded fires for it too.
    item_id_ = std::max(0, item_id);
    ready_ = false;
    invalidate();
    // Assigning to arrival_ replaces a wait still pending from an earlier call, which is why two
    // calls before the next frame give one notification.
    arrival_ = engine::frames().connect_scoped([this](double) {
        // Disconnecting first makes this a one-time callback. ready_ is set before the signal so
        // that listeners already see image_ready as true, and a listener that sets another item
        // begins a fresh wait that nothing here cancels.
        arrival_.disconnect();
        ready_ = true;
        downloaded.notify();
    });
}

void item_widget::startShakeAnimation() {
    ++shakes_;
    shake_.start(shake_time);
}

void item_widget::describe(std::string& line) const {
    dump_text::add(line, item_id_ == 0 ? "no item" : "item " + std::to_string(item_id_));
    // Item 0 also waits a frame, but having no picture to load it isn't reported as loading.
    if (item_id_ != 0 && !ready_) dump_text::add(line, "loading");
    if (new_mark_) dump_text::add(line, "new");
    if (better_mark_) dump_text::add(line, "better");
    if (lock_) dump_text::add(line, "locked " + dump_text::quoted(*lock_));
    if (shaking()) dump_text::add(line, "shaking");
}

const engine::widget_kind& item_widget::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"item_widget", &widget::registered_kind(), &make_kind<item_widget>, {}};
    return kind;
}

// Only the unlock timer has a callback. The shake and equip timers run without any, which the
// timer allows, and serve just to measure time. The lock stays on through the delay and animation
// and drops when done runs, before unlocked is sent.
item_slot_widget::item_slot_widget(int slot_id) : slot_id_(slot_id) {
    unlock_.done = [this] {
        locked_ = false;
        unlocked.notify(*this);
    };
}

// An empty slot never keeps a texture, even if one is passed along with id 0. The signal is sent
// inside the call, so listeners must be connected beforehand. The size is fixed, so no layout
// refresh is needed.
void item_slot_widget::setItem(int item_id, std::string texture) {
    item_id_ = std::max(0, item_id);
    texture_ = item_id_ == 0 ? std::string() : std::move(texture);
    downloaded.notify();
}

void item_slot_widget::startShakeAnimation() {
    ++shakes_;
    shake_.start(lock_button::shake_time);
}

void item_slot_widget::startEquipAnimation() {
    ++equips_;
    equip_.start(unlock_time);
}

// Delay and animation are one timer run: a delay of 1 gives 1.6 seconds in total, and a negative
// delay counts as 0. Calling again restarts the whole wait.
void item_slot_widget::startUnlockAnimation(double delay) { unlock_.start(std::max(0.0, delay) + unlock_time); }

void item_slot_widget::describe(std::string& line) const {
    dump_text::add(line, "slot " + std::to_string(slot_id_));
    dump_text::add(line, empty() ? "empty" : "item " + std::to_string(item_id_));
    // The unlock timer is looked at only while the slot is locked, since setLocked can open the
    // slot without stopping that timer.
    if (locked_) dump_text::add(line, unlocking() ? "unlocking" : "locked");
    if (new_mark_) dump_text::add(line, "new");
    if (delivery_) dump_text::add(line, "delivery " + dump_text::number(*delivery_));
    if (delivering_ >= 0) dump_text::add(line, "delivering " + std::to_string(delivering_));
    if (toggled_) dump_text::add(line, "toggled");
    dump_text::add_texture(line, texture_);
    button::describe(line);
}

const engine::widget_kind& item_slot_widget::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"item_slot_widget", &button::registered_kind(), &make_kind<item_slot_widget>,
                                  {member_property<&item_slot_widget::setLocked>("locked")}};
    return kind;
}

// Builds one row of three containers: the left column, the right column and the tab strip. Slots
// and tabs are added later to the containers' own layouts, not to the outer row.
item_slots_tab::item_slots_tab() {
    left_ = std::make_shared<engine::widget>();
    left_->set_layout(std::make_shared<engine::vertical_layout>());
    right_ = std::make_shared<engine::widget>();
    right_->set_layout(std::make_shared<engine::vertical_layout>());
    strip_ = std::make_shared<engine::widget>();
    strip_->set_layout(std::make_shared<engine::horizontal_layout>());
    auto hl = std::make_shared<engine::horizontal_layout>();
    hl->add_widget(left_);
    hl->add_widget(right_);
    hl->add_widget(strip_);
    set_layout(hl);
}

void item_slots_tab::addTab(std::shared_ptr<item_slot_widget> tab) {
    // The index is taken before the tab is appended, so it equals the tab's position. The handler
    // keeps this number for good, which holds because tabs are only ever added at the end. The tab
    // must not be null.
    int index = tab_count();
    keep(tab->clicked.connect_scoped([this, index](engine::button&) {
        focus_ = index;
        ItemChanged.notify(index);
    }));
    // The strip must receive the pointer before the next line moves it away.
    strip_->layout()->add_widget(tab);
    tabs_.push_back(std::move(tab));
}

std::shared_ptr<item_slot_widget> item_slots_tab::tab(int index) const {
    if (index < 0 || index >= tab_count()) return nullptr;
    return tabs_[static_cast<std::size_t>(index)];
}

void item_slots_tab::setFocusItemIndex(int index, bool animated) {
    // Indexes out of range leave the focus as it was, so -1 can't be used to clear it.
    if (index < 0 || index >= tab_count()) return;
    focus_ = index;
    focus_animated_ = animated;
}

void item_slots_tab::set_slot_count(int count) {
    // Only grows: asking for 4 when 6 exist changes nothing, and existing slots keep their state
    // and listeners. Ids are the position plus one.
    while (slot_count() < count) {
        auto s = std::make_shared<item_slot_widget>(slot_count() + 1);
        s->set_id("slot_" + std::to_string(s->slot_id()));
        // The downcast relies on clicked passing the button it belongs to, which here is a slot.
        s->keep(s->clicked.connect_scoped([this](engine::button& b) { SlotSelected.notify(static_cast<item_slot_widget&>(b)); }));
        (slots_.size() % 2 == 0 ? left_ : right_)->layout()->add_widget(s);
        // Appended after the column is chosen, because the choice uses the number of slots before
        // this one: slot 1 goes left, slot 2 right, slot 3 left.
        slots_.push_back(s);
    }
}

// Ids start at 1 while the vector starts at 0, hence the shift; an id out of range, including 0,
// gives null.
std::shared_ptr<item_slot_widget> item_slots_tab::slot(int slot_id) const {
    if (slot_id < 1 || slot_id > slot_count()) return nullptr;
    return slots_[static_cast<std::size_t>(slot_id) - 1];
}

const engine::widget_kind& item_slots_tab::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"item_slots_tab", &widget::registered_kind(), &make_kind<item_slots_tab>, {}};
    return kind;
}

// --- crew ---

void upgrade_widget::set_skill(int skill_id, std::string name, std::string texture) {
    skill_id_ = skill_id;
    name_ = std::move(name);
    texture_ = std::move(texture);
}

// Both numbers are stored as given; the level isn't held to the maximum.
void upgrade_widget::set_level(int level, int max_level) {
    level_ = level;
    max_level_ = max_level;
}

void upgrade_widget::describe(std::string& line) const {
    dump_text::add(line, "skill " + std::to_string(skill_id_) + " " + dump_text::quoted(name_) + " level " +
                             std::to_string(level_) + "/" + std::to_string(max_level_));
    if (new_mark_) dump_text::add(line, "new");
    if (delivery_) dump_text::add(line, "delivery " + dump_text::number(*delivery_));
    dump_text::add_texture(line, texture_);
    button::describe(line);
}

const engine::widget_kind& upgrade_widget::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"upgrade_widget", &button::registered_kind(), &make_kind<upgrade_widget>, {}};
    return kind;
}

crew_navigation_bar::crew_navigation_bar() { set_layout(std::make_shared<engine::horizontal_layout>()); }

// Replaces all the buttons and goes back to the first page without sending PageSelected. The old
// buttons are removed from the widget while the list still names them, and only then forgotten.
void crew_navigation_bar::set_pages(std::vector<std::string> titles) {
    for (auto& b : buttons_) remove_child(*b);
    buttons_.clear();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto b = std::make_shared<engine::text_button>();
        b->set_text(titles[i]);
        // The tag carries the page index, so the click handler reads it from the button instead of
        // capturing it.
        b->set_tag(static_cast<int>(i));
        b->keep(b->clicked.connect_scoped([this](engine::button& btn) {
            // The current page changes before the signal goes out. Clicking the page already shown
            // notifies again, while calling set_current directly never does.
            set_current(btn.tag());
            PageSelected.notify(btn.tag());
        }));
        layout()->add_widget(b);
        buttons_.push_back(b);
    }
    current_ = 0;
}

void crew_navigation_bar::set_current(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) current_ = index;
}

std::shared_ptr<engine::button> crew_navigation_bar::page_button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void crew_navigation_bar::describe(std::string& line) const {
    // Pages are printed from 1: index 0 of three pages reads "page 1/3".
    dump_text::add(line, "page " + std::to_string(current_ + 1) + "/" + std::to_string(buttons_.size()));
}

const engine::widget_kind& crew_navigation_bar::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"crew_navigation_bar", &widget::registered_kind(), &make_kind<crew_navigation_bar>, {}};
    return kind;
}

void side_menu_icon::set_icon(std::string texture) {
    // The widget takes its size from this texture, so a new icon needs a new layout.
    icon_ = std::move(texture);
    invalidate();
}

vec2 side_menu_icon::content_size() const { return engine::widget_toolkit().texture(icon_).size; }

void side_menu_icon::describe(std::string& line) const {
    dump_text::add_texture(line, icon_);
    if (badge_ > 0) dump_text::add(line, "badge " + std::to_string(badge_));
    button::describe(line);
}

const engine::widget_kind& side_menu_icon::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"side_menu_icon", &button::registered_kind(), &make_kind<side_menu_icon>,
                                  {member_property<&side_menu_icon::set_icon>("icon")}};
    return kind;
}

// --- chase ---

chase_widget::chase_widget(std::string city, int courier_tag, int commodity_id, std::int64_t amount, bool busted)
    : city_(std::move(city)), tag_(courier_tag), commodity_(commodity_id), amount_(amount), busted_(busted) {
    // The timer's phase can be used directly at first because the run covers the whole scene;
    // set_play_time replaces this callback once that stops being true. The done callback stays the
    // same throughout.
    timer_.tick = [this](double phase) { phase_ = phase; };
    timer_.done = [this] { complete(); };
    timer_.start(play_time);
}

void chase_widget::skip() {
    // Stopping the timer keeps its done callback from following. After the scene has completed,
    // skip has no further effect, as complete ignores a second call.
    timer_.stop();
    phase_ = 1;
    complete();
}

void chase_widget::set_play_time(double seconds) {
    if (completed_) return;
    // Progress is turned into seconds using the old length, before it is overwritten. With length
    // 4 and phase 0.5, 2 seconds are played. A new length of 5 leaves 3 and moves the phase to
    // 0.4; a new length of 1.5 is already used up and completes at once.
    const double played = phase_ * length_;
    length_ = std::max(0.0, seconds);
    const double remaining = length_ - played;
    if (!(remaining > 0)) {
        timer_.stop();
        phase_ = 1;
        complete();
        return;
    }
    // The early return above leaves length_ greater than zero, so the divisions here and in the
    // tick are valid.
    phase_ = played / length_;
    // The restarted timer counts only the remaining part, so its phase is mapped back onto the
    // whole scene. In the example above, halfway through the last 3 seconds gives (2 + 1.5) / 5 =
    // 0.7. Since phase_ always refers to the whole length, the play time can be changed
    // repeatedly.
    timer_.tick = [this, played, remaining](double phase) { phase_ = (played + phase * remaining) / length_; };
    timer_.start(remaining);
}

void chase_widget::complete() {
    if (completed_) return;
    // Set before the signal, so a listener that calls skip or set_play_time can't cause a second
    // notification.
    completed_ = true;
    AnimationCompleted.notify(*this);
}

void chase_widget::describe(std::string& line) const {
    dump_text::add(line, "chase " + dump_text::quoted(city_) + " runner " + std::to_string(tag_) + " commodity " +
                             std::to_string(commodity_) + " x" + std::to_string(amount_));
    dump_text::add(line, busted_ ? "busted" : "escaped");
    // Rounds the phase to two decimals, so 0.4567 is shown as 0.46. The outcome on the line before
    // is fixed at construction and is therefore printed even while the scene plays.
    dump_text::add(line, completed_ ? "completed" : "at " + dump_text::number(std::round(phase_ * 100) / 100));
}

const engine::widget_kind& chase_widget::registered_kind() {
    using namespace engine;
    static const widget_kind kind{"chase_widget", &widget::registered_kind(), &make_kind<chase_widget>, {}};
    return kind;
}

}  // namespace velmora2::native
