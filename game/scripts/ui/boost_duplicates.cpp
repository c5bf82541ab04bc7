/*
 * Builds three notices from one shared routine. Each concrete class fills a `family` with its
 * picture, speaker and text keys and passes it to `build_notice` with the running effect's end and
 * the new duration. That routine stores both times, assembles the dialog, the timer box and the
 * Buy button, and connects the buttons to their results. From then on `update` rewrites both
 * values from the stored times until there is a result.
 */
#include "game/scripts/ui/boost_duplicates.hpp"

#include <algorithm>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/wore_off_notices.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace {

constexpr std::string_view icon = "ui/ico_dropheat:filtered";
constexpr std::string_view backlight = "ui/backlight_busted:filtered";
constexpr std::string_view buy_texture = "ui/settings/btn_green_normal:filtered";

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// One timer row: the label takes the free width, then the timer icon and the value.
std::shared_ptr<engine::text_label> timer_row(engine::vertical_layout& box, std::string id, std::string_view key) {
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(config().hspacing);
    // The row's ids derive from `id`: "time_left" gives "time_left_label" and "time_left_icon",
    // while the value label carries "time_left" itself.
    auto label = parts::label(id + "_label", "modal_param", text(key));
    label->set_hsize_policy(engine::size_policy::maximum);
    row->add_widget(label);
    auto timer = parts::icon(id + "_icon", std::string(parts::timer_icon));
    timer->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    row->add_widget(timer);
    // Starts empty and is returned, so that the caller can keep it for `fill_timers` to write to.
    auto value = parts::label(id, "modal_param_value", "");
    value->set_hsize_policy(engine::size_policy::minimum);
    row->add_widget(value);
    box.add_layout(row);
    return value;
}

}  // namespace

engine::widget_ptr boost_duplicate::build_notice(const family& f, double endtime, double duration) {
    effect_endtime = endtime;
    effect_duration = duration;
    speech_dialog_look look;
    look.character = f.character;
    look.icon = std::string(icon);
    look.backlight = std::string(backlight);
    look.title = text(f.title_key);
    look.title_style = "modal_window_title_big";
    // The speaker arrives as finished text, unlike the title, hint, row and button texts, which
    // are looked up here from their keys.
    look.speaker = f.speaker;
    look.speech = text(f.hint_key);
    ui.dialog = build_speech_dialog(look);

    auto timers = parts::light_box("timers");
    auto rows = std::make_shared<engine::vertical_layout>();
    ui.time_left = timer_row(*rows, "time_left", f.active_key);
    ui.new_duration = timer_row(*rows, "new_duration", f.new_key);
    timers->set_layout(rows);
    ui.dialog.column->add_widget(timers);
    ui.dialog.column->add_widget(parts::vspacer());

    ui.buy = std::make_shared<engine::text_button>();
    ui.buy->set_id("buy");
    ui.buy->set_texture(std::string(buy_texture));
    ui.buy->set_text_style(text_styles().get("normal_hl").build());
    ui.buy->set_text(text(f.buy_key));
    ui.buy->set_hsize_policy(engine::size_policy::minimum);
    auto buttons = std::make_shared<engine::horizontal_layout>();
    buttons->add_widget(parts::hspacer());
    buttons->add_widget(ui.buy);
    buttons->add_widget(parts::hspacer());
    ui.dialog.column->add_layout(buttons);
    ui.dialog.place();

    // One cast to the base serves all three notices. The handlers hold the dialog weakly because
    // it owns their buttons, and a strong pointer would close a cycle. The dialog must already
    // have a shared owner here.
    std::weak_ptr<boost_duplicate> weak = std::static_pointer_cast<boost_duplicate>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](boost_duplicate& self, engine::button&) { self.done(RESULT_CANCEL); })));
    keep(ui.buy->clicked.connect_scoped(
        util::bind_weak(weak, [](boost_duplicate& self, engine::button&) { self.done(RESULT_BUY); })));
    // Comes last because `fill_timers` needs both value labels and both stored times. Without the
    // flag the values stay empty until the first `update`.
    if (f.timers_when_built) fill_timers();
    return ui.dialog.root;
}

// With an end of 1000, a server time of 940 shows 60 seconds left, and 1010 gives -10, which is
// raised to 0. The new duration is shown as given, without a lower limit.
void boost_duplicate::fill_timers() {
    ui.time_left->set_text(format::duration_string(std::max(0.0, effect_endtime - velmora2::server_time())));
    ui.new_duration->set_text(format::duration_string(effect_duration));
}

// The frame's elapsed time is ignored: the time left is worked out from the server clock at each
// call, so slow or skipped frames add no drift. Once a result is set, the labels keep their last
// texts.
void boost_duplicate::update(double) {
    if (!valid() || result()) return;
    fill_timers();
}

// Gives the same result as the close button, so the handler sees both as a refusal to buy.
void boost_duplicate::back() { done(RESULT_CANCEL); }

// --- the three ---

std::shared_ptr<bust_protection_duplicate> bust_protection_duplicate::show(
    double endtime, double duration, core::result_handler<bust_protection_duplicate> on_finished) {
    // Both times are doubles, so swapping them would still compile; the end comes first and the
    // duration second, as in `build_ui`.
    return core::show_dialog(core::view::builder<bust_protection_duplicate>().build(endtime, duration), std::move(on_finished));
}

engine::widget_ptr bust_protection_duplicate::build_ui(double endtime, double duration) {
    // The keys are views onto string literals and the speaker is an owned string. The family can
    // be a local, since `build_notice` is done with it on return and the button handlers do not
    // capture it.
    family f;
    f.character = "ui/characters/ch_cop_modal:filtered";
    f.speaker = text("KEY_DETECTIVE");
    f.title_key = "KEY_MORE_PROTECTION_TIME";
    f.hint_key = "KEY_EFFECT_DUPLICATE_BUST_PROTECTION_HINT";
    f.active_key = "KEY_CURRENTLY_ACTIVE_BUST_PROTECTION";
    f.new_key = "KEY_NEW_BUST_PROTECTION";
    f.buy_key = "KEY_BUY_BUST_PROTECTION";
    f.timers_when_built = true;
    return build_notice(f, endtime, duration);
}

std::shared_ptr<cash_boost_duplicate> cash_boost_duplicate::show(double endtime, double duration,
                                                                 core::result_handler<cash_boost_duplicate> on_finished) {
    return core::show_dialog(core::view::builder<cash_boost_duplicate>().build(endtime, duration), std::move(on_finished));
}

engine::widget_ptr cash_boost_duplicate::build_ui(double endtime, double duration) {
    family f;
    // The picture is chosen once, while the notice is built, so a later change of the player's
    // level does not alter an open notice.
    f.character = player_wallet_accountant(accountant_head).picture;
    f.speaker = text("KEY_ACCOUNTANT");
    f.title_key = "KEY_MORE_BOOST_TIME";
    f.hint_key = "KEY_EFFECT_DUPLICATE_CASH_BOOST_HINT";
    f.active_key = "KEY_CURRENTLY_ACTIVE_CASH_BOOST";
    f.new_key = "KEY_NEW_CASH_BOOST";
    f.buy_key = "KEY_BUY_CASH_BOOST";
    return build_notice(f, endtime, duration);
}

std::shared_ptr<rp_boost_duplicate> rp_boost_duplicate::show(double endtime, double duration,
                                                             core::result_handler<rp_boost_duplicate> on_finished) {
    return core::show_dialog(core::view::builder<rp_boost_duplicate>().build(endtime, duration), std::move(on_finished));
}

// Uses the same title key as the cash boost notice, so the picture, speaker and hint set the two
// apart. `timers_when_built` keeps its default of false, leaving the values to the first `update`.
engine::widget_ptr rp_boost_duplicate::build_ui(double endtime, double duration) {
    family f;
    f.character = "ui/characters/Modal/ch_advisor_modal:filtered";
    f.speaker = text("KEY_ADVISOR");
    f.title_key = "KEY_MORE_BOOST_TIME";
    f.hint_key = "KEY_EFFECT_DUPLICATE_RP_BOOST_HINT";
    f.active_key = "KEY_CURRENTLY_ACTIVE_RP_BOOST";
    f.new_key = "KEY_NEW_RP_BOOST";
    f.buy_key = "KEY_BUY_RP_BOOST";
    return build_notice(f, endtime, duration);
}

}  // namespace ui
