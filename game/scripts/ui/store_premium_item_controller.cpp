/*
 * Builds a store row for a premium feature and settles in create() whether the player's level
 * locks it. An unlocked row switches between a price button and a free button as certificate lists
 * arrive, and both buttons lead to tapped(). A locked row ignores those lists and answers clicks
 * with a sound and a shake of the padlock. The shake moves only when update() is called, and
 * update() also disposes of it.
 */
#include "game/scripts/ui/store_premium_item_controller.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/lib/math.hpp"

namespace ui {

namespace {

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// Built on the first call and shared by all rows. The curve is 0 at both ends, so the padlock
// leaves from its resting place and comes back to it without a jump.
const math::cspline& shake_curve() {
    static const math::cspline curve({0.0, 0.3, 0.6, 0.8, 1.0}, {0.0, 0.4, -0.2, 0.2, 0.0});
    return curve;
}

}  // namespace

std::shared_ptr<store_premium_item_controller> store_premium_item_controller::create(velmora2::PremiumFeaturePtr feature,
                                                                                     handler on_buy) {
    auto c = std::make_shared<store_premium_item_controller>();
    c->product = std::move(feature);
    c->on_buy_ = std::move(on_buy);
    auto& u = c->ui;
    const auto& file = layout_file;
    u.root = widgets::store_inapp_item::load_row(file);
    c->root_ = u.root;
    u.frame = engine::part<engine::frame>(*u.root, "frame", file);
    u.title = engine::part<engine::text_label>(*u.root, "title", file);
    u.description = engine::part<engine::text_label>(*u.root, "description", file);
    u.product_icon = engine::part<engine::picture>(*u.root, "product_icon", file);
    u.rays = engine::part<engine::picture>(*u.root, "rays", file);
    u.ribbon = engine::part<engine::picture>(*u.root, "ribbon", file);
    u.tag = engine::part<engine::text_label>(*u.root, "tag", file);
    u.level_required = engine::part<engine::text_label>(*u.root, "level_required", file);
    u.lock = engine::part<engine::picture>(*u.root, "lock", file);
    u.buy = engine::part<velmora2::native::price_button>(*u.root, "buy", file);
    u.free = engine::part<engine::text_button>(*u.root, "free", file);
    u.buy_locked = engine::part<engine::button>(*u.root, "buy_locked", file);
    u.frame->set_margins({0, 0, 0, 0});

    // A holder without its object gives an empty row that does nothing.
    const velmora2::PremiumFeature* f = c->product.get();
    // Leaving here keeps the id empty and connects no click handlers; everything below relies on a
    // feature being present.
    if (!f) {
        engine::logs().error("store: a premium row without its feature");
        u.buy->hide();
        return c;
    }
    c->id = f->getId();
    u.title->set_text(f->getTitle());
    u.description->set_text(f->getDescription());
    u.product_icon->set_texture(std::string(icon_folder) + f->getSplash() + ":filtered");
    u.buy->set_price(widgets::store_inapp_item::number_text(f->getPrice()));

    if (f->getTag() == "POPULAR") {
        u.tag->set_text(text("IAPP_STORE_POPULAR"));
        u.ribbon->set_texture("ui/bank/ribbon_bank_purple:filtered");
        u.ribbon->show();
    } else if (f->getTag() == "LIMITED") {
        u.tag->set_text(text("IAPP_STORE_LIMITED"));
        u.ribbon->set_texture("ui/bank/ribbon_bank_red:filtered");
        u.ribbon->show();
    } else {
        u.ribbon->hide();
    }

    auto player = velmora2::Player_GetInstance();
    const int level = player ? player->getLevel() : 1;
    // A player exactly at the required level is let in: with 6 required, level 5 is locked and
    // level 6 is not. The flag is never worked out again, so a level gained later does not unlock
    // a row already built.
    if (level < f->getRequiredLevel()) {
        c->locked = true;
        u.product_icon->set_effect(std::string(locked_effect));
        u.rays->set_effect(std::string(locked_effect));
        u.level_required->set_text("LVL " + std::to_string(f->getRequiredLevel()));
        u.buy->hide();
        u.free->hide();
        u.buy_locked->show();
    } else {
        // The free button is not set here; it stays as the layout file has it until the first
        // certificate list arrives.
        u.lock->hide();
        u.buy_locked->hide();
    }

    std::weak_ptr<store_premium_item_controller> weak = c;
    // One handler serves both buttons, because tapped() passes on whatever certificate is stored
    // at the time of the click. The capture is weak, as the row owns the buttons that keep the
    // connections.
    auto tap = [weak](engine::button&) {
        if (auto self = weak.lock()) self->tapped();
    };
    u.buy->keep(u.buy->clicked.connect_scoped(tap));
    u.free->keep(u.free->clicked.connect_scoped(tap));
    u.buy_locked->keep(u.buy_locked->clicked.connect_scoped([weak](engine::button&) {
        auto self = weak.lock();
        if (!self) return;
        engine::sounds().play(lock_sound);
        self->play_lock_animation();
    }));
    return c;
}

// Checks the lock again although a locked row hides both buttons, so the handler cannot run for a
// locked feature.
void store_premium_item_controller::tapped() {
    if (locked || !on_buy_) return;
    on_buy_(product, certificate_id);
}

void store_premium_item_controller::on_certificates_updated(const std::vector<velmora2::store_certificate>& list) {
    if (locked) return;
    // Cleared before the search, so a certificate that has gone from the list brings the price
    // button back.
    certificate_id.reset();
    std::string reason;
    for (const auto& c : list) {
        if (c.store_id != id) continue;
        certificate_id = c.id;
        reason = c.reason;
        // The first match wins: for id b and a list with store ids a, b, b, the second entry is
        // taken and the third is not looked at.
        break;
    }
    ui.free->set_text(reason);
    // The two buttons take opposite states from the same value, so exactly one of them is left
    // unhidden.
    ui.free->set_hidden(!certificate_id);
    ui.buy->set_hidden(certificate_id.has_value());
}

void store_premium_item_controller::play_lock_animation() {
    if (shake_) return;
    // The swing is fixed when the shake starts. A padlock 0.1 wide gives 0.005, so the curve's 0.4
    // at t = 0.3 moves it by 0.002 and the -0.2 at t = 0.6 by -0.001.
    const double m = shake_share * ui.lock->size().x;
    std::weak_ptr<engine::picture> lock = ui.lock;
    anim::lerp<double>::params p;
    p.time = shake_time;
    p.from = 0.0;
    p.to = 1.0;
    p.property = [lock, m](const double& t) {
        if (auto l = lock.lock()) l->set_offset({m * shake_curve()(t), 0});
    };
    // The shake belongs to the row, so the row is there when it ends; it is dropped once its
    // last update has returned (see `update`).
    p.on_finished.push_back([lock, this](anim::tween&) {
        if (auto l = lock.lock()) l->set_offset({0, 0});
        shake_done_ = true;
    });
    shake_ = anim::lerp<double>::create(std::move(p));
}

// The finish callback only raises a flag, and the tween is released here after its step. The flag
// must be cleared together with it, or the next shake would be dropped after its first update.
void store_premium_item_controller::update(double dt) {
    if (!shake_) return;
    auto running = shake_;  // kept through its own last step
    running->update(dt);
    if (shake_done_) {
        shake_.reset();
        shake_done_ = false;
    }
}

}  // namespace ui
