// The map panel's taps on the runners' pins (main_view_map.hpp): collection, the rent storage
// and vault dialogues, the boost and the gold prompt.

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/network/online_controller.hpp"
#include "game/scripts/ui/deal_collection.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"
#include "native/network/complete_deal.hpp"

namespace ui {

namespace {

constexpr std::string_view sound_loot = "ui/SFX_Loot.wav";
constexpr std::string_view sound_get_money = "ui/SFX_Get_Money.wav";
constexpr std::string_view sound_boost = "ui/SFX_Premium_Purchase.wav";

void play(std::string_view sound) { engine::sounds().play(sound); }

using release_fn = std::function<void()>;

// Sends a collection or boost request under its own hold: completion and refusal both release
// it; the refusal answers false, so that the request controller's general handling runs.
void send_held(velmora2::online_request r, const velmora2::player_ptr& player) {
    auto release = hold_updates(player);
    // These assignments replace any handlers the request came with, which is why the callers build
    // it with a null callback.
    r.on_completed = [release](const velmora2::xml_node&) { release(); };
    r.on_server_error = [release](const velmora2::request_error&) {
        release();
        return false;
    };
    network::online_controller().send_async(std::move(r));
}

// What one tap works on, beside the screen.
struct tap_context {
    velmora2::player_ptr player;
    // The server time of the tap. The decision, the cash split and the vault dialogue all use this
    // one value, and a collection started from a dialogue still uses the time of the tap that
    // opened it.
    double now = 0;
};

// A loot entry whose collection credits, releases the drop's hold (taken when it falls) and
// then runs `after`.
struct held_entry {
    // The entry is built before its drop falls, so its hold does not exist yet. The shared slot
    // starts empty; `drop_and_finish` fills it later, and the entry's callback sees the value
    // through the same pointer.
    std::shared_ptr<release_fn> release = std::make_shared<release_fn>();
    loot_entry entry(double amount, std::function<void()> credit, std::function<void()> after = {}) const {
        return {amount, [release = release, credit = std::move(credit), after = std::move(after)] {
                    // The credit comes before the release, so the player already has the amount
                    // when held updates may go on. `after` comes last, so a level check sees the
                    // new points.
                    if (credit) credit();
                    if (*release) (*release)();
                    if (after) after();
                }};
    }
};

// Drops the record's items, each under a hold of its own, then plays the pin's end.
void drop_and_finish(main_view& view, const velmora2::player_ptr& player, int courier_id,
                     std::vector<std::pair<drop_item, std::shared_ptr<release_fn>>> drops, bool freed) {
    // This hold is taken before the first animation step and covers the time until the drops have
    // holds of their own and the pin has played its end.
    auto pin_release = hold_updates(player);
    // Gone or not, the pin's hold goes at the end.
    view.ui.dealers_overlay->dealScaleAnimation(
        courier_id, 1.2,
        util::bind_weak(&view, [player, courier_id, drops = std::move(drops), freed, pin_release](main_view& v) {
            // The slot is filled before the drop is handed to the overlay, so the drop's callback
            // finds its release however soon it is collected.
            for (const auto& [item, slot] : drops) {
                *slot = hold_updates(player);
                v.ui.dealers_overlay->dropLoot(item.loot());
            }
            if (freed) {
                // The pin shrinks away and the runner is then released from the player, still
                // under the hold. This last step binds the player and not the screen, so it does
                // not need the screen to be alive.
                v.ui.dealers_overlay->dealScaleAnimation(courier_id, 0.1, [player, courier_id, pin_release] {
                    player->releaseCourier(courier_id);
                    pin_release();
                });
                return;
            }
            // A runner that still carries something stays on the map: its pin dips to 0.7 and
            // returns to 1.0, and the hold goes with that last step.
            v.ui.dealers_overlay->dealScaleAnimation(
                courier_id, 0.7,
                util::bind_weak(&v, [courier_id, pin_release](main_view& again) {
                    again.ui.dealers_overlay->dealScaleAnimation(courier_id, 1.0, pin_release);
                }, pin_release));
        }, pin_release));
}

// Respect, its boost bonus and (for a freed runner) fame; the courier's points are cleared.
void add_respect_and_fame(loot_record& loot, std::vector<std::shared_ptr<release_fn>>& slots, velmora2::Courier& courier,
                          const velmora2::player_ptr& player, const std::shared_ptr<levelup_check>& check, bool freed) {
    // The points are copied here because the courier's own count is cleared below, long before the
    // player collects the drop.
    const std::int64_t rp = courier.getRespectPoints();
    if (rp > 0) {
        auto check_after = [check] { check->check(); };
        held_entry e;
        // Slots are pushed in the order respect, respect bonus, fame. `paired_drops` matches them
        // to the drops by position, so this order must stay the same as the drops' order.
        slots.push_back(e.release);
        loot.rp = e.entry(static_cast<double>(rp), [player, rp] { player->addRespectPoints(rp); }, check_after);
        // The bonus is a drop of its own beside the base points. With 45 points and a factor of
        // 0.5 it is floor(22.5) = 22, so drops of 45 and 22 fall.
        if (auto bonus = eval_bonus(*player, static_cast<double>(rp), main_view_assets::respect_boost)) {
            held_entry b;
            slots.push_back(b.release);
            loot.rp_bonus = b.entry(static_cast<double>(*bonus), [player, add = *bonus] { player->addRespectPoints(add); }, check_after);
        }
        // From here the points belong to the drops; clearing them keeps a second tap on the same
        // runner from paying them again.
        courier.setRespectPoints(0);
    }
    // A runner that keeps part of its load also keeps its fame, which is paid on the tap that
    // frees it.
    if (!freed) return;
    const std::int64_t fame = courier.getFamePoints();
    if (fame > 0) {
        held_entry e;
        slots.push_back(e.release);
        // The fame entry has no credit: collecting the drop only releases its hold and adds
        // nothing to the player here.
        loot.fame = e.entry(static_cast<double>(fame), {});
        courier.setFamePoints(0);
    }
}

// The drops of a record paired with the hold slots of their entries, in the drops' order.
std::vector<std::pair<drop_item, std::shared_ptr<release_fn>>> paired_drops(const loot_record& loot,
                                                                           const std::shared_ptr<release_fn>& cash,
                                                                           const std::shared_ptr<release_fn>& cash_bonus,
                                                                           const std::shared_ptr<release_fn>& commodity,
                                                                           const std::vector<std::shared_ptr<release_fn>>& rest) {
    // get_map_drop_items keeps the order cash, cash bonus, commodity, respect, respect bonus, fame.
    std::vector<std::shared_ptr<release_fn>> order;
    // A slot is listed only when its entry is present, because an absent entry makes no drop. With
    // cash and respect alone the list is the cash slot, then the respect slot, matching drops 0
    // and 1.
    if (loot.cash) order.push_back(cash);
    if (loot.cash_bonus) order.push_back(cash_bonus);
    if (loot.commodity) order.push_back(commodity);
    for (const auto& r : rest) order.push_back(r);
    auto items = get_map_drop_items(loot);
    std::vector<std::pair<drop_item, std::shared_ptr<release_fn>>> out;
    for (std::size_t i = 0; i < items.size() && i < order.size(); ++i) out.emplace_back(std::move(items[i]), order[i]);
    return out;
}

// Applies a collection to the local player and courier at once, starts the drops, then sends the
// request. Goods reach the storage immediately, while cash and respect are credited when their
// drops are collected.
void collect_items(main_view& view, const tap_context& ctx, velmora2::holder<velmora2::Courier> courier, std::string_view action,
                   bool premium, std::int64_t rent_price) {
    auto player = ctx.player;
    if (!player || !courier) return;
    const int id = courier->getId();
    const bool goods = courier->getState() == velmora2::CourierStatePurchasing;
    // Any other action without premium leaves the load out of the loot. `freed` then stays true,
    // so the runner still goes and pays its respect and fame.
    const bool take_load = premium || action == velmora2::native::network::deal_action_collect;
    play(goods ? sound_loot : sound_get_money);

    loot_record loot;
    loot.pos = view.ui.dealers_overlay->getDealLootEmmiterPos(id);
    bool freed = true;
    held_entry cash_e, bonus_e, goods_e;
    if (take_load && goods) {
        const std::int64_t carried = courier->getItemsAmount();
        // Without premium the storage's free room limits the amount. A runner carrying 30 with
        // room for 20 hands over 20, keeps 10 and is not freed; with premium all 30 are taken.
        const std::int64_t take = premium ? carried : std::min(player->getStorage(courier->getCommodityId())->getAvailable(), carried);
        commodity_loot_entry c;
        // Only the base part of the entry is assigned, and the id is set on the next line. The
        // credit is empty because the goods are added to the storage below; a credit here would
        // count them twice.
        static_cast<loot_entry&>(c) = goods_e.entry(static_cast<double>(take), {});
        c.id = courier->getCommodityId();
        loot.commodity = c;
        freed = take == carried;
        player->addItemsToStorage(courier->getCommodityId(), take);
        courier->setItemsAmount(carried - take);
    } else if (take_load) {
        const double carried = courier->getMoney();
        auto split = eval_cash_amount_to_collect(*player, carried, premium, ctx.now);
        // The amount is copied into the callback, which may run long after `split` is gone.
        loot.cash = cash_e.entry(split.cash, [player, cash = split.cash] { player->addMoney(cash); });
        if (split.bonus > 0) loot.cash_bonus = bonus_e.entry(split.bonus, [player, bonus = split.bonus] { player->addMoney(bonus); });
        // Only the cash part counts against the load; the bonus comes on top. If 300 of 500 is
        // collected, 200 stays with the runner and it is not freed.
        freed = split.cash >= carried;
        courier->setMoney(freed ? 0 : carried - split.cash);
    }
    // The check remembers the level from before the respect drops are credited. Both respect drops
    // share it, so a level shown after the first is not shown again after the second.
    auto check = std::make_shared<levelup_check>(check_levelup_routine(util::weak_from(view).lock(), player));
    std::vector<std::shared_ptr<release_fn>> rest;
    add_respect_and_fame(loot, rest, *courier, player, check, freed);

    drop_and_finish(view, player, id, paired_drops(loot, cash_e.release, bonus_e.release, goods_e.release, rest), freed);
    // The premium request carries the price and no action, the plain one the action and no price;
    // `rent_price` is used nowhere else in this function.
    send_held(premium ? velmora2::native::network::premium_complete_deal_request(id, rent_price, nullptr)
                      : velmora2::native::network::complete_deal_request(id, action, nullptr),
              player);
}

// Does not compare the price with the player's gold: it relies on `decide_deal_tap` having
// answered `boost` rather than `gold_short`. The boost and the payment show locally before the
// request is sent.
void boost_courier(main_view& view, const tap_context& ctx, const velmora2::holder<velmora2::Courier>& courier, std::int64_t price) {
    if (!ctx.player || !courier) return;
    play(sound_boost);
    const int id = courier->getId();
    ctx.player->boostCourier(id);
    ctx.player->removeGold(price);
    view.ui.dealers_overlay->dealBoosted(id);
    send_held(velmora2::native::network::boost_courier_request(id, price, nullptr), ctx.player);
}

// The map's side of the rent and vault dialogues.
collection_dialogue_steps_ptr map_steps(main_view& view, const tap_context& ctx) {
    auto steps = std::make_shared<collection_dialogue_steps>();
    // The dialogue may stay open for a while, so the runner is looked up again by its id when the
    // step runs. If the player no longer has it, `collect_items` returns without doing anything.
    steps->collect = util::bind_weak(&view, [ctx](main_view& v, const velmora2::CourierPtr& c, std::string_view action) {
        if (c && ctx.player) collect_items(v, ctx, ctx.player->getCourier(c->getId()), action, false, 0);
    });
    steps->premium_collect = util::bind_weak(&view, [ctx](main_view& v, const velmora2::CourierPtr& c, std::int64_t price) {
        // The empty action is fine here, since the premium flag alone makes `collect_items` take
        // the whole load.
        if (c && ctx.player) collect_items(v, ctx, ctx.player->getCourier(c->getId()), {}, true, price);
    });
    steps->notice_sound = true;
    return steps;
}

}  // namespace

void main_view_map_panel::on_deal_selected(int id) {
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    tap_context ctx{player, velmora2::server_time()};
    auto courier = player->getCourier(id);
    if (!courier) {
        engine::logs().error("main screen: a deal pin of an unknown runner " + std::to_string(id));
        return;
    }
    // Drops still lying on the map are collected first: their credits count for this tap's room.
    screen_.ui.dealers_overlay->collectLoot();
    const auto decision = decide_deal_tap(ctx.now, *courier, *player);
    switch (decision.action) {
        // Nothing happens to the runner, but loot lying on the map has already been collected by
        // this tap.
        case tap_action::none:
            return;
        case tap_action::collect_goods:
        case tap_action::collect_cash:
            // Goods and cash share one call, because `collect_items` tells them apart by the
            // courier's state.
            return collect_items(screen_, ctx, courier, velmora2::native::network::deal_action_collect, false, 0);
        case tap_action::rent_storage:
            show_rent_storage_dialogue(map_steps(screen_, ctx), player->getStorage(courier->getCommodityId()), courier);
            return;
        case tap_action::rent_vault:
            // The dialogue gets the amounts already worked out by the decision, so what it shows
            // agrees with the choice made for this tap.
            show_rent_vault_dialogue(map_steps(screen_, ctx), courier, ctx.now, vault_level(*player), decision.ditch_amount, decision.collected);
            return;
        case tap_action::boost:
            play(main_view_assets::sound_click);
            return boost_courier(screen_, ctx, courier, decision.boost_price);
        case tap_action::gold_short:
            play(main_view_assets::sound_cash_out);
            // `missing_gold` is what the player lacks, not the full price; neither the runner nor
            // the player's gold is changed in this case.
            not_enough_gold::show(static_cast<double>(decision.missing_gold));
            return;
    }
}

}  // namespace ui
