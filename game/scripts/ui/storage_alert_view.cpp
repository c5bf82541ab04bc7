/*
 * Builds a modal in one pass and turns its three buttons and Back into one result code. The
 * storage and the courier are read only while the widgets are being built, so later changes to
 * them do not reach the labels. Every figure comes from the same three numbers: usage, capacity
 * and goods. The view changes neither the storage nor the courier; it only reports the choice
 * through done(), and the caller acts on it.
 */
#include "game/scripts/ui/storage_alert_view.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

// Where the frame stands on the screen: 0.7 by 0.6, centred.
constexpr double frame_x = 0.15, frame_y = 0.2, frame_w = 0.7, frame_h = 0.6;

// The buffer holds the longest case: two 64-bit numbers of up to 20 characters each, the slash and
// the terminator make 42 of the 48 bytes. Neither number is clamped, so the text may read 120/100.
std::string storage_text(std::int64_t filled, std::int64_t capacity) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld/%lld", static_cast<long long>(filled), static_cast<long long>(capacity));
    return text;
}

// The box icon over a figure, the figure over its caption.
std::shared_ptr<engine::vertical_layout> box_column(const std::shared_ptr<engine::text_label>& figure,
                                                    const std::shared_ptr<engine::text_label>& caption,
                                                    std::string icon_id) {
    auto column = std::make_shared<engine::vertical_layout>();
    auto top = std::make_shared<engine::horizontal_layout>();
    top->set_spacing(config().hspacing / 2);
    // Both columns use the same box picture, so the id passed in is what tells the two icons
    // apart.
    top->add_widget(parts::icon(std::move(icon_id), storage_alert_view::box_icon));
    top->add_widget(figure);
    column->add_layout(top);
    column->add_widget(caption);
    return column;
}

}  // namespace

// Usage is capped at the capacity first, so goods that already lay above the limit are not counted
// as part of this delivery. With capacity 100 and goods 30, a usage of 90 gives 90 + 30 - 100 =
// 20, and a usage of 120 gives 100 + 30 - 100 = 30. When everything fits, as with usage 10, the
// sum is negative and the result is 0.
std::int64_t storage_alert_view::surplus(std::int64_t usage, std::int64_t capacity, std::int64_t goods) {
    return std::max<std::int64_t>(0, std::min(usage, capacity) + goods - capacity);
}

std::shared_ptr<storage_alert_view> storage_alert_view::create(velmora2::CommodityStoragePtr storage,
                                                               velmora2::CourierPtr courier, std::int64_t rent_price) {
    return core::view::builder<storage_alert_view>().build(std::move(storage), std::move(courier), rent_price);
}

engine::widget_ptr storage_alert_view::build_ui(velmora2::CommodityStoragePtr store, velmora2::CourierPtr runner,
                                                std::int64_t price) {
    // The members are filled before anything is read, and the code below uses them instead of the
    // parameters, which have been moved from. The parameters have names of their own so that they
    // do not hide the members.
    storage = std::move(store);
    courier = std::move(runner);
    rent_price = price;
    const auto& msg = engine::messages();
    const auto& cfg = config();
    // Each pointer is tested on its own, so a view with only one of them still builds. Without a
    // courier the goods are 0 and so is the surplus; without a storage the capacity is 0 and all
    // the goods count as surplus.
    const int commodity = courier ? courier->getCommodityId() : 0;
    const std::int64_t goods = courier ? courier->getItemsAmount() : 0;
    const std::int64_t usage = storage ? storage->getUsage() : 0;
    const std::int64_t capacity = storage ? storage->getCapacity() : 0;

    auto root = std::make_shared<engine::widget>();
    root->set_origin(0, 0);
    root->set_size(1, 1);

    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("frame");
    ui.frame->set_texture(frame_texture);
    ui.frame->set_origin(frame_x, frame_y);
    ui.frame->set_size(frame_w, frame_h);
    root->add_child(ui.frame);

    // The header straddles the frame's top edge; the close button sits on its top-right corner.
    ui.header = std::make_shared<engine::picture>();
    ui.header->set_id("header");
    ui.header->set_texture(header_texture);
    const engine::vec2 header_size = ui.header->preferred_size();
    // The width is capped at the frame's 0.7, and the origin below centres whatever width results:
    // 0.5 wide starts at x 0.25. A height of 0.1 puts the top at 0.15, half above the frame's edge
    // at 0.2.
    const double header_w = std::min(header_size.x, frame_w);
    ui.header->set_origin(0.5 - header_w / 2, frame_y - header_size.y / 2);
    ui.header->set_size(header_w, header_size.y);
    auto header_column = std::make_shared<engine::vertical_layout>();
    ui.title = parts::label("title", "modal_window_title", msg.lookup("KEY_STORAGE_FULL"));
    ui.title->set_text_alignment(engine::align::center);
    ui.title->set_vsize_policy(engine::size_policy::maximum);
    header_column->add_widget(ui.title);
    ui.header->set_layout(header_column);
    root->add_child(ui.header);

    ui.close_button = std::make_shared<engine::image_button>();
    ui.close_button->set_id("close");
    ui.close_button->set_texture(close_texture);
    ui.close_button->set_click_sound(close_sound);
    const engine::vec2 close_size = ui.close_button->preferred_size();
    // Half the button's size is taken off each coordinate, so its centre lands on the corner at
    // (0.85, 0.2).
    ui.close_button->set_origin(frame_x + frame_w - close_size.x / 2, frame_y - close_size.y / 2);
    ui.close_button->set_size(close_size.x, close_size.y);
    root->add_child(ui.close_button);

    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    // The margin with half the header's height makes room for the part of the header that hangs
    // over the frame; without it the first hint would lie under the header.
    ui.frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, header_size.y / 2 + cfg.vspacing, 2 * cfg.vspacing});
    ui.frame->set_layout(column);

    ui.hint0 = parts::label("hint0", "small_hl", msg.lookup("KEY_STORAGE_ALERT_HINT0"), true);
    ui.hint0->set_text_alignment(engine::align::center);
    column->add_widget(ui.hint0);

    // The row reads from left to right: the commodity, the goods brought back, an arrow, then the
    // storage as it would stand with them.
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(cfg.hspacing);
    row->set_alignment(engine::align::center);
    auto background = std::make_shared<engine::frame>();
    background->set_id("item_background");
    background->set_texture(item_background);
    background->set_size_policy(engine::size_policy::minimum, engine::size_policy::minimum);
    auto background_layout = std::make_shared<engine::vertical_layout>();
    ui.item = std::make_shared<velmora2::native::item_icon>();
    ui.item->set_id("item");
    ui.item->set_item(commodity, commodity_icon(commodity));
    background_layout->add_widget(ui.item);
    background->set_layout(background_layout);
    row->add_widget(background);
    ui.amount = parts::label("amount", "large", std::to_string(goods));
    ui.name = parts::label("name", "small_hl", commodity_name(commodity));
    row->add_layout(box_column(ui.amount, ui.name, "amount_box"));
    row->add_widget(parts::icon("arrow", arrow_texture));
    // This is the plain sum, while the ditch button shows the capped surplus. For a storage
    // already overfull at 120 of 100, 30 more goods read 150/100 here and 30 on the button.
    ui.storage_line = parts::label("storage_line", "large", storage_text(usage + goods, capacity));
    ui.storage_space = parts::label("storage_space", "small_hl", msg.lookup("KEY_STORAGE_STORAGE_SPACE"));
    row->add_layout(box_column(ui.storage_line, ui.storage_space, "storage_box"));
    column->add_layout(row);

    ui.hint1 = parts::label("hint1", "hint_grey_small", msg.lookup("KEY_STORAGE_ALERT_HINT1"), true);
    ui.hint1->set_text_alignment(engine::align::center);
    column->add_widget(ui.hint1);

    auto buttons = std::make_shared<engine::horizontal_layout>();
    buttons->set_spacing(2 * cfg.hspacing);
    // The price button's figure is used for the number of goods to give up, with the box icon in
    // the place of a currency.
    auto ditch = widgets::item_widget::create_price_btn(msg.lookup("KEY_STORAGE_DITCH"),
                                                        static_cast<double>(surplus(usage, capacity, goods)), box_icon,
                                                        button_colors.red);
    ui.ditch = ditch.button;
    ui.ditch->set_id("ditch");
    ui.ditch->set_texture(ditch_texture);
    ui.ditch_amount = ditch.price_label;
    buttons->add_widget(ui.ditch);
    ui.rent = parts::price_button("rent", rent_texture, msg.lookup("KEY_STORAGE_RENT"), gold_icon, std::to_string(price));
    buttons->add_widget(ui.rent);
    column->add_layout(buttons);

    // The view keeps the connections, so handlers holding a strong pointer to it would keep it
    // alive for good. shared_from_this() needs an owner that already exists, so this cannot move
    // into a constructor.
    std::weak_ptr<storage_alert_view> weak = std::static_pointer_cast<storage_alert_view>(shared_from_this());
    // The outer lambda uses `this` only while build_ui runs. The stored handler captures just the
    // weak pointer and the code, and its locked pointer keeps the view alive until done() returns.
    auto on = [this, weak](const std::shared_ptr<engine::button>& b, result_code code) {
        keep(b->clicked.connect_scoped([weak, code](engine::button&) {
            if (auto self = weak.lock()) self->done(code);
        }));
    };
    on(ui.close_button, RESULT_CANCEL);
    on(ui.ditch, RESULT_DITCH);
    on(ui.rent, RESULT_RENT);
    return root;
}

// Gives the same result as the close button, so callers need not tell the two apart.
void storage_alert_view::back() { done(RESULT_CANCEL); }

}  // namespace ui
