/*
 * Builds and runs one row of a courier list as a small state machine. Creation makes the lasting
 * parts once, subscribes a hired row to the player's signal and picks the first state. From then
 * on a change of state goes through set_state, which empties the state and button areas and fills
 * them again. The state is worked out from the slot's courier and the server time, while update
 * moves the bar and ends a running delivery. Taps go to the handler given at creation. The row
 * must be owned by a shared_ptr, because its callbacks reach it through weak pointers.
 */
#include "game/scripts/ui/widgets/courier_widget_wrapper.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/core/server_time.hpp"

namespace ui::widgets {

namespace {

std::shared_ptr<engine::text_label> styled_label(std::string id, std::string_view style, std::string text) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text_style(text_styles().get(style).build());
    l->set_text(std::move(text));
    return l;
}

// "%d %s" of the goods carried, or the cash in digit groups and " Cash".
std::string load_text(const velmora2::Courier& c) {
    // Purchasing is the one state that shows goods; any other shows the courier's money. An amount
    // of 40 gives "40 " and the commodity's name. The buffer has room for any 64-bit number, which
    // needs at most 20 characters and the terminator.
    if (c.getState() == velmora2::CourierStatePurchasing) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%lld", static_cast<long long>(c.getItemsAmount()));
        return std::string(amount) + " " + commodity_name(c.getCommodityId());
    }
    return format::digit(c.getMoney()) + " Cash";
}

std::string load_icon(const velmora2::Courier& c) {
    // Tests the same state as load_text, so icon and text agree; change the two together.
    if (c.getState() == velmora2::CourierStatePurchasing) return commodity_small_icon(c.getCommodityId());
    return std::string(courier_widget_wrapper::cash_icon);
}

void remove_children(engine::widget& area) {
    // Loops over its own copy, because remove_child changes the area's list of children during the
    // loop.
    auto children = area.children();
    for (const auto& child : children) area.remove_child(*child);
}

}  // namespace

courier_widget_wrapper::created courier_widget_wrapper::create(velmora2::CourierPtr courier,
                                                               velmora2::SkillLevelPtr skill_level,
                                                               handler_fn handler, int index,
                                                               std::weak_ptr<core::view> dialog) {
    auto row = std::make_shared<courier_widget_wrapper>();
    row->courier = std::move(courier);
    row->skill_level = std::move(skill_level);
    row->handler = std::move(handler);
    row->index = index;
    row->parent = std::move(dialog);
    // Needs `index` already set, since the widget's id, avatar and name are taken from it.
    row->build();
    if (row->courier) {
        // The row itself holds this connection, so a strong pointer in the callback would make the
        // row keep itself alive for good.
        std::weak_ptr<courier_widget_wrapper> weak = row;
        if (auto player = velmora2::Player_GetInstance())
            row->courier_state_conn_id =
                velmora2::native::connect_scoped(player->getCourierStateChangedSignalProxy(),
                                                 util::bind_weak(weak, &courier_widget_wrapper::on_courier_state_changed));
    }
    // Run for a row without a courier too: this call is what puts it into the locked state and
    // fills its areas.
    row->on_courier_state_changed();
    // Measured once the first state's widgets are in place, so the size covers them. It is not
    // measured again when the state changes.
    const engine::vec2 size = row->widget->preferred_size();
    return {row, size.x, size.y};
}

// Makes what outlasts every state: avatar, name, the two empty areas and the hidden ribbon. The
// areas get their layouts here, and set_state relies on finding them.
void courier_widget_wrapper::build() {
    const auto& cfg = config();
    const auto& runners = velmora2::couriers();
    const int tag = velmora2::couriers_record::checked_tag(index);

    widget = std::make_shared<engine::frame>();
    widget->set_id("courier_" + std::to_string(index));
    widget->set_texture(std::string(frame_texture));
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    widget->set_layout(row);

    ui.avatar = std::make_shared<engine::picture>();
    ui.avatar->set_id("avatar");
    ui.avatar->set_texture(runners.avatar(tag));
    ui.avatar->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    row->add_widget(ui.avatar);

    auto info = std::make_shared<engine::vertical_layout>();
    ui.name = styled_label("name", "normal_hl", runners.name(tag));
    info->add_widget(ui.name);
    ui.state_area = std::make_shared<engine::widget>();
    ui.state_area->set_id("state");
    auto state_column = std::make_shared<engine::vertical_layout>();
    ui.state_area->set_layout(state_column);
    info->add_widget(ui.state_area);
    row->add_layout(info);

    // Takes the spare width between the texts and the buttons, so the buttons line up at the right
    // edge.
    row->add_widget(parts::hspacer());

    ui.button_area = std::make_shared<engine::widget>();
    ui.button_area->set_id("buttons");
    ui.button_area->set_layout(std::make_shared<engine::vertical_layout>());
    ui.button_area->set_vsize_policy(engine::size_policy::minimum);
    row->add_widget(ui.button_area);

    // Over the row's lower left corner, outside its layout; placed on the first update.
    ui.ribbon = std::make_shared<engine::picture>();
    ui.ribbon->set_id("ribbon");
    ui.ribbon->set_texture(std::string(ribbon_texture));
    ui.ribbon->set_mode(engine::picture_mode::keep_aspect);
    ui.ribbon_text = styled_label("ribbon_text", "courier_tag", engine::messages().lookup("KEY_COURIER_NEW"));
    ui.ribbon_text->set_rotation(ribbon_text_rotation);
    ui.ribbon_text->set_text_alignment(engine::align::center);
    // The text is a child of the ribbon, so showing or hiding the ribbon is enough for both.
    ui.ribbon->add_child(ui.ribbon_text);
    ui.ribbon->hide();
    widget->add_child(ui.ribbon);
}

velmora2::CourierPtr courier_widget_wrapper::current_courier() const {
    auto player = velmora2::Player_GetInstance();
    // Slots count from 1 and the player's couriers from 0, so slot 3 reads position 2. Without a
    // player the result is empty.
    return player ? player->getCourierAt(index - 1) : velmora2::CourierPtr();
}

// Reaching the level exactly is enough: level 5 passes a requirement of 5. With no player or no
// skill level the answer is false, which leads a locked row to the reach-level text instead of the
// Hire button.
bool courier_widget_wrapper::hireable() const {
    auto player = velmora2::Player_GetInstance();
    return player && skill_level && player->getLevel() >= skill_level->getLevelRequired();
}

void courier_widget_wrapper::on_courier_state_changed() {
    // A locked row stays locked while its list is open (a hire goes through the crew screen).
    if (!courier) return set_state(STATE_LOCKED);
    // When the player has no courier to give, the last one read is kept, so the lines below have a
    // valid object.
    if (auto now = current_courier()) courier = now;
    if (!courier->isBusy()) return set_state(STATE_AVAILABLE);
    // The end time itself counts as finished: with an end at 100, a time of 100 gives COMPLETE and
    // 99.9 gives DELIVERY.
    set_state(velmora2::server_time() >= courier->getEndTime() ? STATE_COMPLETE : STATE_DELIVERY);
}

// Drops the pointers together with the widgets, so nothing goes on updating a bar or a button that
// has left the row. The avatar's effect and the ribbon belong to lasting widgets, so they are
// reset rather than removed.
void courier_widget_wrapper::clear_state() {
    remove_children(*ui.state_area);
    remove_children(*ui.button_area);
    ui.label = nullptr;
    ui.button = nullptr;
    delivery_progress.reset();
    now_button = nullptr;
    ui.avatar->set_effect("");
    ui.ribbon->hide();
}

// Setting the state the row already has is allowed and rebuilds its widgets from current data.
// DELIVERY and COMPLETE read `courier`, so it must not be empty for them.
void courier_widget_wrapper::set_state(state_code new_state) {
    clear_state();
    state = new_state;
    const auto& msg = engine::messages();
    auto& column = *ui.state_area->layout();
    switch (state) {
        case STATE_AVAILABLE:
            ui.label = styled_label("available", "small_hl", msg.lookup("KEY_COURIER_AVAILABLE"));
            column.add_widget(ui.label);
            break;
        case STATE_DELIVERY: {
            // Read once, so the bar and the boost price are worked out for the same moment.
            const double now = velmora2::server_time();
            build_delivery(now, false);
            auto b = std::make_shared<velmora2::native::price_button>();
            b->set_id("boost");
            b->set_texture(std::string(boost_texture));
            b->setCurrencyIcon(std::string(gold_icon));
            b->set_text_style(text_styles().get("button_regular").build());
            b->setText(msg.lookup("KEY_COURIER_BOOST"));
            b->setPrice(courier->getBoostPrice(courier->getProgressValue(now)));
            // The same button also goes into `ui.button`, but only as a plain button; this typed
            // pointer lets update change the price.
            now_button = b;
            add_button(b, false);
            break;
        }
        case STATE_COMPLETE:
            // With `full` set the time is not used, because build_delivery returns before it reads
            // it.
            build_delivery(courier->getEndTime(), true);
            add_button(item_widget::create_btn(msg.lookup("KEY_COURIER_COLLECT"), button_colors.green), false);
            break;
        case STATE_LOCKED:
            ui.avatar->set_effect(std::string(locked_effect));
            if (!hireable()) {
                // Without a skill level there is no requirement to read, so the text shows 0.
                const int required = skill_level ? skill_level->getLevelRequired() : 0;
                ui.label = styled_label("reach_level", "small_hl", msg.lookup("KEY_COURIER_REACH_LEVEL", required));
                column.add_widget(ui.label);
                break;
            }
            ui.ribbon->show();
            add_button(item_widget::create_btn(msg.lookup("KEY_COURIER_HIRE"), button_colors.green), true);
            break;
    }
}

// Adds the load line and the bar below it to the state area, which set_state must have emptied
// first. Both end up in `delivery_progress`, where update finds the bar.
void courier_widget_wrapper::build_delivery(double time, bool full) {
    const auto& cfg = config();
    delivery_widgets d;
    d.load_line = std::make_shared<engine::widget>();
    d.load_line->set_id("load");
    auto line = std::make_shared<engine::horizontal_layout>();
    line->set_spacing(cfg.hspacing);
    d.load_line->set_layout(line);
    auto icon = std::make_shared<engine::picture>();
    icon->set_id("load_icon");
    icon->set_texture(load_icon(*courier));
    icon->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    line->add_widget(icon);
    d.load_text = styled_label("load_text", "small_hl", load_text(*courier));
    line->add_widget(d.load_text);
    ui.state_area->layout()->add_widget(d.load_line);

    d.bar = std::make_shared<engine::progress_bar>();
    d.bar->set_id("delivery");
    d.bar->set_texture(std::string(bar_texture));
    d.bar->set_width(bar_width);
    d.bar->set_hsize_policy(engine::size_policy::fixed);
    d.bar->set_text_style(text_styles().get("small_hl").build());
    ui.state_area->layout()->add_widget(d.bar);
    // From here on the widgets are reached through the member, as `d` has been moved from.
    delivery_progress = std::move(d);
    if (full) {
        delivery_progress->bar->set_value(1);
        delivery_progress->bar->set_text(engine::messages().lookup("KEY_COURIER_DONE"));
        return;
    }
    // Held at zero for a time past the end: with an end at 100, a time of 70 leaves 30 and a time
    // of 105 leaves 0, which shows the done text instead of a duration.
    const double left = std::max(0.0, courier->getEndTime() - time);
    delivery_progress->bar->set_value(courier->getProgressValue(time));
    delivery_progress->bar->set_text(left <= 0 ? engine::messages().lookup("KEY_COURIER_DONE")
                                               : format::duration_string(left));
}

// The common last step for Boost, Collect and Hire: one width for all, and `as_hire` stored in the
// tap callback so the handler can tell a hire from the other two.
void courier_widget_wrapper::add_button(std::shared_ptr<engine::button> b, bool as_hire) {
    b->set_width(button_width);
    b->set_hsize_policy(engine::size_policy::fixed);
    b->set_alignment(engine::align::vcenter);
    ui.button = b;
    ui.button_area->layout()->add_widget(b);
    // The row owns the button and the button keeps this connection, so a strong pointer here would
    // close a circle that is never freed.
    std::weak_ptr<courier_widget_wrapper> weak = weak_from_this();
    b->keep(b->clicked.connect_scoped(util::bind_weak(weak, [as_hire](courier_widget_wrapper& self, engine::button&) {
        if (self.handler) self.handler(self, as_hire);
    })));
}

void courier_widget_wrapper::update(double server_time) {
    // Waits for the first update because the ribbon is sized from the row's height. It stands
    // before the state check so that a locked row, the one that shows the ribbon, gets it placed.
    if (!ribbon_placed_) place_ribbon();
    if (state != STATE_DELIVERY) return;
    // The player replaces its courier objects on a change, so the slot is read again on each call;
    // the last one is kept if there is none.
    if (auto now = current_courier()) courier = now;
    const double progress = courier->getProgressValue(server_time);
    const double left = std::max(0.0, courier->getEndTime() - server_time);
    delivery_progress->bar->set_value(progress);
    delivery_progress->bar->set_text(left <= 0 ? engine::messages().lookup("KEY_COURIER_DONE") : format::duration_string(left));
    if (now_button) now_button->setPrice(courier->getBoostPrice(progress));
    // Must come last: set_state clears `delivery_progress` and `now_button`, which the lines above
    // use.
    if (progress == 1.0) set_state(STATE_COMPLETE);
}

// Runs once for each row, so a later change of the row's size does not move or scale the ribbon.
void courier_widget_wrapper::place_ribbon() {
    ribbon_placed_ = true;
    const engine::vec2 row = widget->size();
    const double h = row.y * ribbon_height;
    const engine::vec2 p = ui.ribbon->preferred_size();
    // Keeps the picture's proportions: a row 0.2 high gives a ribbon 0.14 high, and a picture
    // preferring 0.2 by 0.1 becomes 0.28 wide. A preferred height of zero gives a square instead
    // of a division by zero.
    const double w = p.y > 0 ? p.x * h / p.y : h;
    ui.ribbon->set_size(w, h);
    ui.ribbon->set_self_anchor({0, 1});
    ui.ribbon->set_parent_anchor({0, 1});
    ui.ribbon->set_origin(0, 0);
    // The text box covers the whole ribbon, so the centred text is centred on the picture.
    ui.ribbon_text->set_size(w, h);
    ui.ribbon_text->set_origin(0, 0);
}

// Ends only the signal. The widgets, the courier and the button's handler stay, and update still
// works on the row if it is called.
void courier_widget_wrapper::destroy() { courier_state_conn_id.disconnect(); }

}  // namespace ui::widgets
