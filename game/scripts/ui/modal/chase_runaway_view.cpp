/*
 * Shows who ran away, one of that runner's escape lines and the RP reward, and reports whether the
 * reward was collected by button or the screen left with Back. show builds the view, disables it
 * and hands it on with the caller's handler. build_ui fills the character dialog's column, places
 * it and creates the entry, which update then advances until its last step turns input on. The
 * escape line is drawn once, during the build.
 */
#include "game/scripts/ui/modal/chase_runaway_view.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/util/random_source.hpp"
#include "game/scripts/velmora2/couriers.hpp"

namespace ui {

namespace {

constexpr std::string_view icon_texture = "ui/ico_runner_modal:filtered";
constexpr std::string_view backlight_texture = "ui/vault/backlight_vault:filtered";
constexpr std::string_view rp_icon_texture = "ui/main/ico_topbar_rp:filtered";
constexpr std::string_view ok_texture = "ui/btn_lower_normal:filtered";
constexpr int escape_line_rows = 2;

// The picker lives outside the view, so a source can be set before any view exists.
struct runaway_state {
    util::random_picker random;
};
runaway_state& state() { return velmora2::process_record<runaway_state>(); }

int pick(int low, int high) { return state().random.pick(low, high); }

// One-line labels and flexible spacers of the shared modal parts.
using parts::hspacer;
std::shared_ptr<engine::text_label> label(std::string id, std::string_view style, std::string text) {
    return parts::label(std::move(id), std::string(style), std::move(text));
}

}  // namespace

void chase_runaway_view::set_random_source(random_source source) { state().random.set(std::move(source)); }

// Only the whole part is shown: a reward of 150 reads 150 RP.
std::string chase_runaway_view::reward_text(double rp) { return std::to_string(format::whole_part_shown(rp)) + " RP"; }

std::shared_ptr<chase_runaway_view> chase_runaway_view::show(int courier_tag, double rp,
                                                             core::result_handler<chase_runaway_view> handler) {
    auto v = core::view::builder<chase_runaway_view>().build(courier_tag, rp);
    // Must come before the entry finishes, since its last step enables the view again.
    v->disable();
    return core::show_dialog(std::move(v), std::move(handler));
}

engine::widget_ptr chase_runaway_view::build_ui(int courier_tag, double rp) {
    const auto& cfg = config();
    const auto& messages = engine::messages();
    const bool known = velmora2::couriers_record::valid_tag(courier_tag);
    if (!known) engine::logs().error("runaway screen: runner tag out of 1 to 8: " + std::to_string(courier_tag));
    const auto& runners = velmora2::couriers();
    // For an unknown tag the index is not used: picture, name and escape line each test known and
    // stay empty, and the screen still opens so the reward can be collected.
    const std::size_t i = known ? velmora2::couriers_record::index(courier_tag) : 0;

    ui.dialog = build_character_dialog(known ? runners.image_large[i] : std::string(), std::string(icon_texture),
                                       std::string(backlight_texture),
                                       messages.lookup("KEY_CHASE_RUNAWAY_MODAL_TITLE"));

    // The speech: who speaks, and one of the runner's escape lines.
    auto speech = parts::text_box("speech");
    ui.speaker = label("speaker", "modal_character_name",
                       messages.lookup("KEY_CREW_COURIER") + ", " + (known ? runners.names[i] : std::string()));
    speech->layout()->add_widget(ui.speaker);
    std::string line;
    if (known) {
        const auto& lines = runners.chase_texts[i];
        // The number counts from 1: of three lines, 3 means lines[2].
        const int n = pick(1, static_cast<int>(lines.size()));
        // A source set from outside may answer out of range, and for an empty list no number fits;
        // the line then stays empty instead of being read past the end.
        if (n >= 1 && n <= static_cast<int>(lines.size())) line = lines[static_cast<std::size_t>(n - 1)];
    }
    ui.text = label("text", "small_hl", std::move(line));
    ui.text->set_word_wrap(true);
    ui.text->set_rows(escape_line_rows);
    speech->layout()->add_widget(ui.text);
    ui.dialog.column->add_widget(speech);

    // The reward.
    auto reward_frame = parts::text_box("reward_frame");
    auto reward_row = std::make_shared<engine::horizontal_layout>();
    reward_row->set_spacing(cfg.hspacing);
    ui.reward_label = label("reward_label", "large_hl", messages.lookup("KEY_CHASE_RUNAWAY_MODAL_REWARD"));
    ui.reward_label->set_word_wrap(false);
    reward_row->add_widget(ui.reward_label);
    // The spacer takes the free width, so the caption stays left and the icon and amount right.
    reward_row->add_widget(hspacer());
    ui.reward_icon = std::make_shared<engine::picture>();
    ui.reward_icon->set_id("reward_icon");
    ui.reward_icon->set_texture(std::string(rp_icon_texture));
    ui.reward_icon->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    reward_row->add_widget(ui.reward_icon);
    ui.reward = label("reward", "large_hl", reward_text(rp));
    ui.reward->set_word_wrap(false);
    reward_row->add_widget(ui.reward);
    reward_frame->layout()->add_layout(reward_row);
    ui.dialog.column->add_widget(reward_frame);
    ui.dialog.column->add_widget(parts::separator("button_separator"));

    // Collect.
    auto button_row = std::make_shared<engine::horizontal_layout>();
    button_row->add_widget(hspacer());
    ui.btn_ok = std::make_shared<engine::text_button>();
    ui.btn_ok->set_id("btn_ok");
    ui.btn_ok->set_texture(std::string(ok_texture));
    ui.btn_ok->set_text_style(text_styles().get("button_regular").build());
    ui.btn_ok->set_text(messages.lookup("KEY_CHASE_RUNAWAY_OK"));
    // The button belongs to the view, so its handler holds the view weakly; a strong pointer would
    // keep both alive.
    std::weak_ptr<chase_runaway_view> weak = std::static_pointer_cast<chase_runaway_view>(shared_from_this());
    keep(ui.btn_ok->clicked.connect_scoped(
        util::bind_weak(weak, [](chase_runaway_view& self, engine::button&) { self.done(collected); })));
    button_row->add_widget(ui.btn_ok);
    button_row->add_widget(hspacer());
    ui.dialog.column->add_layout(button_row);
    // Comes after the last row, as the frame's height is measured here, and before the entry,
    // which takes its slide distance from the placed character.
    ui.dialog.place();

    entry_ = character_entry(weak, ui.dialog.character, {ui.btn_ok});
    entry_->update(0);
    return ui.dialog.root;
}

// After a result the entry must not go on, or its last step could enable a finished view.
void chase_runaway_view::update(double dt) {
    if (!valid() || result()) return;
    if (entry_) entry_->update(dt);
}

// A result of its own, so the handler can tell leaving from collecting.
void chase_runaway_view::back() { done(back_key); }

}  // namespace ui
