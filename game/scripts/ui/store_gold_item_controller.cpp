/*
 * Fills a store row from a gold pack record once, then touches it again only while a sale is
 * counting down. create() picks one of three states: sale pane, plain bonus label or neither. Only
 * the first sets counting_, which lets update() do its work until the time runs out. The row owns
 * its copy of the record, and a click hands that copy to the buy handler.
 */
#include "game/scripts/ui/store_gold_item_controller.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace {

namespace item = widgets::store_inapp_item;

std::string text(std::string_view key) { return engine::messages().lookup(key); }
std::string gratis_text(std::int64_t gratis) { return engine::messages().lookup("IAPP_STORE_GRATIS", {gratis}); }

}  // namespace

std::shared_ptr<store_gold_item_controller> store_gold_item_controller::create(record product, handler on_buy) {
    auto c = std::make_shared<store_gold_item_controller>();
    c->product = std::move(product);
    c->on_buy_ = std::move(on_buy);
    // Refers to the row's own record; the parameter has been moved from by now.
    const auto& p = c->product;
    auto& u = c->ui;
    u.root = widgets::store_inapp_item::load_row(layout_file);
    c->root_ = u.root;
    const auto& file = layout_file;
    u.frame = engine::part<engine::frame>(*u.root, "frame", file);
    u.title = engine::part<engine::text_label>(*u.root, "title", file);
    u.product_icon = engine::part<engine::picture>(*u.root, "product_icon", file);
    u.amount = engine::part<engine::text_label>(*u.root, "amount", file);
    u.gratis = engine::part<engine::text_label>(*u.root, "gratis", file);
    u.limited = engine::part<engine::widget>(*u.root, "limited", file);
    u.limited_gratis = engine::part<engine::text_label>(*u.root, "limited_gratis", file);
    u.limited_timer = engine::part<engine::text_label>(*u.root, "limited_timer", file);
    u.ribbon = engine::part<engine::picture>(*u.root, "ribbon", file);
    u.tag = engine::part<engine::text_label>(*u.root, "tag", file);
    u.buy = engine::part<engine::text_button>(*u.root, "buy", file);

    u.frame->set_margins({0, 0, 0, 0});
    u.title->set_text(p.description);
    u.product_icon->set_texture(item::filtered(p.icon_uri));
    // Only an absent value reads as free; a value of 0 is still printed as a number.
    u.amount->set_text(p.value ? item::number_text(*p.value) : text("IAPP_OFFER_FREE"));

    const double now = velmora2::server_time();
    // The comparison is strict, so a lifetime equal to the server time is no sale. With a lifetime
    // of 1000 and a time of 940 the timer starts at 60.
    if (p.lifetime > now) {
        u.limited_gratis->set_text(p.gratis > 0 ? gratis_text(p.gratis) : std::string(" "));
        u.limited_timer->set_text(format::duration_string(p.lifetime - now));
        u.gratis->hide();
        u.limited->show();
        c->counting_ = true;
    } else if (p.gratis > 0) {
        u.gratis->set_text(gratis_text(p.gratis));
        u.gratis->show();
        u.limited->hide();
    } else {
        u.gratis->hide();
        u.limited->hide();
    }

    u.buy->set_text(p.price_string && !p.price_string->empty() ? *p.price_string : text("IAPP_STORE_DEFAULT_BUY"));

    // Without tags neither the ribbon nor the label is touched, so the layout file decides how
    // they look.
    if (!p.tags.empty()) {
        const int tag = p.tags.front();
        u.ribbon->show();
        // A label replaces the text only; the colour below still follows the tag, so a labelled
        // LIMITED pack keeps the red ribbon.
        if (p.label)
            u.tag->set_text(*p.label);
        else if (tag == PRODUCT_TAG_POPULAR)
            u.tag->set_text(text("IAPP_STORE_POPULAR"));
        else if (tag == PRODUCT_TAG_LIMITED)
            u.tag->set_text(text("IAPP_STORE_LIMITED"));
        else
            u.tag->set_text("");
        if (tag == PRODUCT_TAG_DEFAULT || tag == PRODUCT_TAG_POPULAR) u.ribbon->set_texture(std::string(purple_ribbon));
        if (tag == PRODUCT_TAG_LIMITED) u.ribbon->set_texture(std::string(red_ribbon));
    }

    // The row owns the button and the button keeps the connection, so a strong capture would close
    // a cycle and the row would never be freed.
    std::weak_ptr<store_gold_item_controller> weak = c;
    u.buy->keep(u.buy->clicked.connect_scoped([weak](engine::button&) {
        auto self = weak.lock();
        if (self && self->on_buy_) self->on_buy_(self->product);
    }));
    return c;
}

// The time left is worked out anew from the server clock and the frame time is ignored, so uneven
// or missed updates add no drift.
void store_gold_item_controller::update(double) {
    if (!counting_) return;
    const double left = product.lifetime - velmora2::server_time();
    // Clamped so that a late update shows a duration of 0, not a negative one.
    ui.limited_timer->set_text(format::duration_string(left > 0 ? left : 0));
    if (left <= 0) {
        ui.limited->hide();
        counting_ = false;
    }
}

}  // namespace ui
