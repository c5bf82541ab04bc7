#pragma once
// The rows and the card around single deals:
//
// - `ui::completed_deal_widget::create(params)`: the row of a completed deal (a container
//   button "ui/tab_side_menu:filtered"): item icon; box icon and count over the green (a
//   `PURCHASE`) or orange (otherwise) arrow with "{0} Bought" / "{0} Sold" and the item's name;
//   cash icon and unit price over "Item Price"; how long ago (`ui::format::time_passed` of the
//   server time and `ts`); an arrow. It has no click action of its own.
// - `ui::deal_card_view::create(params)`: the pop-up card of a running deal with Contact
//   (`BTN_CONTACT`, 2) and OK (`BTN_OK`, 1); Back is OK. `set_params` fills the labels only when
//   the record has an item, a runner and an owner; otherwise the labels stay as they were.
// - `ui::my_offer_widget` / `ui::my_order_widget`: the rows of the player's own sell offer and
//   buy order: the player's avatar picture ("ui/avatars/avatar" + (own id mod 10) + 1), the
//   nickname, the count and "$" with the price.
//
// Figures are plain decimal text. Nicknames are plain-text labels (never mark-up) and reach
// message patterns only as arguments.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/button.hpp"
#include "engine/widgets/frame.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/db/trade.hpp"
#include "native/widgets/game_widgets.hpp"

namespace ui {

struct deal_item {
    int id = 0;                 // commodity id
    std::int64_t count = 0;
    double price_per_unit = 0;  // completed deals
    double unit_price = 0;      // running deals
};
struct deal_owner {
    std::optional<std::string> nickname;
};
struct deal_record {
    int type = velmora2::deal::PURCHASE;
    std::optional<deal_item> item;
    double ts = 0;  // server time of a completed deal
    std::optional<deal_owner> owner;
    std::optional<int> courier;  // the runner's tag of a running deal
};

class completed_deal_widget {
public:
    static std::shared_ptr<completed_deal_widget> create(deal_record params);

    struct ui_record {
        std::shared_ptr<engine::container_button> root_widget;
        std::shared_ptr<velmora2::native::item_icon> item_icon;
        std::shared_ptr<engine::text_label> count;
        std::shared_ptr<engine::picture> arrow;
        std::shared_ptr<engine::text_label> action;
        std::shared_ptr<engine::text_label> price;
        std::shared_ptr<engine::text_label> time;
    } ui;
    deal_record params;
};

enum class deal_card_result { BTN_OK = 1, BTN_CONTACT = 2 };

class deal_card_view : public core::dialog<deal_card_result> {
public:
    static constexpr core::view_type kind_name = "ui.deal_card_view";
    using result_type = deal_card_result;

    static std::shared_ptr<deal_card_view> create(deal_record params);
    engine::widget_ptr build_ui(deal_record params);
    void move_to(double x, double y);
    void set_params(deal_record params);
    void back() override;

    deal_record params;
    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> name;
        std::shared_ptr<engine::text_label> place;
        std::shared_ptr<engine::text_label> action;
        std::shared_ptr<engine::picture> item_icon;
        std::shared_ptr<engine::text_label> price;
        std::shared_ptr<engine::text_button> contact;
        std::shared_ptr<engine::text_button> ok;
    } ui;
};

struct own_offer {
    std::int64_t sell_price = 0;
    std::int64_t count = 0;
};
struct own_order {
    std::int64_t purchase_price = 0;
    std::int64_t max_purchase_count = 0;
};

// The shared row of the player's own offer and order.
class own_trade_row {
public:
    struct ui_record {
        std::shared_ptr<engine::text_button> root;
        std::shared_ptr<engine::picture> avatar;
        std::shared_ptr<engine::text_label> nickname;
        std::shared_ptr<engine::text_label> count;
        std::shared_ptr<engine::text_label> price;
    } ui;

protected:
    void build(const std::string& row_texture);
    void show(std::int64_t price, std::int64_t count);
};

class my_offer_widget : public own_trade_row {
public:
    static std::shared_ptr<my_offer_widget> create();
    void set_offer(const own_offer& offer);
};

class my_order_widget : public own_trade_row {
public:
    static std::shared_ptr<my_order_widget> create(const own_order& order = {});
    void set_order(const own_order& order);
};

// "ui/avatars/avatar" followed by (id mod 10) + 1.
std::string own_avatar_picture(std::int64_t profile_id);

}  // namespace ui
