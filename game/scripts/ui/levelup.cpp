/*
 * Builds the level-up modal and steers its endings. build_ui stores the rank, fills an advisor
 * dialog and puts either a share button or an OK button in its row. Close and share both pass
 * through offers_rateus, which may put the rate-us prompt in between. In that case the ending is
 * handed to show_rateus as a function and runs when the prompt reports back. Every callback holds
 * the level-up weakly.
 */
#include "game/scripts/ui/levelup.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/rateus.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "game/scripts/velmora2/rank_progress.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

// A type of its own, so that process_record is asked for a picker belonging to this screen and not
// for a plain random_picker.
struct advice_source : util::random_picker {};
advice_source& advice() { return velmora2::process_record<advice_source>(); }

}  // namespace

void levelup::set_random_source(util::random_source source) { advice().set(std::move(source)); }

// The rank and the sharing choice are stored first because offers_rateus reads level_id again at a
// later click. shared_from_this is used below, so the object must already be owned by a shared
// pointer when this runs.
engine::widget_ptr levelup::build_ui(int level, bool share_available) {
    level_id = level;
    fb_share_available = share_available;
    velmora2::equipment_view_state::session::unlock_slots_for_level(level_id);

    const auto& cfg = config();
    const auto& msg = engine::messages();
    const auto& styles = text_styles();

    auto rank_row = std::make_shared<engine::horizontal_layout>();
    rank_row->set_spacing(cfg.hspacing);
    ui.badge = std::make_shared<engine::count_badge>();
    ui.badge->set_id("level_badge");
    ui.badge->set_texture(std::string(badge_texture));
    ui.badge->set_text_style(styles.get("badge").build());
    ui.badge->set_count(level_id);
    // The badge keeps to its own width while the name beside it takes the rest of the row.
    ui.badge->set_hsize_policy(engine::size_policy::minimum);
    rank_row->add_widget(ui.badge);
    ui.rank_name = parts::label("rank_name", "large_hl", velmora2::rank_name(level_id));
    ui.rank_name->set_text_alignment(engine::align::left | engine::align::vcenter);
    ui.rank_name->set_hsize_policy(engine::size_policy::maximum);
    rank_row->add_widget(ui.rank_name);

    advice_id = advice().pick(first_advice, last_advice);
    advisor_dialog_look look;
    look.icon = std::string(icon_texture);
    look.backlight = std::string(backlight_texture);
    look.title = msg.lookup("KEY_LEVELUP");
    look.title_style = "normal_hl";
    look.below_title = rank_row;
    // The close button and the button row must both be asked for here, because the code below uses
    // ui.dialog.close_button and ui.dialog.button_row without testing them.
    look.close_button = true;
    look.speaker = msg.lookup("KEY_LEVELUP_GUY");
    look.text = velmora2::StringsDatabase().get(advice_id);
    look.text_rows = 4;
    look.buttons = true;
    ui.dialog = build_advisor_dialog(look);

    std::weak_ptr<levelup> weak = std::static_pointer_cast<levelup>(shared_from_this());
    auto& row = *ui.dialog.button_row;
    // One spacer on each side of the single button keeps it in the middle of the row.
    row.add_widget(parts::hspacer());
    if (fb_share_available) {
        auto player = velmora2::Player_GetInstance();
        // Without a player the button is still built, with a reward of 0; share_clicked then
        // ignores the tap.
        const std::int64_t reward = player ? velmora2::facebook_sharing::levelup_bonus(*player) : 0;
        ui.share = velmora2::facebook_sharing::create_button(
                       msg.lookup("KEY_FB_SHARING_SHARE"), reward,
                       util::bind_weak(weak, [](levelup& self, engine::button&) { self.share_clicked(); }))
                       .button;
        ui.share->set_id("share");
        row.add_widget(ui.share);
    } else {
        ui.ok = widgets::item_widget::create_btn(msg.lookup("KEY_BTN_OK"), button_colors.green);
        ui.ok->set_id("ok");
        // finalize without done ends the dialog with no result, unlike the close button.
        keep(ui.ok->clicked.connect_scoped(util::bind_weak(weak, [](levelup& self, engine::button&) { self.finalize(); })));
        row.add_widget(ui.ok);
    }
    row.add_widget(parts::hspacer());
    ui.dialog.place();

    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](levelup& self, engine::button&) { self.close_clicked(); })));
    return ui.dialog.root;
}

// The rank is tested first: at rank 5 the prompt is not even asked whether it is available, at
// rank 6 its answer decides.
bool levelup::offers_rateus() const { return level_id >= rateus_rank && rateus::available(); }

// The prompt's own result is dropped, so `then` cannot depend on what the player chose there. The
// record keeps only a weak pointer, which leaves the prompt's lifetime to the dialog code.
void levelup::show_rateus(std::function<void(levelup&)> then) {
    std::weak_ptr<levelup> weak = std::static_pointer_cast<levelup>(shared_from_this());
    auto prompt = rateus::create();
    ui.rateus_prompt = prompt;
    core::show_dialog(prompt, util::bind_weak(weak, [then = std::move(then)](levelup& self, auto) { then(self); }));
    engine::sounds().play(notice_sound);
}

void levelup::close_clicked() {
    if (!offers_rateus()) return done(RESULT_CANCEL);
    show_rateus([](levelup& self) { self.done(RESULT_CANCEL); });
}

// The flag is raised only after the player has been found. Raised earlier, a tap without a player
// would leave it set and block every later share.
void levelup::share_clicked() {
    if (sharing_) return;
    auto player = velmora2::Player_GetInstance();
    if (!player) return;
    sharing_ = true;
    std::weak_ptr<levelup> weak = std::static_pointer_cast<levelup>(shared_from_this());
    velmora2::facebook_sharing::levelup(
        *player, util::bind_weak(weak, [](levelup& self, bool success) { self.share_ended(success); }));
}

void levelup::share_ended(bool success) {
    sharing_ = false;
    // Takes the level-up as a parameter and copies success, because it may run long after
    // share_ended has returned, when the prompt closes.
    auto end = [success](levelup& self) {
        self.finalize();
        if (success) engine::sounds().play(reward_sound);
    };
    // At rank 6 with the prompt available, `end` waits for the prompt; at rank 5 it runs at once
    // on this object.
    if (offers_rateus()) return show_rateus(std::move(end));
    end(*this);
}

// Always builds the variant with sharing; the one with the OK button needs a caller that builds
// the view with false.
std::shared_ptr<levelup> show_levelup_screen(int level_id) {
    engine::sounds().play(levelup::levelup_sound);
    return core::show_dialog(core::view::builder<levelup>().build(level_id, true));
}

}  // namespace ui
