// The main screen module's helpers for the deal, collection and quest flows: the drops a reward
// makes on the map, the bonus a boost adds to a reward and the level-up check.

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/main_view.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

constexpr std::string_view cash_icon = "ui/map/items/item_cash:filtered";
constexpr std::string_view respect_icon = "ui/main/ico_topbar_rp:filtered";
constexpr std::string_view fame_icon = "ui/icons/ico_fame_56:filtered";
constexpr std::string_view money_sound = "ui/SFX_Get_Money.wav";
constexpr std::string_view loot_sound = "ui/SFX_Loot.wav";

// "+%d" of an amount: its whole part.
std::string amount_text(double amount) {
    // The cast follows the cut towards zero, so 12.9 shows as "+12" and the text never carries
    // decimals.
    return "+" + std::to_string(static_cast<long long>(std::trunc(amount)));
}

}  // namespace

velmora2::native::loot_item drop_item::loot() const {
    velmora2::native::loot_item l;
    l.texture = icon;
    l.origin = pos;
    l.delay = autocollect_delay;
    l.routine = cbfn;
    l.slot = slot;
    l.text = text;
    l.hint = hint;
    l.sound = sound;
    return l;
}

// Each entry the record holds makes one drop at the record's place; an absent one makes none, so
// an empty record gives an empty list. Cash and a commodity share slot 1, the bonuses take slots 3
// and 4. The delays run from 1.0 to 1.2 in steps of 0.05, with cash and a commodity both at 1.0.
std::vector<drop_item> get_map_drop_items(const loot_record& loot) {
    std::vector<drop_item> out;
    auto add = [&](const loot_entry& e, int slot, std::string icon, std::string hint, std::string_view sound, double delay) {
        // The values go in by position, so their order here has to follow the one `drop_item`
        // expects.
        out.push_back({loot.pos, slot, std::move(icon), amount_text(e.amount), std::move(hint), std::string(sound), delay, e.cbfn});
    };
    auto text = [](std::string_view key) { return engine::messages().lookup(key); };
    if (loot.cash) add(*loot.cash, 1, std::string(cash_icon), text("KEY_CASH"), money_sound, 1.0);
    if (loot.cash_bonus) add(*loot.cash_bonus, 3, std::string(cash_icon), text("KEY_BONUS"), money_sound, 1.05);
    if (loot.commodity)
        add(*loot.commodity, 1, commodity_icon(loot.commodity->id), commodity_name(loot.commodity->id), loot_sound, 1.0);
    if (loot.rp) add(*loot.rp, 2, std::string(respect_icon), text("KEY_RESPECT"), loot_sound, 1.1);
    if (loot.rp_bonus) add(*loot.rp_bonus, 4, std::string(respect_icon), text("KEY_BONUS"), loot_sound, 1.15);
    if (loot.fame) add(*loot.fame, 0, std::string(fame_icon), text("KEY_FAME"), loot_sound, 1.2);
    return out;
}

// Gives only the extra amount, not the total: a value of 250 with a modifier of 0.15 is 37.5,
// floored to 37. Having no usable boost is told apart from a bonus that floors to 0.
std::optional<std::int64_t> eval_bonus(const velmora2::player& player, double value, std::string_view bonus_type) {
    auto bonus = player.getBonus(bonus_type);
    // The cast gives null both for a missing bonus and for one of another type, so one test covers
    // both.
    auto* boost = dynamic_cast<const velmora2::ModifierBonus*>(bonus.get());
    if (!boost) return std::nullopt;
    double m = boost->getCurrentModifierValue(velmora2::server_time());
    // Written as a negation so that a NaN is turned away along with zero and negative modifiers.
    if (!(m > 0)) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(value * m));
}

// The level is taken here, so the record has to be made before the reward can raise it. It is read
// through `player_`, as the argument has been moved from by then.
levelup_check::levelup_check(std::weak_ptr<main_view> view, velmora2::player_ptr player)
    : view_(std::move(view)), player_(std::move(player)), level_(player_ ? player_->getLevel() : 0) {}

// Compares with the remembered level and shows just the one reached: from 3 to 5 opens the screen
// once, for 5.
void levelup_check::check() {
    if (!player_) return;
    int level = player_->getLevel();
    // Level 2 is shown by the initial tutorial itself.
    if (level <= 2 || level <= level_) return;
    // Remembered before showing, so a second call at the same level does nothing.
    level_ = level;
    if (auto view = view_.lock()) view->show_levelup(level);
}

levelup_check check_levelup_routine(const std::shared_ptr<main_view>& view, velmora2::player_ptr player) {
    return levelup_check(view, std::move(player));
}

}  // namespace ui
