// The main screen's commodity cards, their deal and price editors and the card-area
// animations (main_view_cards.hpp).

#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/main_view_cards.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/main_view_deals.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/set_item_price.hpp"

namespace ui {

namespace native = velmora2::native;
using native::commodities_card;
using native::deal_editor;

namespace {

std::shared_ptr<commodities_card> shared_card(commodities_card& card) {
    return std::static_pointer_cast<commodities_card>(card.shared_from_this());
}

// One phase of the card area: t from `from` to `to` in 0.3 s, then `at_end`.
anim::tween_ptr card_phase(main_view& v, double from, double to, std::function<void()> at_end) {
    anim::lerp<double>::params p;
    p.time = card_phase_time;
    p.from = from;
    p.to = to;
    p.property = [view = &v](const double& t) { view->set_commodities_card_offset(t); };
    if (at_end) p.on_finished.push_back([at_end = std::move(at_end)](anim::tween&) { at_end(); });
    return anim::lerp<double>::create(std::move(p));
}

anim::tween_ptr two_phases(anim::tween_ptr first, anim::tween_ptr second) {
    anim::sequence::params p;
    p.children = {std::move(first), std::move(second)};
    return anim::sequence::create(std::move(p));
}

void set_heat_delta(main_view& v, double points) {
    v.heat_preview = points;
    if (auto panel = velmora2::window_frame().status_panel) panel->set_heat_delta(points);
}

void next_stage() { velmora2::tutorial().next_stage(); }

// Shows the heat-drop offer when the heat is high and no protection runs past now.
void heat_drop_rule(main_view& v) {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    double now = velmora2::server_time();
    double heat = p->getPoliceExposure()->getHeatValue(now);
    if (heat < velmora2::BalanceValuesDatabase().get("contextDropHeatTreshold", 0.8)) return;
    auto bonus = p->getBonus(main_view_assets::police_protection);
    if (auto* protection = dynamic_cast<const velmora2::PoliceProtectionBonus*>(bonus.get()))
        if (protection->getEndTime() > now) return;
    if (v.ui.show_context_payoff) v.ui.show_context_payoff();
}

// The end routine of a deal editor: the page moves again, the offer and the preview go.
std::function<void()> editor_end_routine(main_view& v) {
    return [view = &v] {
        view->ui.commodities->unlockPageMove();
        if (view->ui.hide_context_payoff) view->ui.hide_context_payoff();
        set_heat_delta(*view, 0);
    };
}

double heat_raise(int commodity_id) {
    auto c = velmora2::CommoditiesDatabase().get(commodity_id);
    return c ? c.get()->getHeatRaise() : 0;
}

void open_deal_editor(main_view& v, commodities_card& w, const velmora2::ShopIndex& index, bool buying) {
    if (!index.isValid() || !v.ui.animations.empty()) return;
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    if (!p->getFirstFreeCourier()) {
        v.show_runners_busy();
        return;
    }
    int commodity_id = index.model()->getCommodityId();
    auto storage = p->getStorage(commodity_id);
    if (!buying && storage->getUsage() <= 0) {
        w.animateEmptyStorage();
        return;
    }
    velmora2::shop_row shop = index.modelData();
    double h = heat_raise(commodity_id);
    auto editor = w.createDealEditor(index, buying ? deal_editor::DealEditorWidget_ModeBuy : deal_editor::DealEditorWidget_ModeSell);
    if (buying)
        editor->setAmountLimit(std::min(storage->getCapacity(), shop.selling_amount), storage->getAvailable() + 1);
    else
        editor->setAmountLimit(std::min(storage->getUsage(), shop.purchase_amount));
    v.ui.commodities->lockPageMove();

    main_view* view = &v;
    std::shared_ptr<commodities_card> card = shared_card(w);
    editor->keep(editor->AmountChanged.connect_scoped([view, h](deal_editor&, std::int64_t amount) {
        set_heat_delta(*view, h * static_cast<double>(amount));
    }));
    // The card holds its editor: the editor's handler holds the card only weakly.
    editor->keep(editor->Finished.connect_scoped(util::bind_weak(card, [view, commodity_id, shop, buying](
                                                                           commodities_card& card, deal_editor&, int result,
                                                                           std::int64_t amount) {
        auto end = editor_end_routine(*view);
        bool ok = result == deal_editor::DealEditorWidget_ResultOk;
        if (buying) {
            if (at_tutorial_stage("INITIAL", 9)) {
                view->ui.animations.push(build_close_card_editor_animation(*view, card, [end] {
                    end();
                    next_stage();
                }));
                return;
            }
            if (ok) return on_card_purchase_items(*view, card, commodity_id, shop, amount, end);
            end();
            view->ui.animations.push(build_cancel_card_editor_animation(*view, card));
            return;
        }
        end();
        if (at_tutorial_stage("INITIAL", 24)) {
            view->ui.animations.push(build_close_card_editor_animation(*view, card, [] { next_stage(); }));
            return;
        }
        if (ok) return on_card_sell_items(*view, card, commodity_id, shop, amount);
        view->ui.animations.push(build_cancel_card_editor_animation(*view, card));
    })));

    if (v.map_events.dealer_selected) v.map_events.dealer_selected(v, shop.location);

    std::size_t initial_stage = buying ? 7 : 22;
    auto on_end = [initial_stage] {
        if (at_tutorial_stage("INITIAL", initial_stage) || at_tutorial_stage("HEAT", 3)) next_stage();
    };
    auto on_hidden = [view] { heat_drop_rule(*view); };
    v.ui.animations.push(buying ? build_show_offer_editor_animation(v, w, editor, on_hidden, on_end)
                                : build_show_order_editor_animation(v, w, editor, on_hidden, on_end));
}

void open_price_editor(main_view& v, commodities_card& card, bool is_offer) {
    if (!v.ui.animations.empty()) return;
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    int id = card.commodity_id();
    double current = is_offer ? p->getOfferPrice(id) : p->getOrderPrice(id);
    auto editor = card.createPriceEditor(static_cast<std::int64_t>(std::llround(current)), is_offer);
    v.ui.commodities->lockPageMove();

    main_view* view = &v;
    auto shared = shared_card(card);
    editor->keep(editor->Finished.connect_scoped(util::bind_weak(shared, [view, id, is_offer](commodities_card& edited,
                                                                                          native::price_editor& e, int result) {
        auto shared = shared_card(edited);
        bool wanted = result == native::price_editor::PriceEditorWidget_ResultOk;
        double offer = 0, order = 0;
        if (auto player = velmora2::Player_GetInstance()) {
            offer = is_offer ? static_cast<double>(e.getPrice()) : player->getOfferPrice(id);
            order = is_offer ? player->getOrderPrice(id) : static_cast<double>(e.getPrice());
        }
        anim::lerp<double>::params close;
        close.time = price_editor_close_time;
        close.from = 1.0;
        close.to = 0.0;
        close.property = [shared](const double& t) { shared->animatePriceEditor(t); };
        close.on_finished.push_back([view, shared, wanted, id, offer, order](anim::tween&) {
            view->ui.commodities->unlockPageMove();
            shared->closePriceEditor();
            if (wanted) process_update_items_price(*view, id, offer, order);
        });
        view->ui.animations.push(anim::lerp<double>::create(std::move(close)));
    })));

    anim::lerp<double>::params open;
    open.time = price_editor_open_time;
    open.from = 0.0;
    open.to = 1.0;
    open.property = [shared](const double& t) { shared->animatePriceEditor(t); };
    std::size_t stage = is_offer ? 12 : 8;
    open.on_finished.push_back([stage](anim::tween&) {
        if (at_tutorial_stage("PASSIVE_TRADING", stage)) next_stage();
    });
    v.ui.animations.push(anim::lerp<double>::create(std::move(open)));
    card.setPriceEditor(editor);
    card.animatePriceEditor(0);
}

void make_card_handlers(main_view& v) {
    main_view* view = &v;
    auto& h = v.card_handlers;
    h.on_offer_selected = [view](commodities_card& w, velmora2::ShopIndex i) { on_card_offer_selected(*view, w, i); };
    h.on_order_selected = [view](commodities_card& w, velmora2::ShopIndex i) { on_card_order_selected(*view, w, i); };
    h.on_mode_changed = [view](commodities_card& w, native::commodities_card_mode m) { on_card_mode_changed(*view, w, m); };
    h.on_edit_offer_price = [view](commodities_card& w) { on_card_edit_offer_price(*view, w); };
    h.on_edit_order_price = [view](commodities_card& w) { on_card_edit_order_price(*view, w); };
    h.on_animation_started = [view](commodities_card& w) { on_card_animation_started(*view, w); };
    h.on_animation_finished = [view](commodities_card& w) { on_card_animation_finished(*view, w); };
}

void connect_card(main_view& v, commodities_card& card) {
    const auto& h = v.card_handlers;
    v.keep(card.OfferSelected.connect_scoped(h.on_offer_selected));
    v.keep(card.OrderSelected.connect_scoped(h.on_order_selected));
    v.keep(card.ModeChanged.connect_scoped(h.on_mode_changed));
    v.keep(card.AnimationStarted.connect_scoped(h.on_animation_started));
    v.keep(card.AnimationFinished.connect_scoped(h.on_animation_finished));
    v.keep(card.EditOffer.connect_scoped(h.on_edit_offer_price));
    v.keep(card.EditOrder.connect_scoped(h.on_edit_order_price));
}

}  // namespace

bool at_tutorial_stage(std::string_view name, std::size_t stage) { return velmora2::tutorial().at_stage(name, stage); }

std::vector<int> unlocked_commodities() {
    int level = 0;
    if (auto p = velmora2::Player_GetInstance()) level = owned_crew_level(*p, "ITEM");
    std::vector<int> ids{1, 2};
    for (int i = 2; i <= level; ++i) ids.push_back(i + 1);
    return ids;
}

// --- the screen's init and stats reaction ---

void build_cards(main_view& v) {
    make_card_handlers(v);
    main_view* view = &v;
    v.keep(velmora2::native::connect_scoped(velmora2::Shops().getUpdatedSignalProxy(), [view] { on_shop_items_changed(*view); }));
    on_shop_items_changed(v);
}

void refresh_cards(main_view& v) {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    for (auto& [id, card] : v.cards) {
        card->setOffer(p->getOfferPrice(id));
        card->setOrder(p->getOrderPrice(id));
        auto storage = p->getStorage(id);
        card->setStorage(storage->getUsage(), storage->getCapacity());
    }
}

// --- operations ---

void on_shop_items_changed(main_view& v) {
    if (!v.card_handlers.on_offer_selected) make_card_handlers(v);
    auto p = velmora2::Player_GetInstance();
    const auto& images = config().commodity_images;
    for (int id : unlocked_commodities()) {
        auto& card = v.cards[id];
        if (!card) {
            card = std::make_shared<commodities_card>();
            card->set_id("card_" + std::to_string(id));
            v.ui.commodities->addCommodityTab(card);
            card->setModel(velmora2::Shops().get(id));
            connect_card(v, *card);
        }
        if (p) {
            card->setOffer(p->getOfferPrice(id));
            card->setOrder(p->getOrderPrice(id));
            auto storage = p->getStorage(id);
            card->setStorage(storage->getUsage(), storage->getCapacity());
        }
        if (id >= 1 && static_cast<std::size_t>(id) <= images.size()) card->setItemImage(images[static_cast<std::size_t>(id) - 1]);
        card->setMode(v.card_mode);
    }
}

void on_card_offer_selected(main_view& v, commodities_card& w, const velmora2::ShopIndex& index) {
    open_deal_editor(v, w, index, true);
}

void on_card_order_selected(main_view& v, commodities_card& w, const velmora2::ShopIndex& index) {
    open_deal_editor(v, w, index, false);
}

void on_card_mode_changed(main_view& v, commodities_card& w, native::commodities_card_mode mode) {
    if (at_tutorial_stage("INITIAL", 20)) next_stage();
    v.card_mode = mode;
    for (auto& [id, card] : v.cards)
        if (card && card->commodity_id() != w.commodity_id()) card->setMode(mode);
}

void on_card_edit_offer_price(main_view& v, commodities_card& card) { open_price_editor(v, card, true); }
void on_card_edit_order_price(main_view& v, commodities_card& card) { open_price_editor(v, card, false); }

void on_card_animation_started(main_view& v, commodities_card&) { v.ui.commodities->lockPageMove(); }
void on_card_animation_finished(main_view& v, commodities_card&) { v.ui.commodities->unlockPageMove(); }

void process_update_items_price(main_view&, int commodity_id, double offer_price, double order_price) {
    auto busy = event_view::show();
    velmora2::network::set_item_price({commodity_id, order_price, offer_price}, event_view::closer(busy));
}

void on_card_purchase_items(main_view& v, commodities_card& card, int commodity_id, const velmora2::shop_row& shop,
                            std::int64_t amount, std::function<void()> handler) {
    purchase_items(v, card, commodity_id, shop, amount, std::move(handler));
}

void on_card_sell_items(main_view& v, commodities_card& card, int commodity_id, const velmora2::shop_row& shop,
                        std::int64_t amount) {
    sell_items(v, card, commodity_id, shop, amount);
}

// --- animations ---

anim::tween_ptr build_show_offer_editor_animation(main_view& v, commodities_card& card, std::shared_ptr<deal_editor> editor,
                                                  std::function<void()> on_hidden, std::function<void()> on_end) {
    main_view* view = &v;
    auto shared = shared_card(card);
    auto out = card_phase(v, 0, 1, [view, shared, editor, on_hidden = std::move(on_hidden)] {
        shared->setDealEditor(editor);
        view->editor_offset = shared->getEditorOffset();
        if (on_hidden) on_hidden();
    });
    return two_phases(std::move(out), card_phase(v, 1, 0, std::move(on_end)));
}

anim::tween_ptr build_show_order_editor_animation(main_view& v, commodities_card& card, std::shared_ptr<deal_editor> editor,
                                                  std::function<void()> on_hidden, std::function<void()> on_end) {
    return build_show_offer_editor_animation(v, card, std::move(editor), std::move(on_hidden), std::move(on_end));
}

anim::tween_ptr build_close_card_editor_animation(main_view& v, commodities_card& card, std::function<void()> on_end) {
    main_view* view = &v;
    auto shared = shared_card(card);
    return card_phase(v, 0, 1, [view, shared, on_end = std::move(on_end)] {
        view->editor_offset = 0;
        shared->closeDealEditor();
        if (on_end) on_end();
    });
}

anim::tween_ptr build_cancel_card_editor_animation(main_view& v, commodities_card& card) {
    main_view* view = &v;
    auto shared = shared_card(card);
    auto out = card_phase(v, 0, 1, [view, shared] {
        view->editor_offset = 0;
        shared->closeDealEditor();
    });
    return two_phases(std::move(out), card_phase(v, 1, 0, {}));
}

anim::tween_ptr build_show_commodities_animation(main_view& v, std::function<void()> on_end) {
    return card_phase(v, 1, 0, std::move(on_end));
}

}  // namespace ui
