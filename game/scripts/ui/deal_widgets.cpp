/*
 * Builds the widgets that present single deals: a row for a finished deal, a pop-up card for a
 * running one and rows for the player's own offer and order. The finished row is filled once at
 * creation from its record. The card first creates empty labels and then fills them through
 * set_params, which can be called again later. The own rows share build and show from a common
 * base: build creates the widgets with zero figures and show replaces the figures, so build has to
 * come first.
 */
#include "game/scripts/ui/deal_widgets.hpp"

#include <cstdio>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/layout.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/deal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace {

namespace parts = widgets::deal_parts;

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// Wraps a layout in a plain widget so that it can be nested with add_widget; callers add the
// children afterwards through layout().
std::shared_ptr<engine::widget> line(engine::layout_ptr layout) {
    auto w = std::make_shared<engine::widget>();
    w->set_layout(std::move(layout));
    return w;
}

// Drops the fraction rather than rounding, so 12.9 gives "12" and -12.9 gives "-12". The value has
// to fit in a 64-bit integer.
std::string whole(double v) { return std::to_string(static_cast<std::int64_t>(v)); }

}  // namespace

std::shared_ptr<completed_deal_widget> completed_deal_widget::create(deal_record params) {
    auto w = std::make_shared<completed_deal_widget>();
    // The record is moved into the widget before anything is read, so the code below works from
    // the stored copy and not from the emptied parameter, which has the same name.
    w->params = std::move(params);
    const auto& p = w->params;
    // A record without an item still produces a full row, with id 0, count 0 and price 0.
    deal_item item = p.item.value_or(deal_item{});
    const auto& cfg = config();

    w->ui.root_widget = std::make_shared<engine::container_button>();
    w->ui.root_widget->set_id("completed_deal");
    w->ui.root_widget->set_texture("ui/tab_side_menu:filtered");
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    w->ui.root_widget->set_layout(row);

    // The layer layout stacks its children, so the background is added first and the item icon is
    // drawn over it.
    auto icon_box = line(std::make_shared<engine::layer_layout>());
    icon_box->layout()->add_widget(parts::picture("item_background", "ui/item_background:filtered"));
    w->ui.item_icon = std::make_shared<velmora2::native::item_icon>();
    w->ui.item_icon->set_id("item_icon");
    w->ui.item_icon->set_item(item.id, commodity_icon(item.id));
    icon_box->layout()->add_widget(w->ui.item_icon);
    row->add_widget(icon_box);

    auto counts = line(std::make_shared<engine::vertical_layout>());
    auto count_line = line(std::make_shared<engine::horizontal_layout>());
    count_line->layout()->add_widget(parts::picture("box", "ui/ico_box_small:filtered"));
    w->ui.count = parts::label("count", std::to_string(item.count), "deal_price");
    count_line->layout()->add_widget(w->ui.count);
    counts->layout()->add_widget(count_line);
    // One flag chooses both the arrow and the message, so colour and wording cannot disagree. Any
    // type other than PURCHASE takes the sold side.
    bool purchase = p.type == velmora2::deal::PURCHASE;
    auto action_line = line(std::make_shared<engine::horizontal_layout>());
    w->ui.arrow = parts::picture("arrow", purchase ? "ui/ico_arrow_green:filtered" : "ui/ico_arrow_orange:filtered");
    // The item name is passed as an argument to the localised pattern, which lets each language
    // place it where it belongs in the sentence.
    w->ui.action = parts::label(
        "action",
        engine::messages().lookup(purchase ? "KEY_COMPLETE_DEAL_BOUGHT" : "KEY_COMPLETE_DEAL_SOLD", velmora2::item_name(item.id)),
        "deal_hint");
    w->ui.action->set_word_wrap(false);
    action_line->layout()->add_widget(w->ui.arrow);
    action_line->layout()->add_widget(w->ui.action);
    counts->layout()->add_widget(action_line);
    row->add_widget(counts);

    auto prices = line(std::make_shared<engine::vertical_layout>());
    auto price_line = line(std::make_shared<engine::horizontal_layout>());
    price_line->layout()->add_widget(parts::picture("cash", "ui/ico_cash_tiny:filtered"));
    // Finished deals carry their price in price_per_unit, while the card for running deals reads
    // unit_price. Cents are cut off here, so 19.99 is shown as 19.
    w->ui.price = parts::label("price", whole(item.price_per_unit), "deal_price");
    price_line->layout()->add_widget(w->ui.price);
    prices->layout()->add_widget(price_line);
    prices->layout()->add_widget(parts::label("price_hint", text("KEY_COMPLETED_DEAL_HINT_PRICE"), "deal_hint"));
    row->add_widget(prices);

    // The elapsed time is worked out once, at creation. The text does not advance while the row
    // stays on screen; a newer figure needs a new row or a new text.
    w->ui.time = parts::label("time", format::time_passed(velmora2::server_time(), p.ts), "deal_hint");
    w->ui.time->set_text_alignment(engine::align::center);
    row->add_widget(w->ui.time);
    auto arrow = parts::picture("more", "ui/arrow_off_ico:filtered");
    arrow->set_alignment(engine::align::center);
    row->add_widget(arrow);
    return w;
}

std::shared_ptr<deal_card_view> deal_card_view::create(deal_record params) {
    return core::view::builder<deal_card_view>().build(std::move(params));
}

// Creates every widget with empty text first and leaves the content to set_params, so first
// display and later updates share one path.
engine::widget_ptr deal_card_view::build_ui(deal_record p) {
    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("deal_card");
    ui.frame->set_texture("ui/frame_modal");
    auto column = std::make_shared<engine::vertical_layout>();
    ui.frame->set_layout(column);

    auto head = line(std::make_shared<engine::horizontal_layout>());
    head->layout()->add_widget(parts::picture("avatar", "ui/avatars/avatar1"));
    auto who = line(std::make_shared<engine::vertical_layout>());
    ui.name = parts::label("name", "", "normal_hl");
    ui.name->set_text_alignment(engine::align::center);
    ui.place = parts::label("place", "", "small");
    ui.place->set_text_alignment(engine::align::center);
    who->layout()->add_widget(ui.name);
    who->layout()->add_widget(ui.place);
    head->layout()->add_widget(who);
    column->add_widget(head);

    auto deal_line = line(std::make_shared<engine::horizontal_layout>());
    ui.action = parts::label("action", "", "small");
    ui.action->set_text_alignment(engine::align::right);
    ui.item_icon = parts::picture("item_icon", "");
    ui.price = parts::label("price", "", "small");
    deal_line->layout()->add_widget(ui.action);
    deal_line->layout()->add_widget(ui.item_icon);
    deal_line->layout()->add_widget(ui.price);
    column->add_widget(deal_line);

    // Both buttons share size, style and text lookup and differ only in id, texture and message
    // key.
    auto button = [](std::string id, std::string texture, std::string_view key) {
        auto b = std::make_shared<engine::text_button>();
        b->set_id(std::move(id));
        b->set_texture(std::move(texture));
        b->set_text_style(text_styles().get("normal").build());
        b->set_text(text(key));
        return b;
    };
    auto buttons = line(std::make_shared<engine::horizontal_layout>());
    ui.contact = button("contact", "ui/btn_neutral:filtered", "KEY_DEAL_CARD_CONTACT");
    ui.ok = button("ok", "ui/btn_lower_normal:filtered", "KEY_DEAL_CARD_OK");
    buttons->layout()->add_widget(ui.contact);
    buttons->layout()->add_widget(ui.ok);
    column->add_widget(buttons);

    // The view keeps these connections itself, so handlers holding a shared pointer to it would
    // keep it alive for good. With a weak pointer, bind_weak can skip the call once the view is
    // gone.
    std::weak_ptr<deal_card_view> weak = std::static_pointer_cast<deal_card_view>(shared_from_this());
    keep(ui.contact->clicked.connect_scoped(
        util::bind_weak(weak, [](deal_card_view& self, engine::button&) { self.done(result_type::BTN_CONTACT); })));
    keep(ui.ok->clicked.connect_scoped(
        util::bind_weak(weak, [](deal_card_view& self, engine::button&) { self.done(result_type::BTN_OK); })));
    // Comes last because set_params writes to the labels and the icon through ui, which must all
    // exist by then.
    set_params(std::move(p));
    return ui.frame;
}

void deal_card_view::move_to(double x, double y) { set_origin(x, y); }

void deal_card_view::set_params(deal_record p) {
    // The record is stored before the completeness check, so params can hold a newer deal than the
    // labels show when that record lacks an item, courier or owner.
    params = std::move(p);
    // Covers the dereferences of item and owner below. The courier is required too, although its
    // value is not shown.
    if (!params.item || !params.courier || !params.owner) return;
    bool buy = params.type == velmora2::deal::BUY;
    // A nickname, even an empty one, is shown as it is. Only a missing nickname falls back to a
    // general name, which depends on the deal type.
    if (params.owner->nickname) ui.name->set_text(*params.owner->nickname);
    else ui.name->set_text(text(buy ? "KEY_LAB" : "KEY_JUNKIE"));
    ui.place->set_text(text("KEY_DEAL_CARD_GEONAME_UNKNOWN"));
    // The wording mirrors the type: a BUY deal reads as sold and any other as bought, since the
    // line stands under the owner's name and not the player's.
    ui.action->set_text(text(buy ? "KEY_SOLD" : "KEY_BOUGHT"));
    ui.item_icon->set_texture(commodity_small_icon(params.item->id));
    // Shows the count and the total, not the unit price: 3 items at 12.5 give "x3 = $" followed by
    // the formatted 37.5. The count is converted to double before multiplying, so the fraction of
    // the price is kept.
    ui.price->set_text("x" + std::to_string(params.item->count) + " = $" +
                       format::currency_string(static_cast<double>(params.item->count) * params.item->unit_price));
}

void deal_card_view::back() { done(result_type::BTN_OK); }

std::string own_avatar_picture(std::int64_t profile_id) {
    // In C++ the remainder takes the sign of the dividend, so -3 % 10 is -3; adding 10 brings it
    // to 7. The result is therefore avatar 1 to 10 for every id: 27 and -3 both give avatar 8, and
    // 20 gives avatar 1.
    auto n = profile_id % 10;
    if (n < 0) n += 10;
    return "ui/avatars/avatar" + std::to_string(n + 1);
}

// Must run once before show, which writes to the labels made here. The player is read at this
// point only, so a later change of nickname does not reach an existing row.
void own_trade_row::build(const std::string& row_texture) {
    auto player = velmora2::Player_GetInstance();
    // Stays 0 when there is no player or the id has no profile number, which selects avatar 1.
    // Without a player the nickname is empty as well.
    std::int64_t own_id = 0;
    std::string nickname;
    if (player) {
        own_id = velmora2::profile_number(player->id()).value_or(0);
        nickname = player->getNickname();
    }
    ui.root = std::make_shared<engine::text_button>();
    ui.root->set_id("own_row");
    ui.root->set_texture(row_texture);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    ui.root->set_layout(row);
    ui.avatar = parts::picture("avatar", own_avatar_picture(own_id));
    row->add_widget(ui.avatar);
    auto column = line(std::make_shared<engine::vertical_layout>());
    ui.nickname = parts::label("nickname", nickname, "dealer_nickname_hl");
    column->layout()->add_widget(ui.nickname);
    auto count_line = line(std::make_shared<engine::horizontal_layout>());
    count_line->layout()->add_widget(parts::picture("box", "ui/ico_box_small"));
    ui.count = parts::label("count", "0", "dealer_info_hl");
    count_line->layout()->add_widget(ui.count);
    column->layout()->add_widget(count_line);
    row->add_widget(column);
    ui.price = parts::label("price", "$0", "dealer_price_hl");
    ui.price->set_text_alignment(engine::align::right);
    row->add_widget(ui.price);
    row->add_widget(parts::picture("arrow", "ui/arrow_off_ico"));
}

// Takes whole currency units and prints them without grouping, so 12500 reads "$12500".
void own_trade_row::show(std::int64_t price, std::int64_t count) {
    ui.price->set_text("$" + std::to_string(price));
    ui.count->set_text(std::to_string(count));
}

std::shared_ptr<my_offer_widget> my_offer_widget::create() {
    auto w = std::make_shared<my_offer_widget>();
    // The offer and order rows differ only in the texture taken from their own configuration style
    // and in the fields they pass to show.
    w->build(config().offer_style.row_texture);
    return w;
}

void my_offer_widget::set_offer(const own_offer& offer) { show(offer.sell_price, offer.count); }

std::shared_ptr<my_order_widget> my_order_widget::create(const own_order&) {
    auto w = std::make_shared<my_order_widget>();
    w->build(config().order_style.row_texture);
    return w;
}

// The count shown for an order is the largest number to be purchased, taking the place that the
// offered count has in an offer row.
void my_order_widget::set_order(const own_order& order) { show(order.purchase_price, order.max_purchase_count); }

}  // namespace ui
