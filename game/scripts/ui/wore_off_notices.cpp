/*
 * Builds three modal notices that share one dialog and differ in look and speech. Each `show` goes
 * through `show_notice`, which looks up the speech and calls `create`; the speech then reaches
 * `build_ui`, which fills a look with `look_of` and hands it to `build_notice` for the widgets and
 * the close button. The close button and Back end in the same `done` call. The bust protection's
 * notice also drives a blink from `update`.
 */
#include "game/scripts/ui/wore_off_notices.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

constexpr std::string_view backlight = "ui/backlight_busted:filtered";
constexpr std::string_view detective = "ui/characters/ch_cop_modal:filtered";

std::string text(std::string_view key) { return engine::messages().lookup(key); }

// `title_key` is looked up here, while `speaker` and `speech` must arrive as finished text. An
// empty `character` is passed on as it is and leaves the look without a picture.
speech_dialog_look look_of(std::optional<std::string> character, std::string_view icon, std::string_view title_key,
                           std::string speaker, std::string speech) {
    speech_dialog_look look;
    look.character = std::move(character);
    look.icon = std::string(icon);
    look.backlight = std::string(backlight);
    look.title = text(title_key);
    look.title_style = "modal_window_title_med";
    look.overline = text("KEY_EFFECT_WORE_OFF");
    look.speaker = std::move(speaker);
    look.speech = std::move(speech);
    return look;
}

// The speech is looked up before the notice is created, so `create` receives finished text, not a
// message key.
template <class Notice>
std::shared_ptr<Notice> show_notice(std::string_view speech_key, core::result_handler<Notice> handler) {
    return core::show_dialog(Notice::create(text(speech_key)), std::move(handler));
}

}  // namespace

// The answer is filled in stages, so each early end leaves a usable one: without a player or the
// skill it has level 0, the bare speaker word and no picture.
wallet_accountant player_wallet_accountant(std::string_view head) {
    wallet_accountant a;
    a.speaker = text("KEY_CREW_ACCOUNTANT");
    auto player = velmora2::Player_GetInstance();
    auto skill = crew_skill("WALLET");
    if (!player || !skill) return a;
    a.level_id = player->getSkillLevel(skill->getId());
    // The picture depends on the level id alone and is set before the skill's own entry is asked
    // for, so a level from 1 to 9 that the skill does not list still gets its picture, only
    // without a title after the speaker.
    a.picture = parts::accountant_picture_of(a.level_id, head);
    if (auto level = skill->getLevel(a.level_id))
        a.speaker += ", " + velmora2::StringsDatabase().get(level->getTitleKey());
    return a;
}

void wore_off_notice::back() { done(RESULT_CANCEL); }

// The notice must already be held by a shared pointer, since `shared_from_this` is used here; that
// rules out a call from a constructor.
engine::widget_ptr wore_off_notice::build_notice(speech_dialog_look look) {
    ui.dialog = build_speech_dialog(look);
    // The button's handler holds the notice weakly. A strong pointer would close a cycle from the
    // notice through its dialog and button back to itself, and the notice would not be freed.
    std::weak_ptr<wore_off_notice> weak = std::static_pointer_cast<wore_off_notice>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](wore_off_notice& self, engine::button&) { self.done(RESULT_CANCEL); })));
    ui.dialog.place();
    return ui.dialog.root;
}

// --- bust protection ---

std::shared_ptr<wore_off_bust_protection> wore_off_bust_protection::show(
    core::result_handler<wore_off_bust_protection> handler) {
    return show_notice<wore_off_bust_protection>("KEY_EFFECT_WORE_OFF_BUST_PROTECTION_HINT", std::move(handler));
}

std::shared_ptr<wore_off_bust_protection> wore_off_bust_protection::create(std::string speech) {
    return core::view::builder<wore_off_bust_protection>().build(std::move(speech));
}

engine::widget_ptr wore_off_bust_protection::build_ui(std::string speech) {
    lights = police_lights::create();
    // This has to come before the lines below: it fills `ui.dialog`, whose backdrop and character
    // they use.
    auto root = build_notice(look_of(std::string(detective), "ui/icons/ico_premium_police_disabled:filtered",
                                     "KEY_BUST_PROTECTION", text("KEY_DETECTIVE"), std::move(speech)));
    // Behind the detective and the frame.
    ui.dialog.backdrop->add_child(lights.left);
    ui.dialog.backdrop->add_child(lights.right);
    // Both lights are placed relative to the detective: with an origin of (0.5, 0.3) the left one
    // goes to (0.23, 0.3) and the right one to (0.65, 0.34).
    const engine::vec2 c = ui.dialog.character->requested_origin();
    lights.left->set_origin(c.x - 0.27, c.y);
    lights.right->set_origin(c.x + 0.15, c.y + 0.04);
    for (const auto& l : {lights.left, lights.right}) {
        l->set_mode(engine::picture_mode::stretch);
        l->set_size(light_width, light_height);
    }
    // The blink is bound before the first step, which otherwise would have nothing to act on and
    // would leave the lights without their starting colours.
    animations_.bind(blink_key, lights.blink());
    animations_.update(0);  // the first step: left red and opaque, right transparent
    return root;
}

void wore_off_bust_protection::update(double dt) {
    // Once the notice is no longer valid or has its result, the blink stands still.
    if (!valid() || result()) return;
    animations_.update(dt);
}

// --- cash boost ---

std::shared_ptr<wore_off_cash_boost> wore_off_cash_boost::show(core::result_handler<wore_off_cash_boost> handler) {
    return show_notice<wore_off_cash_boost>("KEY_EFFECT_WORE_OFF_CASH_BOOST_HINT", std::move(handler));
}

std::shared_ptr<wore_off_cash_boost> wore_off_cash_boost::create(std::string speech) {
    return core::view::builder<wore_off_cash_boost>().build(std::move(speech));
}

engine::widget_ptr wore_off_cash_boost::build_ui(std::string speech) {
    auto accountant = player_wallet_accountant(accountant_head);
    // The picture and the speaker are moved out of the local record, which is not read again. An
    // empty picture still gives a complete notice, just without the accountant.
    return build_notice(look_of(std::move(accountant.picture), "ui/icons/ico_premium_cash_disabled:filtered",
                                "KEY_CASH_BOOST_TITLE", std::move(accountant.speaker), std::move(speech)));
}

// --- respect boost ---

std::shared_ptr<wore_off_rp_boost> wore_off_rp_boost::show(core::result_handler<wore_off_rp_boost> handler) {
    return show_notice<wore_off_rp_boost>("KEY_EFFECT_WORE_OFF_RP_BOOST_HINT", std::move(handler));
}

std::shared_ptr<wore_off_rp_boost> wore_off_rp_boost::create(std::string speech) {
    return core::view::builder<wore_off_rp_boost>().build(std::move(speech));
}

engine::widget_ptr wore_off_rp_boost::build_ui(std::string speech) {
    return build_notice(look_of(std::string(advisor_character), "ui/icons/ico_premium_respect_disabled:filtered",
                                "KEY_RP_BOOST_TITLE", text("KEY_ADVISOR"), std::move(speech)));
}

}  // namespace ui
