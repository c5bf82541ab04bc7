#pragma once
// One row of the equipment shop's item list: an equipment item for the shop's current slot in
// one of four states, with its picture, required level, name, effect stats and the buttons of
// its state. The row acts on nothing itself: every button calls the handler of its name in
// `handlers` as that table holds it at the moment of the click (a caller, or a tutorial, may
// replace the table or one entry at any time), and the shop sets the state after each action.
//
// Contract:
// - Rows are made once per list position and reused for other items (`set_item`); stat cells
//   are made once per stat id and layout and then only hidden, shown and refilled, keeping the
//   place where they were first appended (stat-id order holds among the cells made in one
//   call).
// - `set_item` decides the lock from the given player's level: grey Buy and a white level
//   badge above it, otherwise green Buy and a gold badge; the picture's lock ("KEY_ITEM_LOCK_LEVEL"
//   with the required level) is applied by `update_widgets`, which runs when the picture reports
//   its image ready, so until then the picture shows the spinner and no lock.
// - `compare(equipped)` sets the better-item mark when the equipped holder holds another item
//   of a lower cash price and the row's own item is not above the player's level (the row's lock
//   decides, not the equipped item's); it clears it otherwise, on every compare, also for the
//   equipped item's own row. An empty slot: an item the player can use is better. So a reused
//   row never keeps a mark from its previous item.
// - `update(server_time)` works only in STATE_IN_DELIVERY: once the end time is reached the
//   row goes to STATE_OWNED (nothing else), else the bar shows the part done and the time left
//   and Now the gold that delivers the item at once.
//
// The buttons come from the module's builders and the item picture from a factory
// (`item_row_parts`): the game's parts make the native item picture (`ui.ItemWidget`), which
// draws the marks and the lock (its lock text in `locked`) and shows them in the screen dump.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/frame.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/progress_bar.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "native/core/player.hpp"
#include "native/db/items.hpp"
#include "native/widgets/price_button.hpp"

namespace ui::widgets {

// The item picture of a row: the item, a new-item mark, a better-item mark, a lock with its
// text, a shake, and the signal that its image is ready.
class item_picture {
public:
    virtual ~item_picture() = default;
    virtual engine::widget_ptr widget() = 0;
    virtual void set_item(const velmora2::ItemPtr& item) = 0;
    virtual void set_new_mark(bool on) = 0;
    virtual bool new_mark() const = 0;
    virtual void set_better_mark(bool on) = 0;
    virtual bool better_mark() const = 0;
    // A text: locked, showing it; nothing: unlocked.
    virtual void set_lock(std::optional<std::string> text) = 0;
    virtual const std::optional<std::string>& lock() const = 0;
    virtual void start_shaking() = 0;
    engine::native_signal<> downloaded;
};

// The factories the row builds its parts with.
struct item_row_parts {
    std::function<std::shared_ptr<engine::tintable_button>(std::string text, const button_color_set& colors)> plain_button;
    struct price_parts {
        std::shared_ptr<engine::tintable_button> button;
        std::shared_ptr<engine::text_label> price_label;
    };
    std::function<price_parts(std::string text, double price, std::string ico_id, const button_color_set& colors)>
        price_button;
    std::function<void(engine::tintable_button& btn, const button_color_set& colors)> set_button_colors;
    std::function<std::shared_ptr<item_picture>()> picture;
};
// The parts the game uses.
const item_row_parts& default_item_row_parts();

// The row answers the module's builders and presets (`create_btn`, `btn_colors`...) too.
class item_widget_row : public item_widget, public std::enable_shared_from_this<item_widget_row> {
public:
    static constexpr int STATE_NOT_PURCHASED = 0;
    static constexpr int STATE_IN_DELIVERY = 1;
    static constexpr int STATE_OWNED = 2;
    static constexpr int STATE_EQUIPED = 3;

    static constexpr const char* frame_texture = "ui/equipment/frame_28dark:filtered";
    static constexpr const char* equipped_frame_texture = "ui/equipment/frame_28green:filtered";
    static constexpr const char* level_badge_texture = "ui/equipment/frame_item_level:filtered";
    static constexpr const char* cash_icon = "ui/ico_cash_small:filtered";
    static constexpr const char* boost_texture = "ui/btn_premium:filtered";
    static constexpr const char* gold_icon = "ui/ico_gold_small:filtered";
    static constexpr const char* delivery_bar_texture = "ui/bar_delivery_side:filtered";

    // The five handlers, each called with the clicked button.
    using handler = std::function<void(engine::button&)>;
    struct handler_table {
        handler buy, sell, equip, unequip, equip_now;
    };

    struct button_set {
        std::shared_ptr<engine::tintable_button> sell, equip, buy, unequip;
        std::shared_ptr<velmora2::native::price_button> boost;
        std::shared_ptr<engine::widget> delivery_widget;
    };

    // A stat cell: icon and value, hidden and shown together.
    struct stat_cell {
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::text_label> value;
        void set_visible(bool visible);
    };
    // Per layout that received stats: stat id -> cell.
    using stat_cells = std::map<const engine::widget*, std::map<int, stat_cell>>;

    struct inner_widgets {
        std::shared_ptr<item_picture> item_ico;
        std::shared_ptr<engine::widget> waiting_widget;
        std::shared_ptr<engine::count_badge> level_badge;
        std::shared_ptr<engine::text_label> name_label;
        std::shared_ptr<engine::text_label> state_label;
        std::shared_ptr<engine::text_label> buy_price_label;
        std::shared_ptr<engine::widget> stats_line;
        stat_cells stats;
    };

    // Builds a row; `set_item` fills it next. `width` is a fraction of the screen width.
    static std::shared_ptr<item_widget_row> create(const velmora2::player_ptr& player, velmora2::SlotPtr slot,
                                                   velmora2::ItemPtr item, handler_table handlers, int tag, double width,
                                                   const item_row_parts& parts = default_item_row_parts());
    // A row object without widgets, for `add_item_stats` of the notices.
    item_widget_row() = default;

    // The stats line of `item` into `layout` (cells of this object's `stats`).
    void add_item_stats(engine::widget& layout, const velmora2::ItemPtr& item);
    void add_stat_value(int index, engine::widget& layout, const std::string& icon_id, const std::string& value,
                        const std::string& value_style);

    void set_item(const velmora2::player_ptr& player, velmora2::SlotPtr slot, velmora2::ItemPtr item, int tag, bool is_new);
    void set_state(int state);
    void set_delivery_time(double time, double duration);
    void update(double server_time);
    void compare(const velmora2::ItemPtr& equipped);
    void harlem_shake();
    void set_visible(bool visible);
    void update_widgets();
    void update_stats(const velmora2::ItemPtr& item);

    std::shared_ptr<engine::frame> widget;
    velmora2::ItemPtr item;
    velmora2::SlotPtr slot;
    int state = STATE_NOT_PURCHASED;
    handler_table handlers;
    button_set btns;
    double delivery_time = 0;
    double delivery_duration = 0;
    std::shared_ptr<engine::progress_bar> delivery_bar;
    std::shared_ptr<engine::text_label> state_label;
    inner_widgets widgets;

private:
    bool locked_for(const velmora2::player* p) const;

    velmora2::player_ptr player_;
    std::shared_ptr<engine::widget> buttons_line_;
    std::vector<engine::scoped_connection> connections_;
};

}  // namespace ui::widgets
