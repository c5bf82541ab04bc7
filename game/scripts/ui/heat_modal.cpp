/*
 * Builds the police heat screen once and then rewrites its texts from the player's state on every
 * frame. `build_ui` notes the running protection in `attributes`, creates both the heat part and
 * the protection box, and ends with a first `refresh`; `update` brings the later ones. `refresh`
 * decides which of the two parts is visible and calls `place` when that changes. `drop_heat`
 * alters the player's gold and heat directly and leaves the display to the next refresh, with
 * `ui.dropped_heat` telling `set_heat_hint` to keep the payment speech.
 */
#include "game/scripts/ui/heat_modal.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/information_view.hpp"
#include "game/scripts/ui/modal/not_enough_gold.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/db/databases.hpp"
#include "native/network/reset_heat.hpp"

namespace ui {

namespace {

constexpr std::string_view detective_texture = "ui/characters/ch_cop_modal:filtered";
constexpr std::string_view title_icon = "ui/ico_dropheat:filtered";
constexpr std::string_view title_backlight = "ui/backlight_busted:filtered";
constexpr std::string_view heat_bar_texture = "ui/bar_heat_large:filtered";
constexpr std::string_view heat_icon = "ui/ico_heat:filtered";
constexpr std::string_view protection_icon = "ui/icons/ico_police_protection_51:filtered";
constexpr const char* protection_bonus = "PoliceProtectionBonus";

// Indexed by level minus 1, as is `level_colors`, so the two tables must stay in the same order:
// level 3 reads entry 2, "KEY_STATUS_ALERT".
constexpr std::array<std::string_view, 4> level_keys = {"KEY_STATUS_SAFE", "KEY_STATUS_SUSPICIOUS",
                                                        "KEY_STATUS_ALERT", "KEY_STATUS_DANGER"};

// The colours of the level words 1 to 4.
constexpr std::array<engine::color, 4> level_colors{{{0, 153 / 255.0, 76 / 255.0, 1},
                                                     {255 / 255.0, 153 / 255.0, 0, 1},
                                                     {255 / 255.0, 102 / 255.0, 0, 1},
                                                     {228 / 255.0, 53 / 255.0, 53 / 255.0, 1}}};

}  // namespace

std::shared_ptr<heat_modal> heat_modal::show(bool silent) {
    if (!silent) engine::sounds().play(alarm_sound);
    auto v = core::show_dialog(core::view::builder<heat_modal>().build());
    // The suffix keeps silent openings apart from those with the alarm in the record.
    record_opened(std::string(kind_name) + (silent ? " silent" : ""));
    return v;
}

engine::widget_ptr heat_modal::build_ui() {
    const auto& cfg = config();
    const auto& msg = engine::messages();
    const double now = velmora2::server_time();

    // The protection running now, strictly between its start and its end.
    if (auto p = velmora2::Player_GetInstance()) {
        if (auto bonus = p->getBonus(protection_bonus)) {
            // A bonus of another type makes the cast null; `attributes` then stays empty and the
            // screen starts with the heat view. The end time is stored instead of the time left,
            // so that `refresh` can count down against the server clock.
            if (auto protection = dynamic_cast<const velmora2::PoliceProtectionBonus*>(bonus.get());
                protection && protection->getStartTime() < now && now < protection->getEndTime())
                attributes["bust_protection"] = {msg.lookup("KEY_BUST_PROTECTION"), protection->getEndTime()};
        }
    }

    advisor_dialog_look look;
    look.character = std::string(detective_texture);
    look.icon = std::string(title_icon);
    look.backlight = std::string(title_backlight);
    look.title = msg.lookup("KEY_HEAT_HEAT");
    look.close_button = true;
    look.speaker = msg.lookup("KEY_DETECTIVE");
    look.text_rows = 4;
    look.backdrop = true;
    ui.dialog = build_advisor_dialog(look);
    // These two are the dialog's own objects under a shorter name: the speech set through
    // `ui.text_label` appears in the dialog, and `place` reads where the frame ended up.
    ui.frame = ui.dialog.frame;
    ui.text_label = ui.dialog.text;

    // The police lights, behind the detective (placed with him).
    ui.lights = police_lights::create();
    ui.dialog.backdrop->add_child(ui.lights.left);
    ui.dialog.backdrop->add_child(ui.lights.right);

    // The heat part.
    auto bottom = std::make_shared<engine::widget>();
    bottom->set_id("bottom_panel");
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    auto level_row = std::make_shared<engine::horizontal_layout>();
    level_row->set_spacing(cfg.hspacing);
    level_row->set_alignment(engine::align::center);
    level_row->add_widget(parts::label("heat_level_title", "normal_hl", msg.lookup("KEY_HEAT_LEVEL")));
    // Empty for now, like the cool-down label and the "0" price below; the `refresh` that ends
    // this method writes the real values if there is a player.
    ui.heat_level = parts::label("heat_level", "normal_hl", "");
    level_row->add_widget(ui.heat_level);
    column->add_layout(level_row);
    auto bar_row = std::make_shared<engine::horizontal_layout>();
    bar_row->set_alignment(engine::align::center);
    ui.heat_bar = std::make_shared<engine::progress_bar>();
    ui.heat_bar->set_id("heat_bar");
    ui.heat_bar->set_texture(std::string(heat_bar_texture));
    ui.heat_bar->set_width(0.6);
    ui.heat_bar->set_hsize_policy(engine::size_policy::fixed);
    bar_row->add_widget(ui.heat_bar);
    bar_row->add_widget(parts::icon("heat_icon", std::string(heat_icon)));
    column->add_layout(bar_row);
    auto cooldown_row = std::make_shared<engine::horizontal_layout>();
    cooldown_row->set_spacing(cfg.hspacing);
    cooldown_row->set_alignment(engine::align::center);
    cooldown_row->add_widget(parts::label("cooldown_title", "normal_hl", msg.lookup("KEY_HEAT_COOLDOWN_TIME")));
    cooldown_row->add_widget(parts::icon("cooldown_icon", std::string(parts::timer_icon)));
    ui.cooldown_time = parts::label("cooldown_time", "normal_hl", "");
    cooldown_row->add_widget(ui.cooldown_time);
    column->add_layout(cooldown_row);
    column->add_widget(parts::separator("payoff_separator"));
    ui.payoff = parts::price_button("payoff", std::string(parts::premium_button_texture),
                                    msg.lookup("KEY_HEAT_MODAL_LOWER_BUTTON"), std::string(parts::gold_icon), "0");
    ui.payoff->set_width(0.5);
    ui.payoff->set_hsize_policy(engine::size_policy::fixed);
    ui.payoff->set_alignment(engine::align::center);
    column->add_widget(ui.payoff);
    bottom->set_layout(column);
    ui.bottom_panel = bottom;
    ui.dialog.column->add_widget(bottom);

    // The protection box, above the frame.
    ui.container = parts::light_box("attributes");
    auto rows = std::make_shared<engine::vertical_layout>();
    rows->set_spacing(cfg.vspacing);
    // Each row is stored under its attribute's key. `refresh` finds it with `operator[]`, which
    // would insert a row of null widgets for an unknown key, so `attributes` must be filled before
    // this loop and gain no keys afterwards.
    for (const auto& [key, a] : attributes) {
        attribute_row r;
        r.holder = std::make_shared<engine::widget>();
        r.widget = std::make_shared<engine::horizontal_layout>();
        r.widget->set_spacing(cfg.hspacing);
        r.widget->add_widget(parts::icon("protection_icon", std::string(protection_icon)));
        r.name_label = parts::label("name", "modal_character_name", a.text);
        r.name_label->set_hsize_policy(engine::size_policy::maximum);
        r.widget->add_widget(r.name_label);
        r.widget->add_widget(parts::icon("timer_icon", std::string(parts::timer_icon)));
        r.time_label = parts::label("time", "tutorial_text", "");
        r.widget->add_widget(r.time_label);
        r.holder->set_layout(r.widget);
        rows->add_widget(r.holder);
        ui.attributes[key] = std::move(r);
    }
    ui.container->set_layout(rows);
    // A child of the root and not of the dialog's column, which is why `place` sets its origin and
    // size by hand.
    ui.dialog.root->add_child(ui.container);

    // The handlers hang on buttons that this screen owns, so a strong pointer in them would form a
    // cycle and keep the screen alive. `shared_from_this` also means this method cannot run from a
    // constructor.
    std::weak_ptr<heat_modal> weak = std::static_pointer_cast<heat_modal>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](heat_modal& self, engine::button&) { self.done(RESULT_CANCEL); })));
    keep(ui.payoff->clicked.connect_scoped(
        util::bind_weak(weak, [](heat_modal& self, engine::button&) { self.drop_heat(); })));

    // Binding alone does not advance the blinking; `refresh` does that by handing its `dt` to
    // `lights_`.
    lights_.bind(lights_key, ui.lights.blink());

    // Must stay last, since it writes to the labels, the bar, the button and both parts made
    // above.
    refresh(0);  // the first frame is filled in already
    return ui.dialog.root;
}

void heat_modal::set_heat_hint(int level) {
    // Keeps both table lookups within 0 to 3: a level of 0 is treated as 1, and 5 as 4.
    const int l = std::clamp(level, 1, 4);
    ui.heat_level->set_text(engine::messages().lookup(level_keys[static_cast<std::size_t>(l - 1)]));
    ui.heat_level->set_color(level_colors[static_cast<std::size_t>(l - 1)]);
    // A paid drop outranks the level for the speech only; the word and the colour still follow the
    // level.
    const int text = ui.dropped_heat ? dropped_text : l == 1 ? safe_text : wary_text;
    ui.text_label->set_text(velmora2::StringsDatabase().get(text));
}

void heat_modal::update(double dt) {
    if (valid()) refresh(dt);
}

void heat_modal::refresh(double dt) {
    auto p = velmora2::Player_GetInstance();
    if (!p) {
        done(RESULT_CANCEL);  // at its first frame when built without a player
        return;
    }
    // One clock reading serves the bar, the cool-down, the price and the countdowns, so the values
    // of one frame agree. A player without an exposure object shows zeros.
    const double now = velmora2::server_time();
    auto exposure = p->getPoliceExposure();
    const double cooldown = exposure ? exposure->getCooldownTime(now) : 0;
    const double heat = exposure ? exposure->getHeatValue(now) : 0;
    const std::int64_t price = exposure ? exposure->getResetPrice(now) : 0;
    const int level = velmora2::PoliceExposure::getHeatLevel(heat);

    ui.heat_bar->set_value(heat);
    ui.cooldown_time->set_text(format::duration_string(cooldown));
    ui.payoff->set_price(std::to_string(price));
    lights_.update(dt);

    // The longest time left over all rows decides the view. With an end at 100 and the clock at
    // 97.5, 2.5 seconds are left and the row shows 2 seconds; from 100 on the clamp gives 0, the
    // row hides and the heat part returns.
    double largest = 0;
    for (auto& [key, a] : attributes) {
        const double left = std::max(0.0, a.timestamp - now);
        largest = std::max(largest, left);
        auto& row = ui.attributes[key];
        row.holder->set_hidden(!(left > 0));
        if (left > 0) row.time_label->set_text(format::duration_string(left));
    }

    const bool protection = largest > 0;
    if (protection) {
        ui.text_label->set_text(engine::messages().lookup("KEY_HEAT_PROTECTION_ACTIVE"));
    } else {
        // Called only without protection, because it writes to the same speech label as the branch
        // above.
        set_heat_hint(level);
    }
    // An empty optional differs from both true and false, so the first refresh always enters here,
    // hides one of the two parts and places the screen. Later frames enter only when the view
    // changes.
    if (protection_view_ != protection) {
        // Stored before `place` runs, because `place` asks `protection_shown` whether the box
        // needs a position.
        protection_view_ = protection;
        ui.bottom_panel->set_hidden(protection);
        ui.container->set_hidden(!protection);
        place();
    }
}

void heat_modal::place() {
    // Comes first, as the steps below read the positions of the detective and of the frame.
    ui.dialog.place();
    const auto& c = *ui.dialog.character;
    ui.lights.place_beside({c.requested_origin(), {c.requested_width().value_or(0), c.requested_height().value_or(0)}});
    if (!protection_shown()) return;
    const auto& cfg = config();
    const double h = ui.container->preferred_size().y;
    const double top = ui.frame->geometry().origin.y;
    // The box ends where the frame begins: a frame top of 0.3 and a box height of 0.1 put it at
    // 0.2. If there is less room than its height, it starts at the screen's top edge. The width
    // leaves twice the horizontal spacing free on each side.
    ui.container->set_origin(2 * cfg.hspacing, std::max(0.0, top - h));
    ui.container->set_size(1 - 4 * cfg.hspacing, h);
}

void heat_modal::drop_heat() {
    auto p = velmora2::Player_GetInstance();
    if (!p || !valid()) return;
    const double now = velmora2::server_time();
    auto exposure = p->getPoliceExposure();
    const std::int64_t price = exposure ? exposure->getResetPrice(now) : 0;
    // Also catches a player without an exposure object, whose price is 0; the code below relies on
    // this when it uses `exposure` without another check.
    if (price == 0) {
        engine::sounds().play(free_click_sound);
        return;
    }
    if (price <= p->getGold()) {
        engine::sounds().play(drop_sound);
        // Shown at once; should the server refuse, the player gets back what was shown, and the
        // detective, still open, speaks of the heat's level again instead of the payment.
        const velmora2::police_exposure_record before = exposure->record();
        std::weak_ptr<heat_modal> weak = std::static_pointer_cast<heat_modal>(shared_from_this());
        // The answer may arrive after the screen has closed, so the handler holds copies of the
        // price and the old record, fetches the player anew and treats the screen as optional. The
        // refund adds the price back instead of restoring an old balance, which keeps gold earned
        // in the meantime.
        velmora2::native::network::reset_heat(price, [price, before, weak](bool success) {
            if (success) return;
            if (auto player = velmora2::Player_GetInstance()) {
                player->addGold(price);
                player->restorePoliceExposure(before);
            }
            if (auto self = weak.lock(); self && self->valid()) {
                // The flag has to be cleared before the refresh, which would otherwise choose the
                // payment speech again. The exposure is already restored by then, so the level
                // shown is the old one.
                self->ui.dropped_heat = false;
                self->refresh(0);
            }
            show_sync_error_box();
        });
        p->removeGold(price);
        // The record for a refund was taken above; taken after this call, it would no longer hold
        // the heat from before the drop.
        p->resetHeat(now);
        ui.dropped_heat = true;
        return;
    }
    // With a price of 50 and 20 gold, the prompt opens for the missing 30.
    const double missing = static_cast<double>(price - p->getGold());
    finalize();
    engine::sounds().play(cash_out_sound);
    // The return handler captures nothing of this screen, which has already ended. It opens a new
    // one, which looks for a running protection again and, being silent, does not repeat the
    // alarm.
    not_enough_gold::show(missing, [] { heat_modal::show(true); });
}

void heat_modal::back() { done(RESULT_CANCEL); }

}  // namespace ui
