/*
 * Shows how full the player's wallet is and sells cash for gold to fill it. `build_ui` reads
 * capacity and cash once and fixes the amount and price of each offer from them; `update` only
 * refreshes the box of running cash boosts. A press on an offer brings its figures to `buy`, which
 * closes the dialog first and then either sends the purchase or shows the lack of gold. After a
 * failed purchase a new vault is opened for the same wallet level, with fresh figures.
 */
#include "game/scripts/ui/vault.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/event_view.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/prices.hpp"
#include "native/network/fill_wallet.hpp"

namespace ui {

namespace {
constexpr double offer_shares[] = {1.0, 0.5, 0.25};
// Pairs with `offer_shares` by index, and the loop over the shares reads both, so the two arrays
// must keep the same length and order.
constexpr double offer_values[] = {100, 50, 25};
}  // namespace

std::shared_ptr<vault> vault::show(velmora2::SkillLevelPtr wallet_level, core::result_handler<vault> on_result) {
    auto v = core::show_dialog(core::view::builder<vault>().build(std::move(wallet_level)), std::move(on_result));
    // `build_ui` has stored the level by now; a vault opened without one is recorded as level 0.
    record_opened(std::string(kind_name) + " level " + std::to_string(v->level ? v->level->getId() : 0));
    return v;
}

engine::widget_ptr vault::build_ui(velmora2::SkillLevelPtr wallet_level) {
    level = std::move(wallet_level);
    const auto& cfg = config();
    const auto& msg = engine::messages();
    const double now = velmora2::server_time();
    auto p = velmora2::Player_GetInstance();
    const double capacity = p ? static_cast<double>(p->getMaxMoney()) : 0;
    // Capped so that the bar and the room left stay in range: 12000 in a wallet for 10000 counts
    // as 10000 and leaves a room of 0.
    const double cash = p ? std::min(capacity, static_cast<double>(p->getMoney())) : 0;

    // The cash boosts running now.
    boosts = running_boosts_of(p.get(), cash_boost_bonus, now,
                               [&msg](const std::string& value) { return msg.lookup("KEY_CASH_BOOST_TITLE", value); });

    advisor_dialog_look look;
    look.character = parts::accountant_picture(level ? level->getId() : 1);
    look.icon = std::string(parts::vault_icon);
    look.backlight = std::string(parts::vault_backlight);
    look.title = msg.lookup("KEY_VAULT");
    look.close_button = true;
    ui.dialog = build_advisor_dialog(look);
    ui.dialog.text_box->hide();  // the vault has no speech

    // Without a player the capacity is 0; the test avoids the division and draws the bar full.
    auto bar = parts::cash_bar(capacity > 0 ? std::min(1.0, cash / capacity) : 1.0, format::digit(cash));
    ui.cash_bar = bar.bar;
    ui.dialog.column->add_layout(bar.row);
    auto max_row = std::make_shared<engine::horizontal_layout>();
    max_row->set_spacing(cfg.hspacing);
    max_row->set_alignment(engine::align::center);
    max_row->add_widget(parts::label("max", "normal_hl", msg.lookup("KEY_VAULT_MAX") + ":"));
    max_row->add_widget(parts::icon("max_icon", std::string(parts::small_cash_icon)));
    ui.capacity = parts::label("capacity", "normal_hl", format::digit(capacity));
    max_row->add_widget(ui.capacity);
    ui.dialog.column->add_layout(max_row);

    std::weak_ptr<vault> weak = std::static_pointer_cast<vault>(shared_from_this());
    const double room = std::max(0.0, capacity - cash);
    for (std::size_t i = 0; i < std::size(offer_shares); ++i) {
        widgets::gold_to_cash_widget::params row;
        row.value = offer_values[i];
        row.wallet_size = cash;
        // No offer exceeds the room left. With a capacity of 1000 and 400 in cash the offers are
        // 600, 500 and 250; with 800 in cash all three shrink to 200.
        row.cash = i == 0 ? room : std::min(std::floor(capacity * offer_shares[i]), room);
        // Priced after the cap, so the gold matches the cash the row really offers.
        row.gold = velmora2::BalanceSettingsGoldDatabase().get(row.cash);
        row.ico_id = std::string(parts::vault_icon);
        row.handler = util::bind_weak(weak, &vault::buy);
        auto offer = widgets::gold_to_cash_widget::create(std::move(row));
        offer->frame->set_id("offer_" + std::to_string(static_cast<int>(offer_values[i])));
        ui.dialog.column->add_widget(offer->frame);
        ui.offers.push_back(std::move(offer));
    }
    ui.dialog.column->add_widget(parts::separator("button_separator"));

    if (!boosts.empty()) {
        boost_box_ = build_boost_box(boosts, boost_row_layout);
        ui.boost_box = boost_box_.frame;
        ui.boost_rows = boost_box_.rows;
        auto hint = std::make_shared<engine::rich_text_label>();
        hint->set_id("hint");
        hint->set_text_style(text_styles().get("small").build());
        hint->set_text(msg.lookup("KEY_WALLET_BONUS_HINT"));
        // Added after the boost rows, so the hint closes the box.
        boost_box_.rows_layout->add_widget(hint);
        ui.dialog.root->add_child(ui.boost_box);
    }
    ui.dialog.place();

    keep(ui.dialog.close_button->clicked.connect_scoped(util::bind_weak(weak, [](vault& self, engine::button&) { self.done(RESULT_CANCEL); })));
    // Fills in the boost box at once instead of leaving it until the first `update`.
    refresh();
    return ui.dialog.root;
}

void vault::update(double) {
    if (valid()) refresh();
}

void vault::refresh() { boost_box_.refresh(boosts, velmora2::server_time(), *ui.dialog.frame); }

void vault::buy(double wallet_size, double cash, std::int64_t gold) {
    // A press that arrives when the dialog is no longer valid is dropped, so one dialog does not
    // buy twice.
    if (!valid()) return;
    // Copied before `done`, which ends the dialog; from there on only this copy and the arguments
    // are used, and no member is read.
    auto wallet = level;
    done(RESULT_BUY);
    auto p = velmora2::Player_GetInstance();
    if (!p) return;
    if (gold > p->getGold()) {
        engine::sounds().play(cash_out_sound);
        // Passes only the missing part: a price of 50 with 30 gold in hand gives 20. No request is
        // sent in this case.
        not_enough_gold::show(static_cast<double>(gold - p->getGold()), [wallet] { vault::show(wallet); });
        return;
    }
    // The callback holds `busy`, so it closes this very view, whatever the outcome and before a
    // new vault opens.
    auto busy = event_view::show();
    velmora2::native::network::fill_wallet(wallet_size, cash, gold, [busy, wallet](bool success) {
        event_view::close(busy);
        if (!success) vault::show(wallet);
    });
}

void vault::back() { done(RESULT_CANCEL); }

}  // namespace ui
