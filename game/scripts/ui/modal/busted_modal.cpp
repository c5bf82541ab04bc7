/*
 * Builds the bust screen on the shared character dialog and turns the player's choice into a
 * result. build_ui keeps the bust details in the member, fills the column with speech, loss,
 * buttons and, if allowed, the share row, and then places the dialog, since the lights and the
 * entry both need the placed sizes. From then on update drives the lights and the entry until a
 * result exists. Bribe and Back finish at once, while ditching and sharing wait for an answer that
 * may arrive after the screen has gone, so their callbacks hold it weakly.
 */
#include "game/scripts/ui/modal/busted_modal.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/commodity_look.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal/ditch_confirm.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/util/random_source.hpp"
#include "game/scripts/velmora2/couriers.hpp"
#include "native/db/databases.hpp"
#include "native/db/trade.hpp"

namespace ui {

namespace {

constexpr std::string_view icon_texture = "ui/ico_busted:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
constexpr std::string_view cash_icon = "ui/ico_cash:filtered";
constexpr std::string_view cash_small_icon = "ui/ico_cash_small:filtered";
constexpr std::string_view ditch_cash_icon = "ui/icons/ico_cash_small:filtered";
constexpr std::string_view ditch_texture = "ui/btn_ditch:filtered";
constexpr std::string_view bribe_texture = "ui/btn_premium:filtered";
constexpr std::string_view gold_icon = "ui/ico_pbtn_gold:filtered";

// Holds the one picker that both set_random_source and pick use, so a source set there serves the
// screens built afterwards.
struct busted_state {
    util::random_picker random;
};
busted_state& state() { return velmora2::process_record<busted_state>(); }

int pick(int low, int high) { return state().random.pick(low, high); }

// A number as the player reads it: whole numbers without a fraction.
std::string number_text(double n) {
    // Infinity and NaN read as 0; the cast to a whole number below would have no defined result
    // for them.
    if (!std::isfinite(n)) return "0";
    // The bound keeps the cast inside the range of long long. 25.0 gives 25, while 2.5 falls
    // through to %g and gives 2.5; %g keeps six significant digits and turns 1e15 into 1e+15.
    if (n == std::trunc(n) && std::abs(n) < 1e15) return std::to_string(static_cast<long long>(n));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", n);
    return buf;
}

// One-line labels and flexible spacers of the shared modal parts.
using parts::hspacer;
std::shared_ptr<engine::text_label> label(std::string id, std::string_view style, std::string text) {
    return parts::label(std::move(id), std::string(style), std::move(text));
}

std::shared_ptr<velmora2::native::price_button> price_button(std::string id, std::string_view texture,
                                                             std::string text, std::string price,
                                                             std::string currency) {
    auto b = std::make_shared<velmora2::native::price_button>();
    b->set_id(std::move(id));
    b->set_texture(std::string(texture));
    b->set_text_style(text_styles().get("button_regular").build());
    b->set_text(std::move(text));
    b->set_price(std::move(price));
    b->set_currency(std::move(currency));
    return b;
}

}  // namespace

void busted_modal::set_random_source(random_source source) { state().random.set(std::move(source)); }

engine::color busted_modal::left_light_color(int sweep) { return police_lights::left_color(sweep); }

engine::color busted_modal::right_light_color(int sweep) { return police_lights::right_color(sweep); }

std::shared_ptr<busted_modal> busted_modal::create(velmora2::bust_details details, bool allow_fb,
                                                   std::optional<std::string> text) {
    auto v = core::view::builder<busted_modal>().build(std::move(details), allow_fb, std::move(text));
    // Input stays off until the last step of the entry enables the view. The zero-time update in
    // build_ui cannot reach that step, so the two do not collide.
    v->disable();
    return v;
}

engine::widget_ptr busted_modal::build_ui(velmora2::bust_details d, bool allow_fb, std::optional<std::string> text) {
    // From here on the member is read, not the moved-from parameter; ask_ditch and share need the
    // details again long after the build.
    details = std::move(d);
    const auto& cfg = config();
    const auto& messages = engine::messages();
    // The handlers below end up in widgets that the screen itself owns. A strong pointer in them
    // would form a cycle and keep the screen alive.
    std::weak_ptr<busted_modal> weak = std::static_pointer_cast<busted_modal>(shared_from_this());

    ui.dialog = build_character_dialog(std::string(detective_picture), std::string(icon_texture),
                                       std::string(backlight_texture), messages.lookup("KEY_BUSTED"));
    auto lights = police_lights::create();
    ui.left_light = lights.left;
    ui.right_light = lights.right;
    ui.dialog.backdrop->add_child(ui.left_light);
    ui.dialog.backdrop->add_child(ui.right_light);

    // The speech.
    auto speech_frame = parts::text_box("speech_frame");
    ui.speaker = label("speaker", "modal_character_name", messages.lookup("KEY_DETECTIVE"));
    speech_frame->layout()->add_widget(ui.speaker);
    ui.speech = std::make_shared<engine::rich_text_label>();
    ui.speech->set_id("speech");
    ui.speech->set_text_style(text_styles().get("tutorial_text").build());
    // A given text is moved out and no number is drawn; otherwise one of the five strings from 569
    // to 573 is looked up, both ends possible.
    ui.speech->set_text(text ? std::move(*text)
                             : velmora2::StringsDatabase().get(static_cast<std::int64_t>(
                                   pick(first_bust_line, last_bust_line))));
    const engine::edges frame_margins = ui.dialog.frame->margins();
    const engine::edges speech_margins = speech_frame->margins();
    // Widths are fractions of the screen, so 1 is its full width. With frame margins of 0.03 and
    // box margins of 0.02 on each side, 1 - 0.06 - 0.04 leaves 0.9. Only a speech wider than that
    // gets a fixed width.
    const double speech_width =
        1 - frame_margins.left - frame_margins.right - speech_margins.left - speech_margins.right;
    if (ui.speech->preferred_size().x > speech_width) ui.speech->set_width(speech_width);
    speech_frame->layout()->add_widget(ui.speech);
    ui.dialog.column->add_widget(speech_frame);

    // What is to be confiscated.
    const std::string what = details.is_purchasing ? velmora2::item_name(details.commodity_id) : messages.lookup("KEY_CASH");
    // A purchase loses units of the commodity, a sale loses the cash. The Ditch price uses this
    // number and ask_ditch makes the same choice again, so change them together.
    const std::int64_t how_much = details.is_purchasing ? details.amount : details.cash;
    const std::string loss_icon = details.is_purchasing ? commodity_icon(details.commodity_id) : std::string(cash_icon);
    if (details.is_purchasing && loss_icon.empty())
        engine::logs().error("bust screen: no icon for commodity " + std::to_string(details.commodity_id));
    auto loss_frame = parts::text_box("loss_frame");
    auto loss_row = std::make_shared<engine::horizontal_layout>();
    loss_row->set_spacing(cfg.hspacing);
    ui.loss_label = label("loss_label", "large", messages.lookup("KEY_BUSTED_TO_BE_CONFISCATED"));
    loss_row->add_widget(ui.loss_label);
    loss_row->add_widget(hspacer());
    ui.loss_icon = std::make_shared<engine::picture>();
    ui.loss_icon->set_id("loss_icon");
    ui.loss_icon->set_texture(loss_icon);
    ui.loss_icon->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    loss_row->add_widget(ui.loss_icon);
    ui.loss_text = label("loss_text", "large", std::to_string(how_much) + " " + what);
    loss_row->add_widget(ui.loss_text);
    loss_frame->layout()->add_layout(loss_row);
    ui.dialog.column->add_widget(loss_frame);
    ui.dialog.column->add_widget(parts::separator("button_separator"));

    // Ditch and Bribe.
    auto button_row = std::make_shared<engine::horizontal_layout>();
    button_row->set_spacing(cfg.hspacing);
    ui.ditch_button = price_button("ditch", ditch_texture, messages.lookup("KEY_BUSTED_DITCH"), std::to_string(how_much),
                                   details.is_purchasing ? commodity_icon(details.commodity_id)
                                                         : std::string(cash_small_icon));
    keep(ui.ditch_button->clicked.connect_scoped(
        util::bind_weak(weak, [](busted_modal& self, engine::button&) { self.ask_ditch(); })));
    ui.bribe_button = price_button("bribe", bribe_texture, messages.lookup("KEY_BUSTED_BRIBE"),
                                   number_text(details.payoff_price), std::string(gold_icon));
    keep(ui.bribe_button->clicked.connect_scoped(
        util::bind_weak(weak, [](busted_modal& self, engine::button&) { self.done(RESULT_PAYOFF); })));
    button_row->add_widget(hspacer());
    button_row->add_widget(ui.ditch_button);
    button_row->add_widget(ui.bribe_button);
    button_row->add_widget(hspacer());
    ui.dialog.column->add_layout(button_row);
    // The entry hides these buttons and pops them in. A button left out of the list would be
    // visible while the dialog still takes no input.
    std::vector<engine::widget_ptr> popping{ui.ditch_button, ui.bribe_button};

    // The lucky escape.
    if (allow_fb) {
        const bool known = velmora2::couriers_record::valid_tag(details.courier_tag);
        if (!known) engine::logs().error("bust screen: runner tag out of 1 to 8: " + std::to_string(details.courier_tag));
        const auto& runners = velmora2::couriers();
        // For an unknown tag the index is just a placeholder: the name and gender below test known
        // before they use it and are empty otherwise.
        const std::size_t i = known ? velmora2::couriers_record::index(details.courier_tag) : 0;
        util::table named{{"name", known ? runners.names[i] : std::string()},
                          {"gender", known ? runners.gender[i] : std::string()}};
        ui.share_line = label("share_line", "small_gold", messages.lookup("KEY_FB_SHARING_BUST_DESCRIPTION", named));
        ui.share_line->set_word_wrap(true);
        ui.share_line->set_text_alignment(engine::align::hcenter | engine::align::vcenter);
        ui.dialog.column->add_widget(ui.share_line);
        auto made = velmora2::facebook_sharing::create_button(
            messages.lookup("KEY_FB_SHARING_BUST_CAPTION"), std::nullopt,
                util::bind_weak(weak, [](busted_modal& self, engine::button&) { self.share(); }));
        ui.share_button = made.button;
        ui.share_button->set_id("share");
        auto share_row = std::make_shared<engine::horizontal_layout>();
        share_row->add_widget(hspacer());
        share_row->add_widget(ui.share_button);
        share_row->add_widget(hspacer());
        ui.dialog.column->add_layout(share_row);
        popping.push_back(ui.share_button);
    }
    // The rows must all be in the column by now, because the frame's height is measured here and
    // the character gets the room left above it.
    ui.dialog.place();

    // The lights stand left and right of the detective, centred on his picture's edges.
    lights.place_beside({ui.dialog.clip->requested_origin(),
                         {ui.dialog.clip->requested_width().value_or(0), ui.dialog.clip->requested_height().value_or(0)}});

    lights_.bind(lights_key, lights.blink());

    // Must follow the placement, as the slide distance is taken from the character's placed
    // height. The button list is handed over, so the share button has to be in it already.
    entry_ = character_entry(weak, ui.dialog.character, std::move(popping));
    entry_->update(0);
    return ui.dialog.root;
}

// Does nothing once a result is stored. The state is tested again after the lights have moved, so
// the entry advances only if the screen is still open at that point.
void busted_modal::update(double dt) {
    if (!valid() || result()) return;
    lights_.update(dt);
    if (entry_ && valid() && !result()) entry_->update(dt);
}

void busted_modal::back() { done(RESULT_CANCEL); }

// Asks about the same loss the screen shows and sets no result itself; that is left to the answer.
void busted_modal::ask_ditch() {
    if (!valid() || result()) return;
    std::weak_ptr<busted_modal> weak = std::static_pointer_cast<busted_modal>(shared_from_this());
    const double amount = static_cast<double>(details.is_purchasing ? details.amount : details.cash);
    std::optional<std::string> icon =
        details.is_purchasing ? commodity_icon(details.commodity_id) : std::string(ditch_cash_icon);
    ditch_confirm::show(amount, std::move(icon), [weak](std::optional<ditch_confirm::result_code> confirmed) {
        auto self = weak.lock();
        // No answer (an empty optional) compares unequal to RESULT_DITCH, as does any other code,
        // so the screen then just stays open.
        if (self && confirmed == ditch_confirm::RESULT_DITCH) self->done(RESULT_CANCEL);
    });
}

// Starts one post at a time: sharing_ turns further presses away until the answer comes, and
// either answer clears it, so a failed post can be tried again.
void busted_modal::share() {
    if (!valid() || result() || sharing_) return;
    // Set before the call, so that an answer given during the call itself clears it; set
    // afterwards, the flag would stay on and block later tries.
    sharing_ = true;
    std::weak_ptr<busted_modal> weak = std::static_pointer_cast<busted_modal>(shared_from_this());
    velmora2::facebook_sharing::bust(details.commodity_id, details.amount, details.courier_tag, details.location,
                                     util::bind_weak(weak, [](busted_modal& self, bool posted) {
                                         self.sharing_ = false;
                                         if (posted) self.done(RESULT_SHARE);
                                     }));
}

}  // namespace ui
