// The main screen's deal flow and its card-area animations (main_view_deals.hpp).

#include "game/scripts/ui/main_view_deals.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/deal_alert_view.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "game/scripts/ui/main_view_outcome.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/db/items.hpp"
#include "native/network/deal_requests.hpp"
#include "native/network/figures.hpp"
#include "native/server/protocol.hpp"

namespace ui {

namespace assets = deal_assets;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;
using velmora2::native::deal_editor;

namespace {

// Short form for this file: the name goes to the engine's shared sound pool.
void play(std::string_view sound) { engine::sounds().play(sound); }

void next_stage() { velmora2::tutorial().next_stage(); }

// The card's own shared pointer comes back as its base type, so it is cast down to the card type.
// The card must already be held by a shared pointer when this is called. Animation callbacks
// capture the result to keep the card alive until they have run.
std::shared_ptr<main_view_deal_flow::card> shared_card(main_view_deal_flow::card& c) {
    return std::static_pointer_cast<main_view_deal_flow::card>(c.shared_from_this());
}

// Chains two tweens so that the second starts once the first is done. What the first does in its
// finish handler, such as swapping the editor in, is therefore in place before the second begins.
anim::tween_ptr two_phases(anim::tween_ptr first, anim::tween_ptr second) {
    anim::sequence::params p;
    p.children = {std::move(first), std::move(second)};
    return anim::sequence::create(std::move(p));
}

// Heat for a single unit of the commodity; callers multiply it by the amount. An id the database
// does not know gives 0, so the preview then shows no added heat.
double heat_raise(int commodity_id) {
    auto c = velmora2::CommoditiesDatabase().get(commodity_id);
    return c ? c.get()->getHeatRaise() : 0;
}

// The text of a reply element; a missing element counts as one without text.
std::string text_of(const xml_node& reply, std::string_view name) {
    const xml_node* n = network::child_for_name(reply, name);
    return n ? n->text_form() : std::string();
}

// A figure of the reply (gold, points), read with the core's checks: an element that is missing
// or empty gives 0; one that is no number, not finite, negative or beyond the figures' bound gives
// 0 as well, logged, so the flow goes on as it does without the figure.
double figure_of(const xml_node& reply, std::string_view name) {
    const xml_node* n = network::child_for_name(reply, name);
    if (!n || n->text_form().empty()) return 0;
    if (auto v = velmora2::native::network::checked_figure(n)) return *v;
    engine::logs().error("deal reply: " + std::string(name) + " is no figure from 0 to " + std::to_string(proto::max_figure) +
                         ", taken as 0: " + engine::log_safe(n->text_form()));
    return 0;
}

// The cash a deal lacks, whole and at least 1 (the prompts only open when some is missing).
double missing_cash(double total, std::int64_t cash) {
    // The 1e-9 keeps rounding noise from adding a whole unit: a total of 250.0000000001 against
    // 100 in cash gives 150, not 151. A real fraction still rounds up, so 100.5 against 100 asks
    // for 1.
    return std::max(1.0, std::ceil(total - static_cast<double>(cash) - 1e-9));
}

// The check is optional: a null pointer simply means there is nothing to run.
void check_levelup(const std::shared_ptr<levelup_check>& levelup) {
    if (levelup) levelup->check();
}

velmora2::bust_details bust_of(const xml_node& reply, int commodity_id, std::int64_t amount, double unit_price, int courier_tag,
                               bool purchase) {
    velmora2::bust_details d;
    d.commodity_id = commodity_id;
    d.amount = amount;
    // Rounded down to whole cash. The small addend saves products that land just under a whole
    // number: 100 units at 0.29 come out as 28.999999999999996 in doubles and would otherwise
    // floor to 28 instead of 29.
    d.cash = static_cast<std::int64_t>(std::floor(static_cast<double>(amount) * unit_price + 1e-9));
    d.location = text_of(reply, proto::deal_location);
    d.courier_tag = courier_tag;
    d.is_purchasing = purchase;
    d.payoff_price = figure_of(reply, proto::deal_pay_off_price);
    return d;
}

}  // namespace

// Wraps a callback that may fire after the screen is gone. Only a weak hold on the screen is kept,
// and the flow is fetched from the live screen at call time, so no raw pointer to the flow is
// stored. Going through std::invoke lets f be a lambda taking the flow or a pointer to one of its
// methods.
template <class F>
auto main_view_deal_flow::bound(F f) {
    return util::bind_weak(&screen_, [f = std::move(f)](main_view& v, auto&&... args) {
        return std::invoke(f, v.deals(), std::forward<decltype(args)>(args)...);
    });
}

// --- the card area ---

// One phase of the card area: t from `from` to `to` in 0.3 s, then `at_end`.
anim::tween_ptr main_view_deal_flow::card_phase(double from, double to, std::function<void()> at_end) {
    anim::lerp<double>::params p;
    p.time = card_phase_time;
    p.from = from;
    p.to = to;
    p.property = [view = &screen_](const double& t) { view->set_commodities_card_offset(t); };
    // An empty routine is left out here, since calling an empty std::function would throw. This is
    // what lets callers pass {} or nothing at all.
    if (at_end) p.on_finished.push_back([at_end = std::move(at_end)](anim::tween&) { at_end(); });
    return anim::lerp<double>::create(std::move(p));
}

// Offset 0 is the card area in view and 1 is out of view. The area goes 0 to 1, the card gets its
// editor while nothing of it shows, then the area returns 1 to 0. on_hidden runs at the turning
// point, on_end when the area is back in view.
anim::tween_ptr main_view_deal_flow::build_show_offer_editor_animation(card& c, std::shared_ptr<deal_editor> editor,
                                                                       std::function<void()> on_hidden, std::function<void()> on_end) {
    auto out = card_phase(0, 1, [this, shared = shared_card(c), editor, on_hidden = std::move(on_hidden)] {
        shared->setDealEditor(editor);
        // Read only after the editor has been set, because the offset is asked of the card that
        // now carries it. Both closing animations put it back to 0.
        editor_offset_ = shared->getEditorOffset();
        if (on_hidden) on_hidden();
    });
    return two_phases(std::move(out), card_phase(1, 0, std::move(on_end)));
}

// Orders move exactly as offers do; the separate name only keeps the two cases apart at the call
// site.
anim::tween_ptr main_view_deal_flow::build_show_order_editor_animation(card& c, std::shared_ptr<deal_editor> editor,
                                                                       std::function<void()> on_hidden, std::function<void()> on_end) {
    return build_show_offer_editor_animation(c, std::move(editor), std::move(on_hidden), std::move(on_end));
}

// Only the outward half: the area is left at offset 1 when on_end runs. A deal stays in this state
// while its request is under way, and whoever handles the outcome has to bring the cards back.
anim::tween_ptr main_view_deal_flow::build_close_card_editor_animation(card& c, std::function<void()> on_end) {
    return card_phase(0, 1, [this, shared = shared_card(c), on_end = std::move(on_end)] {
        editor_offset_ = 0;
        shared->closeDealEditor();
        if (on_end) on_end();
    });
}

// The full round trip for an editor that closes without a deal: out, editor removed while hidden,
// and back in, with nothing left for the caller to do.
anim::tween_ptr main_view_deal_flow::build_cancel_card_editor_animation(card& c) {
    auto out = card_phase(0, 1, [this, shared = shared_card(c)] {
        editor_offset_ = 0;
        shared->closeDealEditor();
    });
    return two_phases(std::move(out), card_phase(1, 0, {}));
}

// The inward half that matches the closing animation. It starts from 1, so it fits only when the
// area has been moved out before; from the resting state the cards would jump out first.
anim::tween_ptr main_view_deal_flow::build_show_commodities_animation(std::function<void()> on_end) {
    return card_phase(1, 0, std::move(on_end));
}

// Queued rather than started at once, so it follows whatever animation the screen still has to
// play. The routine runs when the cards are in view again.
void main_view_deal_flow::bring_cards_back(std::function<void()> routine) {
    screen_.ui.animations.push(build_show_commodities_animation(std::move(routine)));
}

// --- the deal editor ---

void main_view_deal_flow::set_heat_delta(double points) {
    // The value is kept even when there is no status panel at the moment to show it.
    heat_preview_ = points;
    if (auto panel = velmora2::window_frame().status_panel) panel->set_heat_delta(points);
}

// Shows the heat-drop offer when the heat is high and no protection runs past now.
void main_view_deal_flow::heat_drop_rule() {
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    double now = velmora2::server_time();
    double heat = p->getPoliceExposure()->getHeatValue(now);
    // Compared with the limit from the balance data, 0.8 if that holds no entry. Heat exactly at
    // the limit already counts as high.
    if (heat < velmora2::BalanceValuesDatabase().get("contextDropHeatTreshold", 0.8)) return;
    auto bonus = p->getBonus(main_view_assets::police_protection);
    // The cast gives null both for no bonus and for a bonus of another type, and the offer is then
    // shown. Protection that ends exactly now counts as over.
    if (auto* protection = dynamic_cast<const velmora2::PoliceProtectionBonus*>(bonus.get()))
        if (protection->getEndTime() > now) return;
    if (screen_.ui.show_context_payoff) screen_.ui.show_context_payoff();
}

// The end routine of a deal editor: the page moves again, the offer and the preview go. It
// runs from the editor, which the screen's card holds.
std::function<void()> main_view_deal_flow::editor_end_routine() {
    return [this] {
        screen_.ui.commodities->unlockPageMove();
        if (screen_.ui.hide_context_payoff) screen_.ui.hide_context_payoff();
        set_heat_delta(0);
    };
}

// Opens the editor on a card and wires its whole life: the checks, the amount limits, the heat
// preview while the amount changes, and the handler that turns the result into a purchase, a sale
// or a cancel. The show animation is queued last, when everything is connected.
void main_view_deal_flow::open_deal_editor(card& w, const velmora2::ShopIndex& index, bool buying) {
    // A running animation blocks opening, so a second tap cannot start another editor while the
    // card area is still moving.
    if (!index.isValid() || !screen_.ui.animations.empty()) return;
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    if (!p->getFirstFreeCourier()) {
        screen_.show_runners_busy();
        return;
    }
    int commodity_id = index.model()->getCommodityId();
    auto storage = p->getStorage(commodity_id);
    // Selling needs stock: with nothing stored the card plays its empty-storage animation and no
    // editor is made. Buying has no such stop, as missing room is handled after the amount is
    // chosen.
    if (!buying && storage->getUsage() <= 0) {
        w.animateEmptyStorage();
        return;
    }
    // A copy of the row, which the finish handler captures by value. The deal thus goes on with
    // the figures the editor was opened with.
    velmora2::shop_row shop = index.modelData();
    double h = heat_raise(commodity_id);
    auto editor = w.createDealEditor(index, buying ? deal_editor::DealEditorWidget_ModeBuy : deal_editor::DealEditorWidget_ModeSell);
    // A purchase is capped by total capacity and the shop's stock, not by free room. The second
    // argument is the first amount that no longer fits: with capacity 100, 40 free and 60 on sale
    // the cap is 60 and the mark 41. A sale is capped by what is stored and what the shop takes.
    if (buying)
        editor->setAmountLimit(std::min(storage->getCapacity(), shop.selling_amount), storage->getAvailable() + 1);
    else
        editor->setAmountLimit(std::min(storage->getUsage(), shop.purchase_amount));
    // Held for as long as the editor is open. The end routine releases it, so each path that
    // closes the editor has to run that routine.
    screen_.ui.commodities->lockPageMove();

    // The connection is handed to the editor to keep, so it lasts no longer than the editor. The
    // preview is the heat of one unit times the amount: 0.02 per unit and 5 units show 0.1.
    editor->keep(editor->AmountChanged.connect_scoped(
        [this, h](deal_editor&, std::int64_t amount) { set_heat_delta(h * static_cast<double>(amount)); }));
    // The card holds its editor: the editor's handler holds the card only weakly.
    editor->keep(editor->Finished.connect_scoped(util::bind_weak(shared_card(w), [this, commodity_id, shop, buying](
                                                                                    card& c, deal_editor&, int result,
                                                                                    std::int64_t amount) {
        auto end = editor_end_routine();
        bool ok = result == deal_editor::DealEditorWidget_ResultOk;
        if (buying) {
            // At this tutorial step the result is not looked at: the editor closes, no request is
            // sent, and the tutorial moves on once the card area is hidden.
            if (at_tutorial_stage("INITIAL", 9)) {
                screen_.ui.animations.push(build_close_card_editor_animation(c, [end] {
                    end();
                    next_stage();
                }));
                return;
            }
            // The end routine is passed on without being run. The purchase may still stop for want
            // of a runner, cash or room, and then the editor stays open with its page lock and
            // heat preview.
            if (ok) return purchase_items(c, commodity_id, shop, amount, end);
            end();
            screen_.ui.animations.push(build_cancel_card_editor_animation(c));
            return;
        }
        // For a sale the routine can run at once, since each path below closes the editor.
        end();
        if (at_tutorial_stage("INITIAL", 24)) {
            screen_.ui.animations.push(build_close_card_editor_animation(c, [] { next_stage(); }));
            return;
        }
        if (ok) return sell_items(c, commodity_id, shop, amount);
        screen_.ui.animations.push(build_cancel_card_editor_animation(c));
    })));

    screen_.map().dealer_selected(shop.location);

    std::size_t initial_stage = buying ? 7 : 22;
    // The tutorial moves on only when the editor is fully in view. The first test depends on the
    // mode, 7 for buying and 22 for selling, while the heat tutorial's step accepts both.
    auto on_end = [initial_stage] {
        if (at_tutorial_stage("INITIAL", initial_stage) || at_tutorial_stage("HEAT", 3)) next_stage();
    };
    // The heat offer is decided while the cards are out of view, so it is not tied to the editor's
    // return.
    auto on_hidden = [this] { heat_drop_rule(); };
    screen_.ui.animations.push(buying ? build_show_offer_editor_animation(w, editor, on_hidden, on_end)
                                      : build_show_order_editor_animation(w, editor, on_hidden, on_end));
}

// --- the deal ---

void main_view_deal_flow::finalize_with_error(std::string text) {
    // The routine runs from the screen's own animation queue: the screen is there then.
    bring_cards_back([nav = &screen_.nav(), text = std::move(text)] {
        play(assets::sound_error);
        nav->show_message(text, {});
    });
}

// The runner of the deal sets off.
void main_view_deal_flow::deal_started(const shop_row& shop) {
    // The dealer's place as the shop row carries it (the profiles keep no place).
    screen_.map().deal_started(shop.location);
    play(assets::sound_runner_start);
    if (at_tutorial_stage(assets::heat_tutorial, assets::heat_tutorial_deal_stage)) next_stage();
}

// The police caught the runner: the chase and the bust; a bribe sets the runner off, and in
// every case the cards come back and the level-up check runs.
void main_view_deal_flow::chase_and_bust(const xml_node& reply, const shop_row& shop, int commodity_id, std::int64_t amount,
                                         double unit_price, int courier_tag, bool purchase, std::shared_ptr<levelup_check> levelup) {
    // The flag travels as text, and only the exact word "true" sets it; a missing element counts
    // as no.
    const bool share = text_of(reply, proto::deal_free_escape_allowed) == "true";
    // The callback takes the shop row and the level-up check by value, as it runs after this
    // method has returned and the reply may be gone.
    show_chase_busted(screen_, bust_of(reply, commodity_id, amount, unit_price, courier_tag, purchase), share,
                      bound([shop, levelup = std::move(levelup)](main_view_deal_flow& flow, bool bribed) {
                          if (bribed) flow.deal_started(shop);
                          flow.bring_cards_back([levelup] { check_levelup(levelup); });
                      }));
}

// A runner that got away plays the chase and the runaway screen before `then`; otherwise
// `then` runs now.
void main_view_deal_flow::after_any_escape(const xml_node& reply, int commodity_id, std::int64_t amount, int courier_tag,
                                           std::function<void()> then) {
    // Here too only the exact word "true" means a chase. Without one, `then` runs before this
    // method returns, so callers must not rely on it being delayed.
    if (text_of(reply, proto::deal_courier_was_chased) != "true") return then();
    show_chase_runaway(screen_, text_of(reply, proto::deal_location), courier_tag, commodity_id, amount,
                       figure_of(reply, proto::deal_chase_rp_reward), std::move(then));
}

// Sends one deal (shared by the purchase and the sale).
void main_view_deal_flow::send_deal(bool purchase, const shop_row& shop, int commodity_id, std::int64_t amount) {
    // Called with the editor closed and the card area out of view. For that reason each ending
    // handled below, be it a reply, a refused deal or a missing runner, leads to bring_cards_back.
    auto player = velmora2::Player_GetInstance();
    auto courier = player ? player->getFirstFreeCourier() : velmora2::CourierPtr();
    if (!courier) {
        // A sale is not checked before it is sent; without a runner nothing can go.
        finalize_with_error(engine::messages().lookup(assets::key_no_couriers));
        return;
    }
    // Read now and carried as plain numbers: the request needs the id, while the chase and bust
    // screens need the tag once the reply is in.
    const int courier_id = courier->getId();
    const int courier_tag = courier->getTag();
    // Worked out once, so the request, the bust screen and the not-enough-cash prompt all use the
    // same purchase price.
    const double price = purchase ? purchase_unit_price(shop, commodity_id) : shop.purchase_price;
    // Made before the request goes out and shared by the callbacks, so whichever ending comes uses
    // this same check.
    auto levelup = std::make_shared<levelup_check>(check_levelup_routine(util::weak_from(screen_).lock(), player));

    network::online_request request =
        velmora2::native::network::deal_request({purchase, shop.owner_id, shop.is_player, commodity_id, amount, price, courier_id});
    request.on_completed = bound([purchase, shop, commodity_id, amount, price, courier_tag, levelup](main_view_deal_flow& flow,
                                                                                                     const xml_node& reply) {
        flow.on_deal_reply(reply, purchase, shop, commodity_id, amount, price, courier_tag, levelup);
    });
    request.on_server_error = [fail = bound(&main_view_deal_flow::finalize_with_error),
                               back = bound([](main_view_deal_flow& flow) { flow.bring_cards_back(); })](
                                  const network::request_error& e) {
        // These two refusals get a message of their own. Returning true marks the error as dealt
        // with, and `back` is not called because finalize_with_error already returns the cards;
        // calling both would play the animation twice.
        if (e.code == proto::error_deal_conditions_changed || e.code == proto::error_shop_not_available) {
            fail(engine::messages().lookup(e.code == proto::error_deal_conditions_changed ? assets::key_conditions_changed
                                                                                          : assets::key_shop_not_available));
            return true;
        }
        // Left to the general handling; the cards come back all the same.
        back();
        return false;
    };
    network::online_controller().send(std::move(request));
}

// Sorts the reply: anything but an expected result ends in the error message, the rest goes to the
// buying or selling branch.
void main_view_deal_flow::on_deal_reply(const xml_node& reply, bool purchase, const shop_row& shop, int commodity_id,
                                        std::int64_t amount, double price, int courier_tag,
                                        const std::shared_ptr<levelup_check>& levelup) {
    // Too little money is an expected answer only for a purchase. The same result on a sale fails
    // validation and is shown as an unexpected response.
    std::vector<std::string_view> acceptable{proto::deal_result_success, proto::deal_result_police_intercept};
    if (purchase) acceptable.push_back(proto::deal_result_not_enough_money);
    auto checked = validate_deal_response(reply, acceptable);
    if (!checked.valid) return finalize_with_error(checked.message);
    if (purchase) process_buy_response(reply, shop, commodity_id, price, amount, courier_tag, levelup);
    else process_sell_response(reply, shop, commodity_id, amount, courier_tag, levelup);
}

// Checks a purchase in order: runner, cash, storage room. Only when all pass, or the player
// accepts the lack of room, does the end routine run, the editor close and the request go out. A
// stop before that leaves the editor open, so the amount can be changed.
void main_view_deal_flow::purchase_items(card& c, int commodity_id, const shop_row& shop, std::int64_t amount,
                                         std::function<void()> handler) {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    if (!player->getFirstFreeCourier()) {
        screen_.nav().show_message(engine::messages().lookup(assets::key_no_couriers), {});
        return;
    }
    // Uses the same price function as the request, so the cash check and the price sent agree as
    // long as the player's stats do not change in between. Having exactly the total is enough.
    const double total = static_cast<double>(amount) * purchase_unit_price(shop, commodity_id);
    if (static_cast<double>(player->getMoney()) < total) {
        play(assets::sound_cash_out);
        not_enough_cash::show(missing_cash(total, player->getMoney()));
        return;
    }
    // The card may go with the screen's next build; the deal then stops where it stands.
    auto confirmed = bound([weak_card = std::weak_ptr<card>(shared_card(c)), commodity_id, shop, amount,
                            handler = std::move(handler)](main_view_deal_flow& flow) {
        // Called on the spot by the trailing parentheses, which is why flow, handler and shop can
        // be taken by reference. The weak wrapper serves only to skip the body when the card no
        // longer exists.
        util::bind_weak(weak_card, [&flow, &handler, commodity_id, &shop, amount](card& open) {
            if (handler) handler();
            // The request waits for the close animation to finish. This inner callback outlives
            // the present call, so it takes the row by value.
            flow.screen_.ui.animations.push(flow.build_close_card_editor_animation(
                open, flow.bound([shop, commodity_id, amount](main_view_deal_flow& f) { f.process_buy_items(shop, commodity_id, amount); })));
        })();
    });
    auto storage = player->getStorage(commodity_id);
    // No storage counts as no room, which leads to the alert rather than straight to the purchase.
    const std::int64_t room = storage ? storage->getAvailable() : 0;
    if (room >= amount) return confirmed();
    // Only the buy answer goes on. With any other answer, or none, the end routine does not run
    // and no request is sent.
    deal_alert_view::show(commodity_id, amount, format::duration_string(shop.duration), [confirmed](std::optional<deal_alert_view::result_code> r) {
        if (r == deal_alert_view::RESULT_BUY) confirmed();
    });
}

// No checks happen here: the editor closes first, and the search for a free runner is left to
// send_deal, which reports a missing one after the cards are already out of view.
void main_view_deal_flow::sell_items(card& c, int commodity_id, const shop_row& shop, std::int64_t amount) {
    screen_.ui.animations.push(build_close_card_editor_animation(
        c, bound([shop, commodity_id, amount](main_view_deal_flow& flow) { flow.process_sell_items(shop, commodity_id, amount); })));
}

void main_view_deal_flow::process_buy_items(const shop_row& shop, int commodity_id, std::int64_t amount) {
    send_deal(true, shop, commodity_id, amount);
}

void main_view_deal_flow::process_sell_items(const shop_row& shop, int commodity_id, std::int64_t amount) {
    send_deal(false, shop, commodity_id, amount);
}

// Handles the three accepted purchase results: a bust, too little money, and success with or
// without a chase. In the success case the runner sets off first and the cards come back after,
// the reverse of a sale.
void main_view_deal_flow::process_buy_response(const xml_node& response, const shop_row& shop, int commodity_id, double price,
                                               std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup) {
    const std::string r = text_of(response, proto::deal_result);
    if (r == proto::deal_result_police_intercept)
        return chase_and_bust(response, shop, commodity_id, amount, price, courier_tag, true, std::move(levelup));
    if (r == proto::deal_result_not_enough_money) {
        // The missing cash of the price that was sent, as the check before sending works it out.
        const double total = static_cast<double>(amount) * price;
        // The player's money is read when the cards are back, not when the reply arrives, so the
        // prompt shows what is lacking at that moment. Without a player the whole total counts as
        // missing.
        bring_cards_back([total] {
            play(assets::sound_cash_out);
            auto player = velmora2::Player_GetInstance();
            not_enough_cash::show(missing_cash(total, player ? player->getMoney() : 0));
        });
        return;
    }
    after_any_escape(response, commodity_id, amount, courier_tag, bound([shop, levelup](main_view_deal_flow& flow) {
                         flow.deal_started(shop);
                         flow.bring_cards_back([levelup] { check_levelup(levelup); });
                     }));
}

// Like the purchase branch but without the money case, which validation has already turned away.
// The unit price shown for a bust is the one the shop pays.
void main_view_deal_flow::process_sell_response(const xml_node& response, const shop_row& shop, int commodity_id,
                                                std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup) {
    const std::string r = text_of(response, proto::deal_result);
    if (r == proto::deal_result_police_intercept)
        return chase_and_bust(response, shop, commodity_id, amount, shop.purchase_price, courier_tag, false, std::move(levelup));
    // After a sale the runner sets off once the cards are back.
    after_any_escape(response, commodity_id, amount, courier_tag, bound([shop, levelup](main_view_deal_flow& flow) {
                         flow.bring_cards_back(flow.bound([shop, levelup](main_view_deal_flow& back) {
                             back.deal_started(shop);
                             check_levelup(levelup);
                         }));
                     }));
}

deal_validation validate_deal_response(const xml_node& response, const std::vector<std::string_view>& acceptable_results) {
    // A missing element counts as one without text: both carry no value.
    const std::string result = text_of(response, proto::deal_result);
    // The empty test comes first, so a reply without a result is refused whatever the list holds.
    if (!result.empty() && std::find(acceptable_results.begin(), acceptable_results.end(), result) != acceptable_results.end())
        return {true, {}};
    // The message names the result that came, or "nil" when there was none, so the two cases can
    // be told apart on screen.
    return {false, std::string(assets::unexpected_response) + (result.empty() ? std::string("nil") : result)};
}

// The price the player pays per unit; the cash check and the request both take it from here and
// must go on doing so to stay in step.
double purchase_unit_price(const velmora2::shop_row& shop, int commodity_id) {
    // Another player's shop charges the price in its row unchanged. Other shops have it adjusted
    // by the player's stats for this commodity, and without a player or stats the row's price
    // stands.
    if (shop.is_player) return shop.selling_price;
    auto player = velmora2::Player_GetInstance();
    auto stats = player ? player->getStats() : velmora2::PlayerStatsPtr();
    return stats ? stats->labSellPrice(shop.selling_price, commodity_id) : shop.selling_price;
}

}  // namespace ui
