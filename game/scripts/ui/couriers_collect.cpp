// The runners list's side of a deal's collection: a row's Boost or Collect button decides by
// the rules of a tap on the deal's pin (deal_collection.hpp) and applies the outcome to the
// player at once, without loot on the map:
//
// - Collect ("COLLECT"): goods into storage as far as it has room, cash into the vault as far
//   as the free split takes it, the rest staying on the runner; "DITCH" takes nothing. Either
//   way the runner's respect and its boost bonus are added now, and the runner is freed when
//   nothing is left on it (otherwise only its respect is cleared; its fame waits for the
//   collection that frees it).
// - Premium collect: the whole load for the rent price, the cash with its whole boost bonus.
// - Boost: the deal ends now for the gold; the row turns to Collect when its next update reads
//   the progress as 1.0 (or sooner, when the courier-state signal reports the runner).
//
// Each named request takes one hold on the player's updates, released in its callback whatever
// the answer, so the server's next state cannot overwrite the local edits before it has seen
// the request. Fame is never added locally: the server's answer brings it. A refused request
// shows the synchronisation error and asks the server for the player's state, which puts the
// list and the map back as the server has them.
//
// A gold shortfall closes the list; the prompt's restore opens a new list (and the rent or
// vault dialogue again where that was the cause). Such a dialogue still acts for the runner of
// the row that started it, and updates the row of that runner in the list open then.

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/couriers.hpp"
#include "game/scripts/ui/deal_collection.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "native/core/server_time.hpp"
#include "native/network/complete_deal.hpp"
#include "native/network/crew_upgrades.hpp"
#include "native/network/network.hpp"

namespace ui {

namespace {

constexpr std::string_view respect_boost = "RespectBoostBonus";
constexpr std::string_view cash_boost = "CashBoostBonus";

void play(std::string_view sound) { engine::sounds().play(sound); }

// Takes one hold on the player's updates; the request's callback answered releases it, once.
// A refusal (or a reply the core could not read through) leaves the local edits against what the
// server has: the player hears of it, and the server's state is asked for, which the list's rows
// and the map's pins follow once no hold is left.
std::function<void(bool)> hold_for_request(const velmora2::player_ptr& player) {
    return [release = hold_updates(player)](bool done) {
        release();
        if (done) return;
        show_sync_error_box();
        velmora2::native::network::request_state();
    };
}

// One Boost or Collect from a row, and whatever follows it through a dialogue or a gold
// prompt: the tap's time, player, runner and level-up check.
struct list_tap {
    std::weak_ptr<couriers> list;  // the list open now: a gold prompt's restore replaces it
    velmora2::player_ptr player;
    double now = 0;
    int courier_id = 0;
    couriers::levelup_check check;
};
using list_tap_ptr = std::shared_ptr<list_tap>;

void finalize_list(const list_tap& tap) {
    if (auto list = tap.list.lock(); list && list->valid()) list->finalize();
}

// The tapped runner's row in the list open now shows its new state at once.
void refresh_row(const list_tap& tap) {
    auto list = tap.list.lock();
    if (!list || !list->valid()) return;
    auto rows = list->courier_wrappers;
    for (auto& r : rows)
        if (r->courier && r->courier->getId() == tap.courier_id) r->on_courier_state_changed();
}

// The runner's respect and its boost bonus (none without an active boost), added now.
void add_respect(const list_tap& tap, const velmora2::Courier& courier) {
    const std::int64_t rp = courier.getRespectPoints();
    const std::int64_t bonus = eval_bonus(*tap.player, static_cast<double>(rp), respect_boost).value_or(0);
    tap.player->addRespectPoints(rp + bonus);
}

// `_collect_items`: "COLLECT" takes what fits, "DITCH" nothing.
void collect_items(const list_tap_ptr& tap, std::string_view action) {
    auto& player = tap->player;
    auto courier = player->getCourier(tap->courier_id);
    if (!courier || !courier->isBusy()) return;
    const bool goods = courier->getState() == velmora2::CourierStatePurchasing;
    play(goods ? couriers::sound_loot : couriers::sound_get_money);
    bool freed = true;
    if (action == velmora2::native::network::deal_action_collect) {
        if (goods) {
            const std::int64_t carried = courier->getItemsAmount();
            const std::int64_t room = std::max<std::int64_t>(0, player->getStorage(courier->getCommodityId())->getAvailable());
            const std::int64_t take = std::min(room, carried);
            player->addItemsToStorage(courier->getCommodityId(), take);
            courier->setItemsAmount(carried - take);
            freed = take == carried;
        } else {
            const double carried = courier->getMoney();
            const auto split = eval_cash_amount_to_collect(*player, carried, false, tap->now);
            player->addMoney(split.cash + split.bonus);
            freed = split.cash >= carried;
            courier->setMoney(freed ? 0 : carried - split.cash);
        }
    }
    add_respect(*tap, *courier);
    const int id = courier->getId();
    if (freed) player->releaseCourier(id);
    else courier->setRespectPoints(0);
    velmora2::native::network::complete_deal(id, action, hold_for_request(player));
    refresh_row(*tap);
    tap->check.check();
}

// `_premium_collect_items`: the whole load for the rent price.
void premium_collect_items(const list_tap_ptr& tap, std::int64_t rent_price) {
    auto& player = tap->player;
    auto courier = player->getCourier(tap->courier_id);
    if (!courier || !courier->isBusy()) return;
    const bool goods = courier->getState() == velmora2::CourierStatePurchasing;
    play(goods ? couriers::sound_loot : couriers::sound_get_money);
    if (goods) {
        player->addItemsToStorage(courier->getCommodityId(), courier->getItemsAmount());
    } else {
        const double carried = courier->getMoney();
        const std::int64_t bonus = eval_bonus(*player, carried, cash_boost).value_or(0);
        player->addMoney(carried + static_cast<double>(bonus));
    }
    add_respect(*tap, *courier);
    const int id = courier->getId();
    player->releaseCourier(id);
    velmora2::native::network::premium_complete_deal(id, rent_price, hold_for_request(player));
    refresh_row(*tap);
    tap->check.check();
}

void boost_courier(const list_tap_ptr& tap, std::int64_t price) {
    play(couriers::sound_premium_purchase);
    tap->player->boostCourier(tap->courier_id);
    tap->player->removeGold(price);
    velmora2::native::network::boost_params p;
    p.type = velmora2::native::protocol::boost_type_courier;
    p.id = tap->courier_id;
    p.gold = price;
    velmora2::native::network::boost(p, hold_for_request(tap->player));
}

// The list's side of the rent storage and vault dialogues: no notice sound; before a gold
// prompt the list closes, and the prompt's restore opens a new list under the dialogue again.
collection_dialogue_steps_ptr list_steps(const list_tap_ptr& tap) {
    auto steps = std::make_shared<collection_dialogue_steps>();
    steps->collect = [tap](const velmora2::CourierPtr&, std::string_view action) { collect_items(tap, action); };
    steps->premium_collect = [tap](const velmora2::CourierPtr&, std::int64_t price) { premium_collect_items(tap, price); };
    steps->notice_sound = false;
    steps->show_not_enough_gold = [tap](std::int64_t missing, std::function<void()> restore) {
        finalize_list(*tap);
        not_enough_gold::show(static_cast<double>(missing), std::move(restore));
    };
    steps->restore = [tap](std::function<void()> reopen) {
        auto list = couriers::show();
        tap->list = list;
        tap->check.set_list(list);
        if (reopen) reopen();
    };
    return steps;
}

}  // namespace

void couriers::collect(row& r) {
    auto player = velmora2::Player_GetInstance();
    auto courier = r.current_courier();
    if (!player || !courier) return;
    auto self = std::static_pointer_cast<couriers>(shared_from_this());
    auto tap = std::make_shared<list_tap>(
        list_tap{self, player, velmora2::server_time(), courier->getId(), check_levelup_routine(self, *player)});
    const auto decision = decide_deal_tap(tap->now, *courier, *player);
    switch (decision.action) {
        case tap_action::none:
            return;
        case tap_action::collect_goods:
        case tap_action::collect_cash:
            return collect_items(tap, velmora2::native::network::deal_action_collect);
        case tap_action::rent_storage:
            show_rent_storage_dialogue(list_steps(tap), player->getStorage(courier->getCommodityId()), courier);
            return;
        case tap_action::rent_vault:
            show_rent_vault_dialogue(list_steps(tap), courier, tap->now, vault_level(*player), decision.ditch_amount,
                                     decision.collected);
            return;
        case tap_action::boost:
            return boost_courier(tap, decision.boost_price);
        case tap_action::gold_short:
            finalize();
            play(sound_cash_out);
            not_enough_gold::show(static_cast<double>(decision.missing_gold), [] { couriers::show(); });
            return;
    }
}

}  // namespace ui
