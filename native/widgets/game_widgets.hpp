#pragma once
// The game's smaller native widgets: the footer's lock button (`ui.LockButton`), the avatar
// (`ui.AvatarWidget`), item pictures (`ui.ItemIcon`, `ui.ItemWidget`), equipment slots
// (`ui.ItemSlotWidget`, `ui.ItemSlotsTab`), the crew's upgrade tile and navigation bar
// (`ui.UpgradeWidget`, `ui.CrewNavigationBar`), the side-menu icon (`ui.SideMenuIcon`) and the
// chase scene (`ui.ChaseWidget`). The picture selector (`ui.PictureSelector`) has a header of its
// own (picture_selector.hpp).
//
// Timed effects (shakes, unlock animations, the chase) run on the engine's frame loop from the
// moment they start; each ends by itself and says so where a signal is given.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"
#include "native/core/enums.hpp"
#include "native/core/image.hpp"
#include "native/core/player.hpp"

namespace velmora2::native {

// A widget-owned timer on the frame loop: `start(seconds)` runs `tick(phase 0..1)` every frame
// until the time is up, then `done()`; starting again restarts it.
class frame_timer {
public:
    std::function<void(double phase)> tick;
    std::function<void()> done;
    void start(double seconds);
    void stop();
    bool running() const { return running_; }

private:
    double length_ = 0, elapsed_ = 0;
    bool running_ = false;
    engine::scoped_connection frame_;
};

// A button showing one of two pictures by its lock, the level that unlocks it and a new-item
// mark; a click goes out whether locked or not (the owner decides).
class lock_button : public engine::button {
public:
    static constexpr double shake_time = 0.5;

    lock_button();
    const char* kind() const override { return "lock_button"; }
    static const engine::widget_kind& registered_kind();

    void set_pictures(std::string normal, std::string locked);
    const std::string& normal_picture() const { return normal_; }
    const std::string& locked_picture() const { return locked_picture_; }
    void setRequiredLevel(int level) { required_level_ = level; }
    int required_level() const { return required_level_; }
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }
    void startShakeAnimation();
    bool shaking() const { return shake_.running(); }
    int shake_count() const { return shakes_; }
    void setNewItemsCount(int count) { new_items_ = count; }
    int new_items_count() const { return new_items_; }
    void set_number_display(bool on) { number_display_ = on; }
    bool number_display() const { return number_display_; }

    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    std::string normal_, locked_picture_;
    int required_level_ = 1;
    bool locked_ = false;
    int new_items_ = 0;
    bool number_display_ = true;
    int shakes_ = 0;
    frame_timer shake_;
};

// A player's picture: from a profile (its avatar address), an address, or a photo of the core
// (`setImage`: the part of it kept by its crop, the whole photo without one); the last one set
// is shown. Tappable.
class avatar_widget : public engine::button {
public:
    const char* kind() const override { return "avatar_widget"; }
    static const engine::widget_kind& registered_kind();
    void setUrl(std::string url);
    const std::string& url() const { return url_; }
    void setProfile(ProfilePtr profile);
    // The id of the profile shown, empty when it shows none.
    const std::string& profile_id() const { return profile_id_; }
    void setImage(ImagePtr image);
    const ImagePtr& image() const { return image_; }
    // The side as a fraction of the screen width, or one of the core's sizes.
    void setAvatarSize(double size);
    void setAvatarSize(Avatar_Size size) { setAvatarSize(side_of(size)); }
    double avatar_size() const { return size_; }
    void describe(std::string& line) const override;

    // The sides of the core's sizes: small 0.06, normal 0.1, large 0.2 of the screen width.
    static double side_of(Avatar_Size size);

protected:
    engine::vec2 content_size() const override { return {size_, size_}; }

private:
    std::string url_;
    std::string profile_id_;
    ImagePtr image_;
    double size_ = 0.1;
};

// An item's picture with an optional count.
class item_icon : public engine::widget {
public:
    const char* kind() const override { return "item_icon"; }
    static const engine::widget_kind& registered_kind();
    void set_item(int item_id, std::string texture);
    int item_id() const { return item_id_; }
    const std::string& texture() const { return texture_; }
    void set_count(int count) { count_ = count; }
    int count() const { return count_; }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    int item_id_ = 0;
    std::string texture_;
    int count_ = 0;
};

// An equipment item's picture (`ui.ItemWidget`), as the shop's rows and the item notices show
// it: the item's image, a new-item mark, a better-item mark, a level lock drawn as its text over
// the picture in the lock text style, and a shake. The image arrives on the frame after the item
// is set (`downloaded` then fires once; an item set again before that replaces the first and
// fires once). Item 0 shows no item. It takes no taps.
class item_widget : public engine::widget {
public:
    static constexpr double shake_time = 0.5;

    item_widget();
    const char* kind() const override { return "item_widget"; }
    static const engine::widget_kind& registered_kind();

    void set_item(int item_id);
    int item_id() const { return item_id_; }
    bool image_ready() const { return ready_; }
    engine::native_signal<> downloaded;

    void set_new_mark(bool on) { new_mark_ = on; }
    bool new_mark() const { return new_mark_; }
    void set_better_mark(bool on) { better_mark_ = on; }
    bool better_mark() const { return better_mark_; }
    // A text: locked, showing it; nothing: unlocked.
    void set_lock(std::optional<std::string> text) { lock_ = std::move(text); }
    const std::optional<std::string>& lock() const { return lock_; }
    void set_lock_text_style(engine::text_style_ptr style) { lock_style_ = std::move(style); }
    const engine::text_style_ptr& lock_text_style() const { return lock_style_; }

    void startShakeAnimation();
    bool shaking() const { return shake_.running(); }
    int shake_count() const { return shakes_; }

    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override { return {0.2, 0.15}; }

private:
    int item_id_ = 0;
    bool ready_ = false;
    bool new_mark_ = false, better_mark_ = false;
    std::optional<std::string> lock_;
    engine::text_style_ptr lock_style_;
    int shakes_ = 0;
    frame_timer shake_;
    engine::scoped_connection arrival_;
};

// One equipment slot (ids from 1): its item or empty, a lock with an unlock animation, a new
// mark and a delivery bar (0..1, none when absent).
class item_slot_widget : public engine::button {
public:
    static constexpr double unlock_time = 0.6;

    explicit item_slot_widget(int slot_id = 1);
    const char* kind() const override { return "item_slot_widget"; }
    static const engine::widget_kind& registered_kind();

    int slot_id() const { return slot_id_; }
    // 0 (an empty holder) empties the slot.
    void setItem(int item_id, std::string texture = {});
    int item_id() const { return item_id_; }
    bool empty() const { return item_id_ == 0; }
    void setLocked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }
    // Unlocks after `delay` seconds and the animation; `unlocked` then fires.
    void startUnlockAnimation(double delay);
    bool unlocking() const { return unlock_.running(); }
    engine::native_signal<item_slot_widget&> unlocked;
    void set_new_mark(bool on) { new_mark_ = on; }
    bool new_mark() const { return new_mark_; }
    void set_delivery(std::optional<double> progress) { delivery_ = progress; }
    const std::optional<double>& delivery() const { return delivery_; }
    void describe(std::string& line) const override;

    // The equipment screens' operations. The item's picture is local in this core, so it
    // arrives at once: every `setItem` notifies `downloaded` before it returns.
    engine::native_signal<> downloaded;
    int getItem() const { return item_id_; }
    void setHasNewItems(bool on) { new_mark_ = on; }
    void setSound(std::string sound) { set_click_sound(std::move(sound)); }
    void setNeedsShowDeliveryBar(bool on) { needs_delivery_bar_ = on; }
    bool needs_delivery_bar() const { return needs_delivery_bar_; }
    // The item in delivery the bar stands for, negative for none.
    void setDeliveringItem(int item_id) { delivering_ = item_id < 0 ? -1 : item_id; }
    int getDeliveringItemID() const { return delivering_; }
    void startShakeAnimation();
    bool shaking() const { return shake_.running(); }
    int shake_count() const { return shakes_; }
    void startEquipAnimation();
    int equip_animation_count() const { return equips_; }
    // Tabs of the shop: a toggle button in a named group, showing its slot type's name,
    // dimmed by a colour clamp (1 full colour).
    void setToggleButton(bool on) { toggle_button_ = on; }
    bool toggle_button() const { return toggle_button_; }
    void setToggled(bool on) { toggled_ = on; }
    bool toggled() const { return toggled_; }
    void setButtonGroup(std::string group) { group_ = std::move(group); }
    const std::string& button_group() const { return group_; }
    void setNeedsDisplayTypeName(bool on) { type_name_ = on; }
    bool displays_type_name() const { return type_name_; }
    void setColorClamp(double clamp) { clamp_ = clamp; }
    double color_clamp() const { return clamp_; }

protected:
    engine::vec2 content_size() const override { return {0.2, 0.12}; }

private:
    int slot_id_;
    int item_id_ = 0;
    std::string texture_;
    bool locked_ = false;
    bool new_mark_ = false;
    std::optional<double> delivery_;
    frame_timer unlock_;
    bool needs_delivery_bar_ = false;
    int delivering_ = -1;
    int shakes_ = 0, equips_ = 0;
    frame_timer shake_, equip_;
    bool toggle_button_ = false, toggled_ = false, type_name_ = false;
    std::string group_;
    double clamp_ = 1.0;
};

// The equipment screen's slots, in a grid of two columns.
class item_slots_tab : public engine::widget {
public:
    item_slots_tab();
    const char* kind() const override { return "item_slots_tab"; }
    static const engine::widget_kind& registered_kind();
    // Slot widgets by id from 1; adds missing ones up to `count`.
    void set_slot_count(int count);
    std::shared_ptr<item_slot_widget> slot(int slot_id) const;
    int slot_count() const { return static_cast<int>(slots_.size()); }
    engine::native_signal<item_slot_widget&> SlotSelected;

    // The shop's tab strip: tabs in one horizontal row (beside the grid, which a strip leaves
    // empty). A click on a tab focuses it and notifies ItemChanged with its index from 0;
    // `setFocusItemIndex` focuses a tab (an index past the tabs is ignored) without notifying.
    void addTab(std::shared_ptr<item_slot_widget> tab);
    int tab_count() const { return static_cast<int>(tabs_.size()); }
    std::shared_ptr<item_slot_widget> tab(int index) const;
    void setFocusItemIndex(int index, bool animated);
    int focus_index() const { return focus_; }
    bool focus_animated() const { return focus_animated_; }
    engine::native_signal<int> ItemChanged;

private:
    std::vector<std::shared_ptr<item_slot_widget>> slots_;
    std::shared_ptr<engine::widget> left_, right_;
    std::shared_ptr<engine::widget> strip_;
    std::vector<std::shared_ptr<item_slot_widget>> tabs_;
    int focus_ = -1;
    bool focus_animated_ = false;
};

// A crew skill's tile: level, its cap, a new mark and a delivery bar.
class upgrade_widget : public engine::button {
public:
    const char* kind() const override { return "upgrade_widget"; }
    static const engine::widget_kind& registered_kind();
    void set_skill(int skill_id, std::string name, std::string texture);
    int skill_id() const { return skill_id_; }
    void set_level(int level, int max_level);
    int level() const { return level_; }
    int max_level() const { return max_level_; }
    void set_new_mark(bool on) { new_mark_ = on; }
    bool new_mark() const { return new_mark_; }
    void set_delivery(std::optional<double> progress) { delivery_ = progress; }
    const std::optional<double>& delivery() const { return delivery_; }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override { return {0.3, 0.15}; }

private:
    int skill_id_ = 0;
    std::string name_, texture_;
    int level_ = 0, max_level_ = 0;
    bool new_mark_ = false;
    std::optional<double> delivery_;
};

// The crew screen's page marks: one button per page, the current one marked.
class crew_navigation_bar : public engine::widget {
public:
    crew_navigation_bar();
    const char* kind() const override { return "crew_navigation_bar"; }
    static const engine::widget_kind& registered_kind();
    void set_pages(std::vector<std::string> titles);
    std::size_t page_count() const { return buttons_.size(); }
    void set_current(int index);
    int current() const { return current_; }
    std::shared_ptr<engine::button> page_button(int index) const;
    engine::native_signal<int> PageSelected;
    void describe(std::string& line) const override;

private:
    std::vector<std::shared_ptr<engine::button>> buttons_;
    int current_ = 0;
};

// The side menu's entry icon with a badge count.
class side_menu_icon : public engine::button {
public:
    const char* kind() const override { return "side_menu_icon"; }
    static const engine::widget_kind& registered_kind();
    void set_icon(std::string texture);
    const std::string& icon() const { return icon_; }
    void set_badge(int count) { badge_ = count; }
    int badge() const { return badge_; }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    std::string icon_;
    int badge_ = 0;
};

// The chase scene of a deal: the runner of `courier_tag` with `amount` of commodity
// `commodity_id` through `city`, ending caught or escaped. It plays from its construction for
// `play_time` seconds (or until `skip`), then notifies AnimationCompleted once.
class chase_widget : public engine::widget {
public:
    static constexpr double play_time = 4.0;

    chase_widget(std::string city = {}, int courier_tag = 1, int commodity_id = 1, std::int64_t amount = 0,
                 bool busted = false);
    const char* kind() const override { return "chase_widget"; }
    static const engine::widget_kind& registered_kind();

    engine::native_signal<chase_widget&> AnimationCompleted;
    void skip();
    // How long the scene plays, counted from its start (`play_time` until set), so that it can
    // follow the timeline of whoever voices it. The time already played counts; a scene that
    // has played that long already completes at once.
    void set_play_time(double seconds);
    double length() const { return length_; }
    bool completed() const { return completed_; }
    double phase() const { return phase_; }
    const std::string& city() const { return city_; }
    int courier_tag() const { return tag_; }
    int commodity_id() const { return commodity_; }
    std::int64_t amount() const { return amount_; }
    bool busted() const { return busted_; }
    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override { return {1, 0.5}; }

private:
    void complete();

    std::string city_;
    int tag_;
    int commodity_;
    std::int64_t amount_;
    bool busted_;
    double phase_ = 0;
    bool completed_ = false;
    double length_ = play_time;
    frame_timer timer_;
};

}  // namespace velmora2::native
