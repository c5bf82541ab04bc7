/*
 * Works out what a tap on a busy runner's deal leads to, and runs the rent dialogues for a load
 * that finds no room. decide_deal_tap turns one moment of courier and player into a tap_decision,
 * with its cash amounts from eval_cash_amount_to_collect; acting on it is left to the caller. Each
 * dialogue fixes its price when it opens, then passes the player's choice to the caller's steps or
 * to the gold prompt, which can lead back to the same dialogue. The steps are shared by pointer
 * because the handlers use them after the opening call has returned.
 */
#include "game/scripts/ui/deal_collection.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/rent_modal.hpp"
#include "game/scripts/ui/vault_warning.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/timed_events.hpp"
#include "native/core/server_time.hpp"
#include "native/db/prices.hpp"
#include "native/network/complete_deal.hpp"

namespace ui {

namespace {

constexpr std::string_view cash_boost = "CashBoostBonus";
constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";
constexpr std::string_view cash_out_sound = "ui/SFX_Cash_Out.wav";
// Rounding noise of real arithmetic that must not cost a unit.
constexpr double tolerance = 1e-9;

void play(std::string_view sound) { engine::sounds().play(sound); }

// Null stands both for no bonus and for a bonus of another type, so callers treat either as no
// cash boost.
const velmora2::ModifierBonus* cash_boost_of(const velmora2::player& player) {
    auto bonus = player.getBonus(cash_boost);
    return dynamic_cast<const velmora2::ModifierBonus*>(bonus.get());
}

void open_gold_prompt(const collection_dialogue_steps& steps, std::int64_t missing, std::function<void()> reopen) {
    play(cash_out_sound);
    // The wrapper copies steps.restore instead of referring to steps, because the prompt may call
    // it long after this function has returned. Without a restore step, reopen itself becomes the
    // callback.
    std::function<void()> restore = steps.restore ? [restore = steps.restore, reopen = std::move(reopen)] { restore(reopen); }
                                                  : std::move(reopen);
    if (steps.show_not_enough_gold) return steps.show_not_enough_gold(missing, std::move(restore));
    not_enough_gold::show(static_cast<double>(missing), std::move(restore));
}

// before_show runs first so that the caller's own view can make way before the dialogue appears.
// Callers name D explicitly, as it cannot be deduced from a lambda given as the handler.
template <class D>
void show_dialogue(const collection_dialogue_steps& steps, const std::shared_ptr<D>& v, core::result_handler<D> on_result) {
    if (steps.before_show) steps.before_show();
    core::show_dialog(v, std::move(on_result));
    if (steps.notice_sound) play(notice_sound);
}

}  // namespace

// Only repacks the answer of collectable_cash, where the arithmetic is done.
cash_split free_cash_split(double carried, double room, double m) {
    auto c = velmora2::collectable_cash(carried, room, m);
    return {c.cash, c.bonus};
}

double cash_boost_modifier(const velmora2::player& player, double now) {
    const auto* boost = cash_boost_of(player);
    double m = boost ? boost->getCurrentModifierValue(now) : 0;
    // A NaN fails the comparison and an infinity fails isfinite, so both give 0 like a negative
    // factor. Callers can then multiply by the result without a check.
    return m > 0 && std::isfinite(m) ? m : 0;
}

cash_split eval_cash_amount_to_collect(const velmora2::player& player, double carried, bool premium) {
    return eval_cash_amount_to_collect(player, carried, premium, velmora2::server_time());
}

// Taking now as an argument lets a caller compute both splits under the same boost factor. The
// premium split ignores the vault's room: 1000 carried at a factor of 0.25 gives 1000 cash and 250
// bonus. A negative load counts as 0.
cash_split eval_cash_amount_to_collect(const velmora2::player& player, double carried, bool premium, double now) {
    const double m = cash_boost_modifier(player, now);
    carried = std::max(0.0, carried);
    if (premium) return {carried, carried * m};
    const double room = static_cast<double>(player.getMaxMoney() - player.getMoney());
    return free_cash_split(carried, room, m);
}

// A null answer makes vault_rent_price answer nothing, and show_rent_vault_dialogue then opens no
// dialogue.
velmora2::SkillLevelPtr vault_level(const velmora2::player& player) {
    auto skill = crew_skill("WALLET");
    if (!skill) {
        engine::logs().error("deal collection: the skills database has no WALLET skill of SMUGGLERSHIP");
        return nullptr;
    }
    auto level = skill->getLevel(player.getSkillLevel(skill->getId()));
    if (!level) engine::logs().error("deal collection: the player owns no known WALLET level");
    return level;
}

std::optional<std::int64_t> vault_rent_price(const velmora2::SkillLevelPtr& level, double ditch_amount) {
    if (!level) return std::nullopt;
    auto conversion = velmora2::GoldConversionDatabase().get(level->getId());
    if (!conversion) {
        engine::logs().error("deal collection: no gold conversion for WALLET level " + std::to_string(level->getId()));
        return std::nullopt;
    }
    double price = std::max(0.0, ditch_amount) * std::max(0.0, conversion->getRentPriceCoeff());
    // Converting an infinity or a NaN to an integer is undefined, so such a price is dropped
    // before the cast.
    if (!std::isfinite(price)) return std::nullopt;
    // Without the tolerance, noise could cost one gold too many: 100 x 0.07 comes out just above 7
    // in doubles and would round up to 8. A true fraction still rounds up, so 10.2 costs 11.
    return static_cast<std::int64_t>(std::ceil(price - tolerance));
}

std::function<void()> hold_updates(const velmora2::player_ptr& player) {
    if (!player) return [] {};
    player->lockUpdates();
    // Copies of a std::function copy its captures, so the flag sits behind a shared pointer to let
    // all copies release only once. It is set before unlockUpdates, which keeps a nested call from
    // releasing again. Dropping the routine without calling it leaves the hold in place.
    return [player = player.shared(), done = std::make_shared<bool>(false)] {
        if (*done) return;
        *done = true;
        player->unlockUpdates();
    };
}

bool deal_finished(double now, const velmora2::Courier& courier, std::int64_t boost_price) {
    return now >= courier.getEndTime() || boost_price <= 0;
}

tap_decision decide_deal_tap(double now, const velmora2::Courier& courier, const velmora2::player& player) {
    tap_decision d;
    if (!courier.isBusy()) return d;
    d.progress = courier.getProgressValue(now);
    d.boost_price = courier.getBoostPrice(d.progress);
    // Tested before the gold, so a price of 0 leads to collecting and not to a boost for nothing.
    if (deal_finished(now, courier, d.boost_price)) {
        if (courier.getState() == velmora2::CourierStatePurchasing) {
            // A runner without goods has nothing to rent room for either: it is collected at once.
            auto storage = player.getStorage(courier.getCommodityId());
            // One free unit is enough for collect_goods; rent is asked only when the storage has
            // no room at all.
            const bool no_room = storage->getAvailable() == 0 && courier.getItemsAmount() > 0;
            d.action = no_room ? tap_action::rent_storage : tap_action::collect_goods;
            return d;
        }
        d.premium = eval_cash_amount_to_collect(player, courier.getMoney(), true, now);
        d.free = eval_cash_amount_to_collect(player, courier.getMoney(), false, now);
        d.collected = d.free.cash + d.free.bonus;
        // With 1000 carried, a factor of 0.25 and a free split of 0, the premium total is 1250 and
        // all of it is the ditch amount, which leads to rent_vault. If the free split takes even
        // part of the cash, the action is collect_cash although ditch_amount is above 0.
        d.ditch_amount = d.premium.cash + d.premium.bonus - d.collected;
        // A runner without cash has nothing to rent room for: it is collected (freed) at once.
        d.action = d.collected == 0 && d.ditch_amount > 0 ? tap_action::rent_vault : tap_action::collect_cash;
        return d;
    }
    if (d.boost_price <= player.getGold()) {
        d.action = tap_action::boost;
        return d;
    }
    d.action = tap_action::gold_short;
    // A price of 30 against 25 gold gives 5; the branch above has already taken every price the
    // gold covers.
    d.missing_gold = d.boost_price - player.getGold();
    return d;
}

tap_decision decide_deal_tap(double now, const velmora2::CourierPtr& courier, const velmora2::player_ptr& player) {
    if (!courier || !player) return {};
    return decide_deal_tap(now, *courier, *player);
}

std::shared_ptr<core::view> show_rent_storage_dialogue(const collection_dialogue_steps_ptr& steps,
                                                       velmora2::CommodityStoragePtr storage, velmora2::CourierPtr courier) {
    auto player = velmora2::Player_GetInstance();
    if (!steps || !player || !courier) return nullptr;
    // The handler captures this price, so the amount shown is the amount charged. The gold is read
    // again when the player answers, as it may have changed while the modal was open.
    const std::int64_t rent_price = player->getRentPrice(*courier);
    auto modal = rent_modal::create(courier, rent_price);
    show_dialogue<rent_modal>(*steps, modal, [steps, storage, courier, rent_price](std::optional<rent_modal::result_code> result) {
        if (!result || *result == rent_modal::RESULT_CANCEL) return;
        if (*result == rent_modal::RESULT_DITCH) {
            if (steps->collect) steps->collect(courier, velmora2::native::network::deal_action_ditch);
            return;
        }
        auto p = velmora2::Player_GetInstance();
        if (!p) return;
        if (p->getGold() < rent_price) {
            // Reopening runs the whole function again, so the rent price is asked for anew.
            open_gold_prompt(*steps, rent_price - p->getGold(),
                             [steps, storage, courier] { show_rent_storage_dialogue(steps, storage, courier); });
            return;
        }
        if (steps->premium_collect) steps->premium_collect(courier, rent_price);
    });
    return modal;
}

std::shared_ptr<core::view> show_rent_vault_dialogue(const collection_dialogue_steps_ptr& steps, velmora2::CourierPtr courier,
                                                     double tap_time, velmora2::SkillLevelPtr level, double ditch_amount,
                                                     double collected_amount) {
    auto player = velmora2::Player_GetInstance();
    if (!steps || !player || !courier) return nullptr;
    // Stays empty without a boost or when its end is not after the tap; the warning then has no
    // timer.
    std::optional<double> close_at;
    if (const auto* boost = cash_boost_of(*player))
        if (auto end = boost->getClosestModifierEndTime(tap_time); end && tap_time < *end) close_at = end;
    // Settled before the view is built and before_show runs, so a missing price leaves the
    // caller's screen as it was.
    auto price = vault_rent_price(level, ditch_amount);
    if (!price) return nullptr;
    const std::int64_t rent_price = *price;
    auto warning = core::view::builder<vault_warning>().build(level, ditch_amount, collected_amount, rent_price);
    // The self-close routine's id while it waits; shared by the routine and the finish.
    auto pending = std::make_shared<std::optional<velmora2::timed_event_id>>();
    show_dialogue<vault_warning>(*steps, warning, [steps, courier, tap_time, level, ditch_amount, collected_amount, rent_price,
                                                           pending](std::optional<vault_warning::result_code> result) {
        // Comes before the result is looked at, so that every way of finishing removes a waiting
        // self-close.
        if (*pending) velmora2::timed_events().unqueue(**pending);
        pending->reset();
        if (!result) return;
        if (*result == vault_warning::RESULT_DITCH) {
            if (steps->collect) steps->collect(courier, velmora2::native::network::deal_action_ditch);
            return;
        }
        if (*result != vault_warning::RESULT_RENT) return;
        auto p = velmora2::Player_GetInstance();
        if (!p) return;
        if (rent_price > p->getGold()) {
            // tap_time and both amounts are passed on unchanged, so the reopened warning shows the
            // figures of the original tap, not a new split.
            open_gold_prompt(*steps, rent_price - p->getGold(), [=] {
                show_rent_vault_dialogue(steps, courier, tap_time, level, ditch_amount, collected_amount);
            });
            return;
        }
        if (steps->premium_collect) steps->premium_collect(courier, rent_price);
    });
    if (close_at) {
        *pending = velmora2::timed_events().queue(*close_at, [pending, close = util::bind_weak(warning, &vault_warning::finalize)] {
            // Clearing the id first tells the finish handler that the event is already running, so
            // it does not try to unqueue it. The weak binding keeps the queue from holding a
            // closed warning alive.
            pending->reset();
            close();
        });
    }
    return warning;
}

}  // namespace ui
