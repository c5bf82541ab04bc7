#include "game/scripts/ui/main_view_deals.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/deal_alert_view.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/main_view_cards.hpp"
#include "game/scripts/ui/main_view_outcome.hpp"
#include "game/scripts/ui/modal/not_enough_cash.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/core/player.hpp"
#include "native/db/items.hpp"
#include "native/network/deal_requests.hpp"
#include "native/server/protocol.hpp"
#include "native/widgets/commodities.hpp"

namespace ui {

namespace assets = deal_assets;
namespace proto = velmora2::native::protocol;
using velmora2::xml_node;

namespace {

void play(std::string_view sound) { engine::sounds().play(sound); }

// The text of a reply element; a missing element counts as one without text.
std::string text_of(const xml_node& reply, std::string_view name) {
    const xml_node* n = network::child_for_name(reply, name);
    return n ? n->text_form() : std::string();
}

// A number of the reply; an element that is missing, empty or no number gives 0 (logged when it
// held something else).
double number_of(const xml_node& reply, std::string_view name) {
    const xml_node* n = network::child_for_name(reply, name);
    if (!n || n->text_form().empty()) return 0;
    if (auto v = n->number(); v && std::isfinite(*v)) return *v;
    engine::logs().error("deal reply: " + std::string(name) + " is no number: " + engine::log_safe(n->text_form()));
    return 0;
}

// The cash a deal lacks, whole and at least 1 (the prompts only open when some is missing).
double missing_cash(double total, std::int64_t cash) {
    return std::max(1.0, std::ceil(total - static_cast<double>(cash) - 1e-9));
}

// Pushes the card area's way back; `routine` runs when it is back.
void bring_cards_back(main_view& view, std::function<void()> routine) {
    view.ui.animations.push(build_show_commodities_animation(view, std::move(routine)));
}

void finalize_with_error(main_view& view, std::string text) {
    // The routine runs from the screen's own animation queue: the screen is there then.
    bring_cards_back(view, [nav = &view.nav(), text = std::move(text)] {
        play(assets::sound_error);
        nav->show_message(text, {});
    });
}

// The runner of the deal sets off.
void deal_started(main_view& view, const velmora2::shop_row& shop) {
    // The dealer's place as the shop row carries it (the profiles keep no place).
    if (view.map_events.deal_started) view.map_events.deal_started(view, shop.location);
    play(assets::sound_runner_start);
    auto& tutorial = velmora2::tutorial();
    if (tutorial.current_stage() && tutorial.name() == assets::heat_tutorial &&
        tutorial.stage_index() == assets::heat_tutorial_deal_stage - 1)
        tutorial.next_stage();
}

void check_levelup(const std::shared_ptr<levelup_check>& levelup) {
    if (levelup) levelup->check();
}

// The cards come back, then the level-up check runs.
void back_then_check(main_view& view, std::shared_ptr<levelup_check> levelup) {
    bring_cards_back(view, [levelup = std::move(levelup)] { check_levelup(levelup); });
}

velmora2::bust_details bust_of(const xml_node& reply, int commodity_id, std::int64_t amount, double unit_price, int courier_tag,
                               bool purchase) {
    velmora2::bust_details d;
    d.commodity_id = commodity_id;
    d.amount = amount;
    d.cash = static_cast<std::int64_t>(std::floor(static_cast<double>(amount) * unit_price + 1e-9));
    d.location = text_of(reply, proto::deal_location);
    d.courier_tag = courier_tag;
    d.is_purchasing = purchase;
    d.payoff_price = number_of(reply, proto::deal_pay_off_price);
    return d;
}

// The police caught the runner: the chase and the bust; a bribe sets the runner off, and in
// every case the cards come back and the level-up check runs.
void chase_and_bust(main_view& view, const xml_node& reply, const velmora2::shop_row& shop, int commodity_id, std::int64_t amount,
                    double unit_price, int courier_tag, bool purchase, std::shared_ptr<levelup_check> levelup) {
    const bool share = text_of(reply, proto::deal_free_escape_allowed) == "true";
    show_chase_busted(view, bust_of(reply, commodity_id, amount, unit_price, courier_tag, purchase), share,
                      util::bind_weak(&view, [shop, levelup = std::move(levelup)](main_view& v, bool bribed) {
                          if (bribed) deal_started(v, shop);
                          back_then_check(v, levelup);
                      }));
}

// A runner that got away plays the chase and the runaway screen before `then`; otherwise
// `then` runs now.
void after_any_escape(main_view& view, const xml_node& reply, int commodity_id, std::int64_t amount, int courier_tag,
                      std::function<void()> then) {
    if (text_of(reply, proto::deal_courier_was_chased) != "true") return then();
    show_chase_runaway(view, text_of(reply, proto::deal_location), courier_tag, commodity_id, amount,
                       number_of(reply, proto::deal_chase_rp_reward), std::move(then));
}

// Sends one deal (shared by the purchase and the sale).
void send_deal(main_view& view, bool purchase, const velmora2::shop_row& shop, int commodity_id, std::int64_t amount) {
    auto player = velmora2::Player_GetInstance();
    auto courier = player ? player->getFirstFreeCourier() : velmora2::CourierPtr();
    if (!courier) {
        // A sale is not checked before it is sent; without a runner nothing can go.
        finalize_with_error(view, engine::messages().lookup(assets::key_no_couriers));
        return;
    }
    const int courier_id = courier->getId();
    const int courier_tag = courier->getTag();
    const double price = purchase ? purchase_unit_price(shop, commodity_id) : shop.purchase_price;
    auto levelup = std::make_shared<levelup_check>(check_levelup_routine(util::weak_from(view).lock(), player));

    network::online_request request =
        velmora2::network::deal_request({purchase, shop.owner_id, shop.is_player, commodity_id, amount, price, courier_id});
    request.on_completed = util::bind_weak(&view, [purchase, shop, commodity_id, amount, price, courier_tag,
                                                   levelup](main_view& self, const xml_node& reply) {
        std::vector<std::string_view> acceptable{proto::deal_result_success, proto::deal_result_police_intercept};
        if (purchase) acceptable.push_back(proto::deal_result_not_enough_money);
        auto checked = validate_deal_response(reply, acceptable);
        if (!checked.valid) return finalize_with_error(self, checked.message);
        if (purchase) process_buy_response(self, reply, shop, commodity_id, price, amount, courier_tag, levelup);
        else process_sell_response(self, reply, shop, commodity_id, amount, courier_tag, levelup);
    });
    request.on_server_error = [fail = util::bind_weak(&view, &finalize_with_error),
                               back = util::bind_weak(&view, [](main_view& v) { bring_cards_back(v, {}); })](
                                  const network::request_error& e) {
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

// The close movement (the editor goes with the card area's way out), then `then`.
void close_editor_then(main_view& view, velmora2::native::commodities_card& card, std::function<void()> then) {
    view.ui.animations.push(build_close_card_editor_animation(view, card, std::move(then)));
}

}  // namespace

deal_validation validate_deal_response(const xml_node& response, const std::vector<std::string_view>& acceptable_results) {
    const xml_node* n = network::child_for_name(response, proto::deal_result);
    const std::string result = n ? n->text_form() : std::string();
    if (n && std::find(acceptable_results.begin(), acceptable_results.end(), result) != acceptable_results.end()) return {true, {}};
    return {false, std::string(assets::unexpected_response) + (n ? result : std::string("nil"))};
}

double purchase_unit_price(const velmora2::shop_row& shop, int commodity_id) {
    if (shop.is_player) return shop.selling_price;
    auto player = velmora2::Player_GetInstance();
    auto stats = player ? player->getStats() : velmora2::PlayerStatsPtr();
    return stats ? stats->labSellPrice(shop.selling_price, commodity_id) : shop.selling_price;
}

void purchase_items(main_view& view, velmora2::native::commodities_card& card, int commodity_id, const velmora2::shop_row& shop,
                    std::int64_t amount, std::function<void()> handler) {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    if (!player->getFirstFreeCourier()) {
        view.nav().show_message(engine::messages().lookup(assets::key_no_couriers), {});
        return;
    }
    const double total = static_cast<double>(amount) * purchase_unit_price(shop, commodity_id);
    if (static_cast<double>(player->getMoney()) < total) {
        play(assets::sound_cash_out);
        not_enough_cash::show(missing_cash(total, player->getMoney()));
        return;
    }
    auto confirmed = util::bind_weak(&view, [weak_card = util::weak_from(card), commodity_id, shop, amount,
                                             handler = std::move(handler)](main_view& self) {
        util::bind_weak(weak_card, [&self, &handler, commodity_id, &shop, amount](velmora2::native::commodities_card& c) {
            if (handler) handler();
            close_editor_then(self, c, util::bind_weak(&self, [shop, commodity_id, amount](main_view& v) {
                                  process_buy_items(v, shop, commodity_id, amount);
                              }));
        })();
    });
    auto storage = player->getStorage(commodity_id);
    const std::int64_t room = storage ? storage->getAvailable() : 0;
    if (room >= amount) return confirmed();
    deal_alert_view::show(commodity_id, amount, format::duration_string(shop.duration), [confirmed](std::optional<deal_alert_view::result_code> r) {
        if (r == deal_alert_view::RESULT_BUY) confirmed();
    });
}

void sell_items(main_view& view, velmora2::native::commodities_card& card, int commodity_id, const velmora2::shop_row& shop,
                std::int64_t amount) {
    close_editor_then(view, card, util::bind_weak(&view, [shop, commodity_id, amount](main_view& v) {
                          process_sell_items(v, shop, commodity_id, amount);
                      }));
}

void process_buy_items(main_view& view, const velmora2::shop_row& shop, int commodity_id, std::int64_t amount) {
    send_deal(view, true, shop, commodity_id, amount);
}

void process_sell_items(main_view& view, const velmora2::shop_row& shop, int commodity_id, std::int64_t amount) {
    send_deal(view, false, shop, commodity_id, amount);
}

void process_buy_response(main_view& view, const xml_node& response, const velmora2::shop_row& shop, int commodity_id, double price,
                          std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup) {
    const std::string r = text_of(response, proto::deal_result);
    if (r == proto::deal_result_police_intercept)
        return chase_and_bust(view, response, shop, commodity_id, amount, price, courier_tag, true, std::move(levelup));
    if (r == proto::deal_result_not_enough_money) {
        // The missing cash of the price that was sent, as the check before sending works it out.
        const double total = static_cast<double>(amount) * price;
        bring_cards_back(view, [total] {
            play(assets::sound_cash_out);
            auto player = velmora2::Player_GetInstance();
            not_enough_cash::show(missing_cash(total, player ? player->getMoney() : 0));
        });
        return;
    }
    after_any_escape(view, response, commodity_id, amount, courier_tag, util::bind_weak(&view, [shop, levelup](main_view& v) {
                         deal_started(v, shop);
                         back_then_check(v, levelup);
                     }));
}

void process_sell_response(main_view& view, const xml_node& response, const velmora2::shop_row& shop, int commodity_id,
                           std::int64_t amount, int courier_tag, std::shared_ptr<levelup_check> levelup) {
    const std::string r = text_of(response, proto::deal_result);
    if (r == proto::deal_result_police_intercept)
        return chase_and_bust(view, response, shop, commodity_id, amount, shop.purchase_price, courier_tag, false,
                              std::move(levelup));
    // After a sale the runner sets off once the cards are back.
    after_any_escape(view, response, commodity_id, amount, courier_tag, util::bind_weak(&view, [shop, levelup](main_view& v) {
                         bring_cards_back(v, util::bind_weak(&v, [shop, levelup](main_view& back) {
                                              deal_started(back, shop);
                                              check_levelup(levelup);
                                          }));
                     }));
}

}  // namespace ui
