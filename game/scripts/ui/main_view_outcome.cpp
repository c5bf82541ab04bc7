/*
 * Takes a deal from the chase screen to its ending and tells the caller through a handler. A bust
 * goes from the chase to the bust screen, where the player pays in gold, shares or cancels; a
 * runaway goes on to a second screen with the respect reward. The bust handler gets true once the
 * server has accepted a pay-off, and false on a cancel or when a tutorial takes over. A refused
 * pay-off brings the card area back without calling the handler, and a screen that ends without a
 * result stops the sequence. The main screen is held only weakly while dialogs and requests are
 * pending.
 */
#include "game/scripts/ui/main_view_outcome.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "engine/sound/sound_pool.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/core/view_controller.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/chase_runaway_view.hpp"
#include "game/scripts/ui/modal/chase_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/network/deal_requests.hpp"
#include "native/server/protocol.hpp"

namespace ui {

namespace assets = deal_outcome_assets;
namespace proto = velmora2::native::protocol;

namespace {

void play(std::string_view sound) { engine::sounds().play(sound); }

// An empty location is passed on as no value, so the chase screen can tell it from a name.
std::optional<std::string> city_of(const std::string& location) {
    if (location.empty()) return std::nullopt;
    return location;
}

// A pay-off the server refused goes no further, but the screen gets its cards back.
std::function<void()> cards_back(const std::weak_ptr<main_view>& weak) {
    // Does nothing if the main screen has gone by the time of the refusal.
    return util::bind_weak(weak, [](main_view& v) { v.deals().bring_cards_back(); });
}

// One bust screen for the details; a round through the not-enough-gold prompt opens a new one.
void open_bust_screen(const std::weak_ptr<main_view>& weak, const velmora2::bust_details& details, bool fb_share,
                      const bust_handler& handler) {
    auto screen = busted_modal::create(details, fb_share);
    // Everything is captured by copy: the parameters are references and may no longer exist when
    // the dialog ends.
    core::show_dialog(screen, [weak, details, fb_share, handler](std::optional<busted_modal::result_code> result) {
        // Closed by the full reset: the bust has no outcome any more.
        if (!result) return;
        const double p = details.payoff_price;
        switch (*result) {
        case busted_modal::RESULT_PAYOFF: {
            // The gold is read at the tap, not when the screen opened, so gold gained meanwhile
            // counts. Without a player it is taken as 0.
            auto player = velmora2::Player_GetInstance();
            const double gold = player ? static_cast<double>(player->getGold()) : 0.0;
            // An exact match is enough: a price of 50 with 50 gold pays at once, while with 30 the
            // prompt asks for the missing 20.
            if (p <= gold) {
                play(assets::sound_premium_purchase);
                // The handler waits for the server's acceptance; until then the deal has no
                // outcome.
                do_payoff({p, std::string(proto::pay_off_type_gold), [handler] { handler(true); }, cards_back(weak)});
            } else {
                play(assets::sound_cash_out);
                // The routine given to the prompt reopens the bust screen and does not pay by
                // itself, so the player chooses again and the gold is read anew.
                not_enough_gold::show(p - gold, [weak, details, fb_share, handler] { open_bust_screen(weak, details, fb_share, handler); });
            }
            return;
        }
        case busted_modal::RESULT_SHARE:
            play(assets::sound_click);
            // Sends the same price under the share type; the player's gold is not checked on this
            // path.
            do_payoff({p, std::string(proto::pay_off_type_fb_share), [handler] { handler(true); }, cards_back(weak)});
            return;
        case busted_modal::RESULT_CANCEL:
            // Nothing is sent: the caller carries on with the bust as not paid off.
            handler(false);
            return;
        }
    });
}

}  // namespace

// The `true` tells the chase screen that it ends in a bust; the runaway passes `false`. The
// handler goes on to the bust screen only if the chase ended properly, otherwise it is dropped.
void show_chase_busted(main_view& view, const velmora2::bust_details& details, bool fb_share, bust_handler handler) {
    chase_view::show(city_of(details.location), details.courier_tag, details.commodity_id, details.amount, true,
                     util::bind_weak(&view, [details, fb_share, handler = std::move(handler)](
                                                main_view& v, std::optional<chase_view::ending> how) {
                         if (how) show_busted(v, details, fb_share, handler);
                     }));
}

// The handler runs after both screens have ended with a result; if either one is closed without,
// it is never called. An empty handler is accepted.
void show_chase_runaway(main_view& view, const std::string& location, int courier_tag, int commodity_id, std::int64_t amount,
                        double rp_reward, std::function<void()> handler) {
    chase_view::show(city_of(location), courier_tag, commodity_id, amount, false,
                     util::bind_weak(&view, [courier_tag, rp_reward, handler = std::move(handler)](
                                                main_view&, std::optional<chase_view::ending> how) {
                         if (!how) return;
                         chase_runaway_view::show(courier_tag, rp_reward, [handler](std::optional<chase_runaway_view::ending> end) {
                             if (end && handler) handler();
                         });
                     }));
}

void show_busted(main_view& view, const velmora2::bust_details& details, bool fb_share, bust_handler handler) {
    play(assets::sound_heat_drop);
    play(assets::sound_busted);
    // When the trigger starts a tutorial, the bust screen is not opened here and the deal is
    // finished at once as not paid off.
    if (view.reactions().check_tutorial_trigger({std::string(assets::busting_trigger)})) {
        handler(false);
        // The tutorial starts from a later frame's event queue and finds the details here.
        velmora2::tutorials().bust_params = details;
        return;
    }
    open_bust_screen(util::weak_from(view), details, fb_share, handler);
}

void do_payoff(payoff_context context) {
    auto busy = event_view::show();
    // Type and price are read before the callbacks are moved out of the context.
    network::online_request request = velmora2::native::network::pay_off_request(context.type, context.price);
    request.on_completed = [busy, done = std::move(context.on_completed)](const network::xml_node&) {
        // Both callbacks hold the overlay's handle and close it first, so it is gone before the
        // follow-up opens anything.
        event_view::close(busy);
        if (done) done();
    };
    // Not handled here: the general handling takes it, and the hold goes so the overlay closes.
    request.on_server_error = [busy, failed = std::move(context.on_failed)](const network::request_error&) {
        event_view::close(busy);
        if (failed) failed();
        return false;
    };
    // The request is moved away here, so its callbacks have to be set before this line.
    network::online_controller().send(std::move(request));
}

}  // namespace ui
