/*
 * Fills a store row from a free offer record in a single pass; the offer's type decides the
 * button's text and whether the film strip shows. After create() only a click does any work: it
 * passes the row's own copy of the record to the tap handler.
 */
#include "game/scripts/ui/store_offer_item_controller.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/ui_loader.hpp"

namespace ui {

namespace {

// The views point at string literals, which live as long as the program, so returning them leaves
// nothing dangling.
std::string_view button_key(int type) {
    switch (type) {
    case store_offer_item_controller::PRODUCT_TYPE_VIDEO:
        return "IAPP_OFFER_WATCH";
    case store_offer_item_controller::PRODUCT_TYPE_SPECIAL:
        return "IAPP_OFFER_COMPLETE_OFFER";
    case store_offer_item_controller::PRODUCT_TYPE_INVITE:
        return "IAPP_OFFER_INVITE";
    default:
        return "IAPP_OFFER_GET_FREE_GOLD";
    }
}

}  // namespace

std::shared_ptr<store_offer_item_controller> store_offer_item_controller::create(record product, handler on_tap) {
    auto c = std::make_shared<store_offer_item_controller>();
    c->product = std::move(product);
    c->on_tap_ = std::move(on_tap);
    // Bound to the stored record, since the parameter was moved from above.
    const auto& p = c->product;
    auto& u = c->ui;
    const auto& file = layout_file;
    u.root = widgets::store_inapp_item::load_row(file);
    c->root_ = u.root;
    u.frame = engine::part<engine::frame>(*u.root, "frame", file);
    u.product_icon = engine::part<engine::picture>(*u.root, "product_icon", file);
    u.amount = engine::part<engine::text_label>(*u.root, "amount", file);
    u.description = engine::part<engine::text_label>(*u.root, "description", file);
    u.film = engine::part<engine::picture>(*u.root, "film", file);
    u.complete = engine::part<engine::text_button>(*u.root, "complete", file);

    const auto& m = engine::messages();
    u.frame->set_margins({0, 0, 0, 0});
    u.product_icon->set_texture(widgets::store_inapp_item::filtered(p.icon_uri));
    u.amount->set_text(m.lookup("IAPP_OFFER_FREE"));
    u.description->set_text(p.description);
    u.film->set_hidden(p.type != PRODUCT_TYPE_VIDEO);
    u.complete->set_text(m.lookup(button_key(p.type)));

    // The button keeps this connection and the row owns the button, so the capture is weak to
    // avoid a cycle. The handler is tested as well, because calling an empty std::function throws.
    std::weak_ptr<store_offer_item_controller> weak = c;
    u.complete->keep(u.complete->clicked.connect_scoped([weak](engine::button&) {
        auto self = weak.lock();
        if (self && self->on_tap_) self->on_tap_(self->product);
    }));
    return c;
}

}  // namespace ui
