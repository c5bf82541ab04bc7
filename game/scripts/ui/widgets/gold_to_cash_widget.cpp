/*
 * Lays out one offer as an icon beside a title line and a price button, and connects the press
 * only when there is cash to offer. The returned row owns that connection, so the caller has to
 * keep the row for as long as the button should answer.
 */
#include "game/scripts/ui/widgets/gold_to_cash_widget.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"

namespace ui::widgets {

std::shared_ptr<gold_to_cash_widget::row> gold_to_cash_widget::create(params p) {
    const auto& msg = engine::messages();
    auto r = std::make_shared<row>();
    r->frame = parts::light_box("gold_to_cash");

    auto backlight = parts::icon("backlight", std::string(parts::vault_backlight));
    auto ico = parts::icon("icon", p.ico_id);
    auto ico_holder = std::make_shared<engine::horizontal_layout>();
    ico_holder->set_alignment(engine::align::center);
    ico_holder->add_widget(ico);
    backlight->set_layout(ico_holder);
    backlight->set_alignment(engine::align::vcenter);
    // The icon's width is the unit for the whole row: an icon 0.08 wide gives a left margin and a
    // gap of 0.08, and 0.02 between the parts of the title line.
    const double spacing = ico->preferred_size().x;
    const engine::edges borders = r->frame->default_margins();
    r->frame->set_margins({spacing, borders.right / 2, borders.top / 2, borders.bottom / 2});

    auto outer = std::make_shared<engine::horizontal_layout>();
    outer->set_spacing(spacing);
    outer->add_widget(backlight);
    auto right = std::make_shared<engine::vertical_layout>();
    auto line = std::make_shared<engine::horizontal_layout>();
    line->set_spacing(spacing / 4);
    r->title = parts::label("title", "normal_hl", msg.lookup("KEY_FILL_VAULT", {p.value}));
    line->add_widget(r->title);
    line->add_widget(parts::icon("cash_icon", std::string(parts::small_cash_icon)));
    r->cash = parts::label("cash", "normal_hl", "+" + format::digit(p.cash));
    line->add_widget(r->cash);
    right->add_layout(line);
    r->button = parts::price_button("buy", std::string(parts::premium_button_texture), msg.lookup("KEY_BUY_CASH"),
                                    std::string(parts::gold_icon), std::to_string(p.gold));
    right->add_widget(r->button);
    outer->add_layout(right);
    r->frame->set_layout(outer);

    // Written as a negation so that a NaN amount is refused along with zero and negative ones. The
    // row returned here has an empty click.
    if (!(p.cash > 0)) {
        r->button->disable();
        return r;
    }
    r->click = r->button->clicked.connect_scoped(
        [handler = std::move(p.handler), size = p.wallet_size, cash = p.cash, gold = p.gold](engine::button&) {
            if (handler) handler(size, cash, gold);
        });
    return r;
}

}  // namespace ui::widgets
