/*
 * Builds one row of the item list and keeps it in step with its item, its state and a running
 * delivery. `create` lays out every widget and all the buttons once; later calls only hide, show
 * or refill them, so one row can serve several items in turn. `set_item` has to follow `create`,
 * since picture, name, level and stats are filled only there. The picture's `downloaded` signal
 * then removes the spinner and puts the level lock on. `set_state` chooses the buttons, and during
 * a delivery repeated `update` calls with the server time move the bar and finally turn the row to
 * owned.
 */
#include "game/scripts/ui/widgets/item_widget_row.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_loop.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/widgets/busy_spinner.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui::widgets {

namespace {

using row = item_widget_row;

engine::text_style_ptr style(std::string_view name) { return text_styles().get(name).build(); }

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// The native item picture behind the row's picture interface; its lock text in `locked`.
class native_item_picture : public item_picture {
public:
    native_item_picture() : picture_(std::make_shared<velmora2::native::item_widget>()) {
        picture_->set_id("item_ico");
        picture_->set_lock_text_style(style("locked"));
        // Passes the native signal on as the interface's own. The lambda holds a bare `this`, so
        // the connection is a member and ends with the object; declared after `picture_`, it is
        // destroyed before it.
        ready_ = picture_->downloaded.connect_scoped([this] { downloaded.notify(); });
    }
    engine::widget_ptr widget() override { return picture_; }
    // A missing item reaches the native widget as id 0.
    void set_item(const velmora2::ItemPtr& item) override { picture_->set_item(item ? item->getId() : 0); }
    void set_new_mark(bool on) override { picture_->set_new_mark(on); }
    bool new_mark() const override { return picture_->new_mark(); }
    void set_better_mark(bool on) override { picture_->set_better_mark(on); }
    bool better_mark() const override { return picture_->better_mark(); }
    void set_lock(std::optional<std::string> text) override { picture_->set_lock(std::move(text)); }
    const std::optional<std::string>& lock() const override { return picture_->lock(); }
    void start_shaking() override { picture_->startShakeAnimation(); }

private:
    std::shared_ptr<velmora2::native::item_widget> picture_;
    engine::scoped_connection ready_;
};

// The icon and value of a stat of an item effect; nothing for a stat the tables do not show.
struct stat_display {
    std::string icon;
    std::string value;
};

// The storage, heat and delivery stats show the effect's own level, while the two commodity stats
// show a percentage from the effects table. A type the switch does not list ends at the last
// return, and the row leaves that stat out.
std::optional<stat_display> display_of(const velmora2::Stat& stat, const velmora2::ItemEffect& effect) {
    using namespace velmora2;
    auto level_text = [&] { return engine::messages().lookup("KEY_EQUIPEMENT_LEVEL", effect.getLevel()); };
    switch (stat.getType()) {
    case StatTypeStorage: return stat_display{"ui/equipment/ico_32_storage:filtered", level_text()};
    case StatTypeHeatScale: return stat_display{"ui/equipment/ico_32_heat:filtered", level_text()};
    case StatTypeHeatDrop: return stat_display{"ui/equipment/ico_32_cooldown:filtered", level_text()};
    case StatTypeDeliveryTime: return stat_display{"ui/equipment/ico_32_time:filtered", level_text()};
    case StatTypeLabSales:
    case StatTypeSafetyBonus: {
        const auto& icons = config().commodity_small_icons;
        int key = stat.getKey();
        // Keys count from 1, so key 1 takes `icons[0]`. Key 0 has to be turned away here, because
        // the index below subtracts one from an unsigned number and would wrap.
        if (key < 1 || static_cast<std::size_t>(key) > icons.size()) return std::nullopt;
        auto fx = EffectsDatabase().get(effect.getStatId());
        // An effect that is not found and a level that is not found both end as null, so the one
        // test below covers them.
        auto level = fx ? fx->getLevel(effect.getLevel()) : EffectLevelPtr();
        if (!level) return std::nullopt;
        // The fraction becomes a whole percentage, 0.15 giving 15. Rounding has to come before the
        // integer cast, which only cuts off: 100 * 0.29 is slightly under 29 in a double and would
        // show as 28.
        double percent = std::round(100 * level->getValue(1));
        return stat_display{icons[static_cast<std::size_t>(key) - 1],
                            engine::messages().lookup("KEY_EQUIPEMENT_PERCENT", static_cast<std::int64_t>(percent))};
    }
    }
    return std::nullopt;
}

}  // namespace

const item_row_parts& default_item_row_parts() {
    // Built on the first call and shared by later ones. The lambdas adapt the `item_widget`
    // builders to the row's part types: the plain button is returned as its tintable base, and the
    // button and price label are repacked as `price_parts`.
    static const item_row_parts parts{
        [](std::string text, const button_color_set& colors) -> std::shared_ptr<engine::tintable_button> {
            return item_widget::create_btn(std::move(text), colors);
        },
        [](std::string text, double price, std::string ico_id, const button_color_set& colors) {
            auto made = item_widget::create_price_btn(std::move(text), price, std::move(ico_id), colors);
            return item_row_parts::price_parts{made.button, made.price_label};
        },
        &item_widget::set_button_colors, [] { return std::make_shared<native_item_picture>(); }};
    return parts;
}

void row::stat_cell::set_visible(bool visible) {
    icon->set_hidden(!visible);
    value->set_hidden(!visible);
}

// Of the item, only its price is used here, for the buy button. The player given here is the one
// `compare` and `update_widgets` test against later; the one given to `set_item` serves that call
// alone.
std::shared_ptr<row> row::create(const velmora2::player_ptr& player, velmora2::SlotPtr slot, velmora2::ItemPtr item,
                                 handler_table handlers, int tag, double width, const item_row_parts& parts) {
    auto r = std::make_shared<row>();
    r->player_ = player;
    r->slot = std::move(slot);
    r->item = std::move(item);
    r->handlers = std::move(handlers);
    const auto& cfg = config();

    r->widget = std::make_shared<engine::frame>();
    r->widget->set_id("item_row");
    r->widget->set_texture(frame_texture);
    r->widget->set_width(width);
    r->widget->set_vsize_policy(engine::size_policy::minimum);
    // `auto` makes a copy, so the full margins are still at hand for the width sum below after the
    // frame's own have been halved.
    auto margins = r->widget->margins();
    r->widget->set_margins({margins.left / 2, margins.right / 2, margins.top / 2, margins.bottom / 2});
    auto main = std::make_shared<engine::horizontal_layout>();
    main->set_spacing(cfg.hspacing);
    r->widget->set_layout(main);

    // Left: the picture with its spinner over it.
    auto left = std::make_shared<engine::widget>();
    left->set_layout(std::make_shared<engine::layer_layout>());
    auto inner_width = width - margins.left - margins.right - cfg.hspacing;
    // The picture column gets a third of what the full margins and one gap leave: with a width of
    // 650, side margins of 20 each and a spacing of 10, that is 600 / 3 = 200.
    left->set_width(inner_width / 3);
    left->set_hsize_policy(engine::size_policy::fixed);
    r->widgets.item_ico = parts.picture();
    left->layout()->add_widget(r->widgets.item_ico->widget());
    auto spinner = std::make_shared<engine::busy_spinner>();
    spinner->set_id("waiting_widget");
    r->widgets.waiting_widget = spinner;
    left->layout()->add_widget(spinner);
    main->add_widget(left);
    // The callbacks are attached to widgets the row itself owns. A shared pointer in them would
    // close a cycle and the row would never be freed, so they get this weak one.
    std::weak_ptr<row> weak = r;
    r->connections_.push_back(r->widgets.item_ico->downloaded.connect_scoped(util::bind_weak(weak, [](row& self) {
        self.widgets.waiting_widget->set_hidden(true);
        // `set_item` takes the lock off, and this brings it back, so the lock text appears with
        // the finished picture and not under the spinner.
        self.update_widgets();
    })));

    // Right: top line, stats line, buttons line.
    auto right = std::make_shared<engine::widget>();
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    right->set_layout(column);
    main->add_widget(right);

    auto top = std::make_shared<engine::widget>();
    top->set_layout(std::make_shared<engine::horizontal_layout>());
    r->widgets.level_badge = std::make_shared<engine::count_badge>();
    r->widgets.level_badge->set_id("level_badge");
    r->widgets.level_badge->set_texture(level_badge_texture);
    r->widgets.level_badge->set_text_style(style("badge"));
    r->widgets.name_label = std::make_shared<engine::text_label>();
    r->widgets.name_label->set_id("name_label");
    r->widgets.name_label->set_text_style(style("normal_hl"));
    r->state_label = std::make_shared<engine::text_label>();
    r->state_label->set_id("state_label");
    r->state_label->set_text_style(style("small"));
    r->state_label->set_word_wrap(false);
    r->widgets.state_label = r->state_label;
    top->layout()->add_widget(r->widgets.level_badge);
    top->layout()->add_widget(r->widgets.name_label);
    top->layout()->add_widget(r->state_label);
    column->add_widget(top);

    r->widgets.stats_line = std::make_shared<engine::widget>();
    r->widgets.stats_line->set_id("stats");
    auto stats_layout = std::make_shared<engine::horizontal_layout>();
    stats_layout->set_spacing(cfg.hspacing);
    r->widgets.stats_line->set_layout(stats_layout);
    column->add_widget(r->widgets.stats_line);
    column->add_widget(std::make_shared<engine::widget>());

    r->buttons_line_ = std::make_shared<engine::widget>();
    auto buttons = std::make_shared<engine::horizontal_layout>();
    buttons->set_spacing(cfg.hspacing);
    r->buttons_line_->set_layout(buttons);
    column->add_widget(r->buttons_line_);

    auto delivery = std::make_shared<engine::widget>();
    delivery->set_id("delivery_widget");
    delivery->set_layout(std::make_shared<engine::vertical_layout>());
    auto delivery_label = std::make_shared<engine::text_label>();
    delivery_label->set_text(text("KEY_ITEM_DELIVERY_TIME"));
    delivery_label->set_text_style(style("small"));
    delivery_label->set_text_alignment(engine::align::center);
    r->delivery_bar = std::make_shared<engine::progress_bar>();
    r->delivery_bar->set_id("delivery_bar");
    r->delivery_bar->set_texture(delivery_bar_texture);
    r->delivery_bar->set_text_style(style("small"));
    delivery->layout()->add_widget(delivery_label);
    delivery->layout()->add_widget(r->delivery_bar);
    r->btns.delivery_widget = delivery;

    r->btns.sell = parts.plain_button(text("KEY_ITEM_WIDGET_SELL"), btn_colors.sell);
    r->btns.equip = parts.plain_button(text("KEY_ITEM_WIDGET_EQUIP"), btn_colors.equip);
    r->btns.unequip = parts.plain_button(text("KEY_ITEM_WIDGET_UNEQUIP"), btn_colors.unequip);
    auto buy = parts.price_button(text("KEY_ITEM_WIDGET_BUY"), r->item ? static_cast<double>(r->item->getPrice()) : 0,
                                  cash_icon, btn_colors.buy);
    r->btns.buy = buy.button;
    // Kept because `set_item` rewrites the price whenever the row gets another item.
    r->widgets.buy_price_label = buy.price_label;
    r->btns.boost = std::make_shared<velmora2::native::price_button>();
    r->btns.boost->set_texture(boost_texture);
    r->btns.boost->set_currency(gold_icon);
    r->btns.boost->set_text_style(style("button_regular"));
    r->btns.boost->set_text(text("KEY_ITEM_BOOST"));
    // The ids are set here and not left to the builders, so they are the same whichever `parts`
    // made the buttons.
    r->btns.sell->set_id("sell");
    r->btns.equip->set_id("equip");
    r->btns.unequip->set_id("unequip");
    r->btns.buy->set_id("buy");
    r->btns.boost->set_id("boost");
    buttons->add_widget(delivery);
    // The elements are converted one by one because a braced list in a loop needs a single type,
    // and these are pointers to different button classes.
    for (engine::widget_ptr b : {engine::widget_ptr(r->btns.sell), engine::widget_ptr(r->btns.equip),
                                 engine::widget_ptr(r->btns.unequip), engine::widget_ptr(r->btns.buy),
                                 engine::widget_ptr(r->btns.boost)})
        buttons->add_widget(b);

    // Each click looks its handler up now, in the table as it is.
    auto wire = [&](engine::button& b, handler handler_table::*which) {
        // Capturing the member pointer and not the handler means an entry replaced after `create`
        // takes effect at the next click. An empty entry makes the click do nothing.
        r->connections_.push_back(b.clicked.connect_scoped(util::bind_weak(weak, [which](row& self, engine::button& clicked) {
            const auto& h = self.handlers.*which;
            if (h) h(clicked);
        })));
    };
    wire(*r->btns.sell, &handler_table::sell);
    wire(*r->btns.equip, &handler_table::equip);
    wire(*r->btns.unequip, &handler_table::unequip);
    wire(*r->btns.buy, &handler_table::buy);
    // The one button whose handler has another name: boost calls `equip_now`.
    wire(*r->btns.boost, &handler_table::equip_now);
    // A handler receives the clicked button, so the tag lets one handler shared by several rows
    // tell them apart.
    for (auto* b : {static_cast<engine::button*>(r->btns.sell.get()), static_cast<engine::button*>(r->btns.equip.get()),
                    static_cast<engine::button*>(r->btns.unequip.get()), static_cast<engine::button*>(r->btns.buy.get()),
                    static_cast<engine::button*>(r->btns.boost.get())})
        b->set_tag(tag);
    // Leaves only the buy button showing until the caller sets the item's real state.
    r->set_state(STATE_NOT_PURCHASED);
    return r;
}

bool row::locked_for(const velmora2::player* p) const {
    // Reaching the required level is enough: an item for level 5 is locked at level 4 and open at
    // 5. Without an item or a player the answer is false, so a true answer also tells the caller
    // that `item` is set.
    return item && p && item->getLevelRequired() > p->getLevel();
}

void row::set_item(const velmora2::player_ptr& player, velmora2::SlotPtr new_slot, velmora2::ItemPtr new_item, int tag,
                   bool is_new) {
    // The item is stored, the old lock removed and the spinner shown before the picture is given
    // its item. The `downloaded` callback reads `item`, hides the spinner and sets the lock; if it
    // ran during that call, doing these steps afterwards would undo its work.
    item = std::move(new_item);
    slot = std::move(new_slot);
    bool locked = locked_for(player.get());
    widgets.item_ico->set_lock(std::nullopt);
    // A locked item changes the button's colours only; a click still reaches the `buy` handler.
    default_item_row_parts().set_button_colors(*btns.buy, locked ? btn_colors.buy_locked : btn_colors.buy);
    widgets.level_badge->set_text_style(style(locked ? "badge" : "badge_gold"));
    widgets.waiting_widget->set_hidden(false);
    widgets.item_ico->set_new_mark(is_new);
    widgets.item_ico->set_item(item);
    // A null item empties the row instead of leaving the previous one's data: level 0, no name,
    // price 0 and no stats.
    widgets.level_badge->set_count(item ? item->getLevelRequired() : 0);
    widgets.name_label->set_text(item ? velmora2::StringsDatabase().get(item->getNameKey()) : "");
    for (auto* b : {static_cast<engine::button*>(btns.sell.get()), static_cast<engine::button*>(btns.equip.get()),
                    static_cast<engine::button*>(btns.unequip.get()), static_cast<engine::button*>(btns.buy.get()),
                    static_cast<engine::button*>(btns.boost.get())})
        b->set_tag(tag);
    widgets.buy_price_label->set_text(format::digit(item ? static_cast<double>(item->getPrice()) : 0));
    update_stats(item);
}

// Not purchased shows buy; owned shows sell and equip; in delivery shows the delivery bar and
// boost; equipped shows sell and unequip. Any other value hides them all. Each flag is set on
// every call, so the result does not depend on the state before.
void row::set_state(int new_state) {
    state = new_state;
    btns.buy->set_hidden(state != STATE_NOT_PURCHASED);
    btns.sell->set_hidden(state != STATE_OWNED && state != STATE_EQUIPED);
    btns.equip->set_hidden(state != STATE_OWNED);
    btns.boost->set_hidden(state != STATE_IN_DELIVERY);
    btns.delivery_widget->set_hidden(state != STATE_IN_DELIVERY);
    btns.unequip->set_hidden(state != STATE_EQUIPED);
    if (state == STATE_EQUIPED) {
        state_label->set_text(text("KEY_ITEM_EQUIPPED"));
        state_label->set_text_style(style("positive_value"));
        widget->set_texture(equipped_frame_texture);
    } else {
        // Text, style and frame are all put back, otherwise a row that was equipped would keep
        // that look in its next state.
        state_label->set_text("");
        state_label->set_text_style(style("small"));
        widget->set_texture(frame_texture);
    }
}

// `time` is the moment of arrival on the server's clock, not the time left, and `duration` is the
// whole length of the delivery in the same unit. Nothing changes on screen until the next
// `update`.
void row::set_delivery_time(double time, double duration) {
    delivery_time = time;
    delivery_duration = duration;
}

void row::update(double server_time) {
    if (state != STATE_IN_DELIVERY) return;
    double left = std::max(0.0, delivery_time - server_time);
    if (left <= 0) {
        // The row changes over by itself when the time has run out and calls no handler. Later
        // updates then stop at the first test.
        set_state(STATE_OWNED);
        return;
    }
    // The bar shows the part already done: with arrival at 1000, a duration of 600 and the server
    // at 850, 150 are left and the value is 1 - 150 / 600 = 0.75. A duration of zero gives an
    // empty bar instead of a division by zero.
    delivery_bar->set_value(delivery_duration > 0 ? 1 - left / delivery_duration : 0);
    delivery_bar->set_text(format::duration_string(left));
    auto p = velmora2::Player_GetInstance();
    // The boost price is asked for again on each update because it depends on the server time.
    // Without a player or an item the last price stays.
    if (p && item) btns.boost->set_price(std::to_string(p->getItemDeliveryPrice(item->getId(), server_time)));
}

// Price is the measure of better: against an equipped item costing 500, one at 501 gets the mark
// and one at 500 does not. With nothing equipped, any item the player's level allows gets it; a
// locked item never does. Without an item the mark stays as it was.
void row::compare(const velmora2::ItemPtr& equipped) {
    if (!item) return;
    bool usable = !locked_for(player_.get());
    bool better;
    if (!equipped)
        better = usable;
    else
        better = usable && equipped->getId() != item->getId() && item->getPrice() > equipped->getPrice();
    widgets.item_ico->set_better_mark(better);
}

void row::harlem_shake() { widgets.item_ico->start_shaking(); }

void row::set_visible(bool visible) { widget->set_hidden(!visible); }

void row::update_widgets() {
    // `item` needs no test of its own in the locked branch, since `locked_for` is true only when
    // there is one.
    if (locked_for(player_.get()))
        widgets.item_ico->set_lock(engine::messages().lookup("KEY_ITEM_LOCK_LEVEL", item->getLevelRequired()));
    else
        widgets.item_ico->set_lock(std::nullopt);
}

void row::update_stats(const velmora2::ItemPtr& for_item) { add_item_stats(*widgets.stats_line, for_item); }

void row::add_item_stats(engine::widget& layout, const velmora2::ItemPtr& for_item) {
    // Cells are kept per target widget and stat id and used again. Hiding them all first means a
    // stat the new item lacks does not linger; `add_stat_value` shows the needed ones again.
    for (auto& [id, cell] : widgets.stats[&layout]) cell.set_visible(false);
    // Comes after the hiding, so a null item leaves the line blank.
    if (!for_item) return;
    auto p = velmora2::Player_GetInstance();
    // The stats are needed only to learn each one's type and key, so the native defaults can stand
    // in when there is no player.
    auto stats = p ? p->getDefaultStats() : velmora2::native::default_stats();
    // Keyed by stat id, which sorts the entries and keeps one for each stat: effects on stats 7, 3
    // and 7 give 3 and then 7, with the value of the last effect on 7.
    std::map<int, stat_display> entries;
    for (int i = 0; i < for_item->getEffectsCount(); ++i) {
        auto effect = for_item->getEffect(i);
        auto stat = stats->getStat(effect->getStatId());
        if (!stat) continue;
        if (auto shown = display_of(*stat, *effect)) entries[effect->getStatId()] = std::move(*shown);
    }
    for (const auto& [id, shown] : entries) add_stat_value(id, layout, shown.icon, shown.value, "small_hl");
}

void row::add_stat_value(int index, engine::widget& layout, const std::string& icon_id, const std::string& value,
                         const std::string& value_style) {
    auto& cells = widgets.stats[&layout];
    auto it = cells.find(index);
    // A new cell goes to the end of the layout, so on a reused row the order is that of first
    // appearance: after an item with stats 3 and 7, one with stat 5 gets its cell behind 7.
    if (it == cells.end()) {
        stat_cell cell{std::make_shared<engine::picture>(), std::make_shared<engine::text_label>()};
        cell.icon->set_hsize_policy(engine::size_policy::minimum);
        // The style is applied only when the cell is made; a later call for the same index with
        // another `value_style` keeps the first.
        cell.value->set_text_style(style(value_style));
        cell.value->set_word_wrap(false);
        cell.value->set_hsize_policy(engine::size_policy::minimum);
        // A layout the widget already has is kept, along with its spacing, as with the row's own
        // stats line.
        if (!layout.layout()) layout.set_layout(std::make_shared<engine::horizontal_layout>());
        layout.layout()->add_widget(cell.icon);
        layout.layout()->add_widget(cell.value);
        it = cells.emplace(index, std::move(cell)).first;
    }
    // A reused cell may have been hidden by `add_item_stats`, so it is shown here in either case.
    it->second.set_visible(true);
    it->second.icon->set_texture(icon_id);
    it->second.value->set_text(value);
}

}  // namespace ui::widgets
