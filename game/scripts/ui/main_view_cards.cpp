// The main screen's market cards and their own-price editors (main_view_cards.hpp).

#include "game/scripts/ui/main_view_cards.hpp"

#include <cmath>

#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/network/set_item_price.hpp"

namespace ui {

namespace native = velmora2::native;
using native::commodities_card;

namespace {

// Turns a card reference from a signal into an owning pointer, so that an animation can keep the
// card alive. It needs a card already held by a shared pointer, as those in `cards_` are.
std::shared_ptr<commodities_card> shared_card(commodities_card& card) {
    return std::static_pointer_cast<commodities_card>(card.shared_from_this());
}

void next_stage() { velmora2::tutorial().next_stage(); }

// A card's own prices and storage from the player.
void show_player(commodities_card& card, const velmora2::player& p, int id) {
    card.setOffer(p.getOfferPrice(id));
    card.setOrder(p.getOrderPrice(id));
    auto storage = p.getStorage(id);
    card.setStorage(storage->getUsage(), storage->getCapacity());
}

}  // namespace

bool at_tutorial_stage(std::string_view name, std::size_t stage) { return velmora2::tutorial().at_stage(name, stage); }

std::vector<int> unlocked_commodities() {
    // Without a player the level stays 0, and the result is the same as for level 1: commodities 1
    // and 2.
    int level = 0;
    if (auto p = velmora2::Player_GetInstance()) level = owned_crew_level(*p, "ITEM");
    std::vector<int> ids{1, 2};
    // Level i unlocks commodity i + 1 from level 2 on. At level 4 the loop runs for i = 2, 3, 4
    // and adds 3, 4, 5, so the result is 1, 2, 3, 4, 5.
    for (int i = 2; i <= level; ++i) ids.push_back(i + 1);
    return ids;
}

// --- the cards ---

void main_view_market::build() {
    screen_.keep(native::connect_scoped(velmora2::Shops().getUpdatedSignalProxy(), [this] { on_shop_items_changed(); }));
    // The first pass is run by hand, because the signal only reports changes that come after the
    // connection.
    on_shop_items_changed();
}

// Touches only the cards that exist. A commodity unlocked since then gets its card when
// `on_shop_items_changed` next runs, not here.
void main_view_market::refresh() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    for (auto& [id, card] : cards_) show_player(*card, *p, id);
}

void main_view_market::on_shop_items_changed() {
    auto p = velmora2::Player_GetInstance();
    const auto& images = config().commodity_images;
    for (int id : unlocked_commodities()) {
        // Looking up a new id puts an empty pointer in the map, and the reference lets the block
        // below fill that same slot. A card already there skips the block, so its tab and its
        // signal handlers are not added twice.
        auto& card = cards_[id];
        if (!card) {
            card = std::make_shared<commodities_card>();
            card->set_id("card_" + std::to_string(id));
            screen_.ui.commodities->addCommodityTab(card);
            card->setModel(velmora2::Shops().get(id));
            connect_card(*card);
        }
        // With no player the card is still made and shown; its prices and storage are set by a
        // later pass or by `refresh`.
        if (p) show_player(*card, *p, id);
        // Ids count from 1 and the picture list from 0, so commodity 3 takes `images[2]`. An id
        // beyond the configured pictures gets no `setItemImage` call.
        if (id >= 1 && static_cast<std::size_t>(id) <= images.size()) card->setItemImage(images[static_cast<std::size_t>(id) - 1]);
        // Setting the mode on each pass also gives a newly made card the mode the other cards
        // already show.
        card->setMode(mode_);
    }
}

// Runs once for a card, right after it is made. A second call would connect the handlers again,
// and one tap would then run them twice.
void main_view_market::connect_card(commodities_card& card) {
    // The screen keeps the subscriptions; it holds this part and goes after it.
    screen_.keep(card.OfferSelected.connect_scoped([this](commodities_card& c, velmora2::ShopIndex i) { on_offer_selected(c, i); }));
    screen_.keep(card.OrderSelected.connect_scoped([this](commodities_card& c, velmora2::ShopIndex i) { on_order_selected(c, i); }));
    screen_.keep(card.ModeChanged.connect_scoped([this](commodities_card& c, card_mode m) { on_mode_changed(c, m); }));
    screen_.keep(card.AnimationStarted.connect_scoped([this](commodities_card& c) { on_animation_started(c); }));
    screen_.keep(card.AnimationFinished.connect_scoped([this](commodities_card& c) { on_animation_finished(c); }));
    screen_.keep(card.EditOffer.connect_scoped([this](commodities_card& c) { on_edit_offer_price(c); }));
    screen_.keep(card.EditOrder.connect_scoped([this](commodities_card& c) { on_edit_order_price(c); }));
}

main_view_market::card_ptr main_view_market::card(int commodity_id) const {
    // Searches with `find` rather than `[]`, which would leave an empty pointer in the map for an
    // unknown id; other loops here use the pointers without a check.
    auto it = cards_.find(commodity_id);
    return it == cards_.end() ? nullptr : it->second;
}

void main_view_market::set_mode(card_mode mode) {
    // The mode is stored as well as passed on, because cards made later read it from `mode_`.
    mode_ = mode;
    for (auto& [id, card] : cards_)
        if (card) card->setMode(mode_);
}

void main_view_market::enable_cards() {
    for (auto& [id, card] : cards_) card->enable();
}

void main_view_market::disable_cards() {
    for (auto& [id, card] : cards_) card->disable();
}

// --- what the cards' signals run ---

void main_view_market::on_offer_selected(commodities_card& card, const velmora2::ShopIndex& index) {
    // One deal editor flow serves both row kinds; the last argument tells it an offer row (true)
    // from an order row (false).
    screen_.deals().open_deal_editor(card, index, true);
}

void main_view_market::on_order_selected(commodities_card& card, const velmora2::ShopIndex& index) {
    screen_.deals().open_deal_editor(card, index, false);
}

void main_view_market::on_mode_changed(commodities_card& w, card_mode mode) {
    if (at_tutorial_stage("INITIAL", 20)) next_stage();
    mode_ = mode;
    // The card that reported the change is left out by its commodity id; the others follow it.
    for (auto& [id, card] : cards_)
        if (card && card->commodity_id() != w.commodity_id()) card->setMode(mode);
}

void main_view_market::on_edit_offer_price(commodities_card& card) { open_price_editor(card, true); }
void main_view_market::on_edit_order_price(commodities_card& card) { open_price_editor(card, false); }

// Each start of an animation takes the page lock and each finish gives it back, so the two signals
// have to come in pairs.
void main_view_market::on_animation_started(commodities_card&) { screen_.ui.commodities->lockPageMove(); }
void main_view_market::on_animation_finished(commodities_card&) { screen_.ui.commodities->unlockPageMove(); }

// --- own prices ---

void main_view_market::process_update_items_price(int commodity_id, double offer_price, double order_price) {
    auto busy = event_view::show();
    // The request's braces take the order price before the offer price, the reverse of this
    // function's parameters. Both are plain doubles, so swapping them would compile and send the
    // wrong prices.
    velmora2::native::network::set_item_price({commodity_id, order_price, offer_price}, event_view::closer(busy));
}

// The page move is locked when the editor is made and unlocked only at the end of the closing
// slide, which the editor's `Finished` signal starts. Any new way of ending the editor has to go
// through that signal too.
void main_view_market::open_price_editor(commodities_card& card, bool is_offer) {
    auto& screen = screen_;
    if (!screen.ui.animations.empty()) return;
    // One price editor at a time: a second would replace the open one without its end, and
    // the page move would stay locked for good.
    if (card.price_editor_shown()) return;
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    int id = card.commodity_id();
    double current = is_offer ? p->getOfferPrice(id) : p->getOrderPrice(id);
    // The editor works in whole prices, so the current one is rounded to the nearest: 12.4 opens
    // as 12 and 12.5 as 13.
    auto editor = card.createPriceEditor(static_cast<std::int64_t>(std::llround(current)), is_offer);
    screen.ui.commodities->lockPageMove();

    auto shared = shared_card(card);
    // The card holds its editor: the editor's handler holds the card only weakly.
    editor->keep(editor->Finished.connect_scoped(util::bind_weak(shared, [view = &screen, id, is_offer](
                                                                             commodities_card& edited, native::price_editor& e,
                                                                             int result) {
        auto shared = shared_card(edited);
        bool wanted = result == native::price_editor::PriceEditorWidget_ResultOk;
        // The request carries both prices, so the one not edited is read from the player at the
        // moment of closing. If the offer is edited to 120 while the order price stands at 90, the
        // pair is 120 and 90.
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
        // The prices were copied out of the editor before this runs, so the editor can be closed
        // first. Cancelling also unlocks the pages and closes the editor; only the sending depends
        // on OK.
        close.on_finished.push_back([view, shared, wanted, id, offer, order](anim::tween&) {
            view->ui.commodities->unlockPageMove();
            shared->closePriceEditor();
            if (wanted) process_update_items_price(id, offer, order);
        });
        // The queue plays its entries one after another, so an editor finished during its opening
        // slide completes that slide before it closes.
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
    screen.ui.animations.push(anim::lerp<double>::create(std::move(open)));
    card.setPriceEditor(editor);
    // Puts the editor at the start of its slide at once, since the queued animation only takes its
    // steps in later updates.
    card.animatePriceEditor(0);
}

}  // namespace ui
