#pragma once
// The collection rules of a runner's deal, shared by the map (a tap on the runner's pin) and the
// runners list (a row's button), so that both take the same amounts and open the same dialogues.
//
// - The cash split: what of a cash runner's load goes into the vault now. The premium split
//   takes everything (cash = carried, bonus = carried x m, not rounded); the free split takes
//   as much as the vault's free room holds, the bonus of the cash boost included, both whole.
//   m is the current factor of the player's "CashBoostBonus" at the server time (0 without).
//   When everything fits, the free split takes the runner's whole cash and the bonus is
//   computed from it, so no unit is lost to rounding of a factor that is no binary fraction.
// - The vault level (skill "WALLET" of "SMUGGLERSHIP" at the player's owned level) and the
//   rent of cash that does not fit: ceil(ditch amount x the level's rent price coefficient).
// - The decision of a tap, a pure function of (now, courier, player): a deal counts as
//   finished when its end time is reached or its boost price is 0; a finished goods deal is
//   collected, or asks for rent when its storage has no room; a finished cash deal is
//   collected, or opens the vault dialogue when the free split takes nothing of some cash (a
//   runner without cash is collected, so no dialogue offers room for nothing); a running deal
//   is boosted when the player has the gold (the price equal to the gold included), and
//   otherwise the gold prompt opens with the missing gold, which is then always above 0.
// - The rent storage and vault dialogues, opened with the caller's differences
//   (`collection_dialogue_steps`): what Collect and Premium collect are, whether the opening
//   plays "ui/SFX_Notice.wav", what runs before the dialogue shows (the runners list closes
//   itself) and how the not-enough-gold prompt's restore callback opens the dialogue again
//   (the list reopens itself first).
//
// Nothing here changes the player: the callers make the local edits and send the requests,
// each under a hold on the player's updates (`hold_updates`).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "game/scripts/ui/core/view.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

// Cash and its boost bonus.
struct cash_split {
    double cash = 0;
    double bonus = 0;
    friend bool operator==(const cash_split&, const cash_split&) = default;
};

// The free split of `carried` cash against `room` free vault units under a boost factor `m`
// (taken as 0 when not above 0): everything when carried + carried x m fits (bonus
// floor(carried x m)); otherwise cash = floor(min(room, total) / (m + 1)), bonus = floor(cash x
// m), never more than the room together.
cash_split free_cash_split(double carried, double room, double m);

// The current factor of the player's cash boost at `now`; 0 without one.
double cash_boost_modifier(const velmora2::player& player, double now);

// `__eval_cash_amount_to_collect`: the premium or the free split of `carried` for the player's
// vault and cash boost at `now` (the server time when not given).
cash_split eval_cash_amount_to_collect(const velmora2::player& player, double carried, bool premium);
cash_split eval_cash_amount_to_collect(const velmora2::player& player, double carried, bool premium, double now);

// The vault's level: the "WALLET" skill level the player owns; nothing when the player owns
// none or the skills database lacks it (logged).
velmora2::SkillLevelPtr vault_level(const velmora2::player& player);
// The gold that takes `ditch_amount` of cash in beyond the vault's capacity at that level:
// ceil(ditch amount x rent price coefficient). Nothing when the level or its gold conversion
// record is missing (logged): no dialogue can then offer a price.
std::optional<std::int64_t> vault_rent_price(const velmora2::SkillLevelPtr& level, double ditch_amount);

// What a tap on a runner's deal does.
enum class tap_action {
    none,           // no such runner, or the runner is not on a deal
    collect_goods,  // Collect with "COLLECT" (goods)
    rent_storage,   // the storage has no room: the rent storage dialogue
    collect_cash,   // Collect with "COLLECT" (cash)
    rent_vault,     // the free split takes nothing: the vault dialogue
    boost,          // finish the deal now for `boost_price` gold
    gold_short,     // the not-enough-gold prompt for `missing_gold`
};

struct tap_decision {
    tap_action action = tap_action::none;
    double progress = 0;
    std::int64_t boost_price = 0;
    std::int64_t missing_gold = 0;  // gold_short only: above 0
    // Cash deals: the premium split (the total and its bonus), the free split, what the free
    // split collects (cash + bonus) and what would be lost (total + total bonus - collected).
    cash_split premium;
    cash_split free;
    double collected = 0;
    double ditch_amount = 0;
};

// Whether a deal counts as finished at `now`: its end time is reached or its boost price is 0.
bool deal_finished(double now, const velmora2::Courier& courier, std::int64_t boost_price);

// The decision of a tap at `now` for a courier of the player (a pure function of its arguments
// and the server-time-free state of the player).
tap_decision decide_deal_tap(double now, const velmora2::Courier& courier, const velmora2::player& player);
tap_decision decide_deal_tap(double now, const velmora2::CourierPtr& courier, const velmora2::player_ptr& player);

// Takes one hold on the player's updates (`lockUpdates`); the routine answered releases it, at
// most once, on the player object it was taken on. A null player takes nothing.
std::function<void()> hold_updates(const velmora2::player_ptr& player);

// The caller's parts of the rent storage and vault dialogues.
struct collection_dialogue_steps {
    // Collect with the action ("COLLECT" or "DITCH") and Premium collect with the rent price.
    std::function<void(const velmora2::CourierPtr& courier, std::string_view action)> collect;
    std::function<void(const velmora2::CourierPtr& courier, std::int64_t rent_price)> premium_collect;
    // Whether opening the dialogue plays "ui/SFX_Notice.wav" (the map does, the list does not).
    bool notice_sound = true;
    // Runs just before a dialogue shows (the runners list closes itself); may be empty.
    std::function<void()> before_show;
    // The gold prompt's restore callback: given the routine that opens the dialogue again, the
    // caller runs it (the list reopens itself first). Empty: the routine runs as it is.
    std::function<void(std::function<void()> reopen)> restore;
    // The not-enough-gold prompt for a missing amount and its restore callback; empty: the
    // game's `ui::not_enough_gold`.
    std::function<void(std::int64_t missing_gold, std::function<void()> restore)> show_not_enough_gold;
};
using collection_dialogue_steps_ptr = std::shared_ptr<const collection_dialogue_steps>;

// `_show_rent_storage_dialogue`: the rent modal for the runner's goods at the player's rent
// price, shown as a modal view. When it finishes it is closed, then: Cancel (and Back) does
// nothing; Ditch collects with "DITCH"; Rent takes the whole load for the rent price when the
// player's gold covers it, and otherwise plays "ui/SFX_Cash_Out.wav" and opens the gold prompt
// for the missing gold, whose restore callback opens this dialogue again. Answers the modal.
std::shared_ptr<core::view> show_rent_storage_dialogue(const collection_dialogue_steps_ptr& steps,
                                                       velmora2::CommodityStoragePtr storage, velmora2::CourierPtr courier);

// `_show_rent_vault_dialogue`: the vault warning for (level, ditch amount, collected amount) at
// the vault rent price, for the tap at `tap_time`. When the player's cash boost runs at the tap,
// the warning closes itself at the boost's nearest modifier end (a routine on the "default"
// timed queue finalizes it without a result: a cancel); a finish before then unqueues it. By
// result: Rent takes the whole load for the price when the gold covers it, else the gold prompt
// as above (its restore opens this dialogue again with the same amounts); Ditch collects with
// "DITCH"; anything else does nothing. Answers the warning, or null when no price can be made.
std::shared_ptr<core::view> show_rent_vault_dialogue(const collection_dialogue_steps_ptr& steps, velmora2::CourierPtr courier,
                                                     double tap_time, velmora2::SkillLevelPtr level, double ditch_amount,
                                                     double collected_amount);

}  // namespace ui
