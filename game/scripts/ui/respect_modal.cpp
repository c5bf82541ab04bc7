/*
 * Shows the player's rank, the progress towards the next one and the running respect boosts.
 * `build_ui` takes one snapshot of the player into `progress` and `boosts` and creates the widgets
 * from it. After that `update` only refreshes the boost box against the server clock, so a rank
 * gained while the modal is open does not appear in it. `show` wraps `create` with the dialog call
 * and the record of the opening.
 */
#include "game/scripts/ui/respect_modal.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"

namespace ui {

namespace {
// The share of a boost row's height under its ribbon.
constexpr double ribbon_offset_share = 0.05;
}  // namespace

// The opening is recorded here and not in `create`, so a modal that is only built leaves no
// record.
std::shared_ptr<respect_modal> respect_modal::show(core::result_handler<respect_modal> on_result) {
    auto v = core::show_dialog(create(), std::move(on_result));
    record_opened(std::string(kind_name));
    return v;
}

std::shared_ptr<respect_modal> respect_modal::create() { return core::view::builder<respect_modal>().build(); }

engine::widget_ptr respect_modal::build_ui() {
    const auto& cfg = config();
    const auto& msg = engine::messages();
    const auto& styles = text_styles();
    const double now = velmora2::server_time();
    auto player = velmora2::Player_GetInstance();
    // Without a player `progress` keeps its default value, and each use of it below is guarded by
    // `player` for that reason. Keep that guard on any new figure.
    if (player) progress = velmora2::rank_progress_of(*player);

    advisor_dialog_look look;
    look.icon = std::string(icon_texture);
    look.backlight = std::string(backlight_texture);
    look.title = msg.lookup("KEY_RESPECT_TITLE");
    look.close_button = true;
    look.speaker = msg.lookup("KEY_ADVISOR");
    ui.dialog = build_advisor_dialog(look);
    // The advisor's hint is mark-up: a rich text in place of the plain one.
    ui.dialog.text->hide();
    ui.hint = std::make_shared<engine::rich_text_label>();
    ui.hint->set_id("hint");
    ui.hint->set_text_style(styles.get("tutorial_text").build());
    ui.hint->set_hsize_policy(engine::size_policy::maximum);
    ui.hint->set_text(msg.lookup("KEY_RESPECT_INFO_HINT"));
    // The hint goes into the same box as the hidden plain text and so takes its place beside the
    // advisor.
    ui.dialog.text_box->layout()->add_widget(ui.hint);

    auto rank_row = std::make_shared<engine::horizontal_layout>();
    rank_row->set_spacing(cfg.hspacing);
    ui.badge = std::make_shared<engine::count_badge>();
    ui.badge->set_id("level_badge");
    ui.badge->set_texture(std::string(badge_texture));
    ui.badge->set_text_style(styles.get("badge").build());
    ui.badge->set_count(player ? progress.level : 0);
    ui.badge->set_hsize_policy(engine::size_policy::minimum);
    rank_row->add_widget(ui.badge);
    ui.rank_name = parts::label("rank_name", "modal_param_value", player ? velmora2::rank_name(progress.level) : "");
    ui.rank_name->set_hsize_policy(engine::size_policy::maximum);
    rank_row->add_widget(ui.rank_name);
    if (player) {
        // There are no points to show at the top rank. `ui.to_next` then stays null, as it does
        // without a player, so check it before use.
        if (auto points = progress.points_to_next()) {
            ui.to_next = parts::label("to_next", "modal_param_value",
                                      msg.lookup("KEY_RESPECT_MODAL_RP_TO_NEXT_LEVEL", static_cast<double>(*points)));
            rank_row->add_widget(ui.to_next);
        }
    }
    ui.dialog.column->add_layout(rank_row);

    ui.bar = std::make_shared<engine::progress_bar>();
    ui.bar->set_id("progress");
    ui.bar->set_texture(std::string(bar_texture));
    ui.bar->set_text_style(styles.get("small_hl").build());
    ui.bar->set_value(player ? velmora2::respect_bar_fill(progress) : 0);
    auto bar_row = std::make_shared<engine::horizontal_layout>();
    // The spacer comes first in the row and pushes the icon to the far end of the bar.
    bar_row->add_widget(parts::hspacer());
    auto icon = std::make_shared<engine::picture>();
    icon->set_id("rp_icon");
    icon->set_texture(std::string(bar_icon));
    icon->set_hsize_policy(engine::size_policy::minimum);
    bar_row->add_widget(icon);
    ui.bar->set_layout(bar_row);
    ui.dialog.column->add_widget(ui.bar);

    // A null player is passed on as it is. The callback turns a boost's multiplier text into the
    // title of its row.
    boosts = running_boosts_of(player.get(), respect_boost_bonus, now, [&msg](const std::string& value) {
        return msg.lookup("KEY_RP_BOOST_TITLE", value);
    });
    if (!boosts.empty()) {
        // Sizes each row to its preferred size first, then fits the parts to it: the ribbon spans
        // the full width, and the gap under it is 0.05 of the height, so a row 80 high gets a gap
        // of 4.
        ui.boosts = build_boost_box(boosts, boost_row_layout, [](engine::widget& row) {
            const engine::vec2 size = row.preferred_size();
            row.set_size(size.x, size.y);
            engine::part<engine::widget>(row, "ribbon", boost_row_layout)->set_width(size.x);
            engine::part<engine::widget>(row, "ribbon_offset_bottom", boost_row_layout)
                ->set_height(ribbon_offset_share * size.y);
        });
        ui.boosts.frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, cfg.vspacing, cfg.vspacing});
        // Drawn over the advisor and under the dialog frame.
        ui.dialog.root->add_child(ui.boosts.frame);
        // Children are drawn in the order they were added, so taking the frame out and adding it
        // again moves it after the boost box. `ui.dialog.frame` keeps it alive in between.
        ui.dialog.root->remove_child(*ui.dialog.frame);
        ui.dialog.root->add_child(ui.dialog.frame);
    }
    ui.dialog.place();

    std::weak_ptr<respect_modal> weak = std::static_pointer_cast<respect_modal>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](respect_modal& self, engine::button&) { self.done(RESULT_CANCEL); })));
    // Run once by hand so that the countdowns are filled in before the first frame. It needs
    // `ui.dialog.frame`, so it must stay after the dialog is built.
    update(0);
    return ui.dialog.root;
}

// The frame time is ignored: the time left is worked out from the server clock, so slow or skipped
// frames cause no drift. The refresh also runs when no boost was found and the box has a null
// frame, a case `refresh` has to accept.
void respect_modal::update(double) {
    if (ui.dialog.frame) ui.boosts.refresh(boosts, velmora2::server_time(), *ui.dialog.frame);
}

}  // namespace ui
