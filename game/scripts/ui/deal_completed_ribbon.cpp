/*
 * Builds a short-lived ribbon that shows earned points and runs itself from appearance to end.
 * build_ui lays out the widgets, paints them faint and binds two tweens; update advances them with
 * each frame's time, the end of the bar's tween calls start_close, and the end of the closing fade
 * reports played. Both fades go through set_opacity, which needs all five widgets to exist. Tween
 * callbacks reach the ribbon only through weak pointers.
 */
#include "game/scripts/ui/deal_completed_ribbon.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/rank_progress.hpp"
#include "native/core/player.hpp"

namespace ui {

namespace {

// All four are fractions of the parent's size, not pixels. The indents are spacers placed before
// the upper and lower rows.
constexpr double ribbon_height = 0.13;
constexpr double upper_indent = 0.4;
constexpr double lower_indent = 0.2;
constexpr double bar_width = 0.6;

}  // namespace

std::shared_ptr<deal_completed_ribbon> deal_completed_ribbon::create(std::int64_t xp) {
    return core::view::builder<deal_completed_ribbon>().build(xp);
}

std::shared_ptr<deal_completed_ribbon> deal_completed_ribbon::show(std::int64_t xp,
                                                                   core::result_handler<deal_completed_ribbon> on_end) {
    return core::show_dialog(create(xp), std::move(on_end), false);
}

engine::widget_ptr deal_completed_ribbon::build_ui(std::int64_t amount) {
    xp = amount;
    const auto& cfg = config();
    const auto& styles = text_styles();
    velmora2::rank_progress progress;
    // Without a player the default progress is used, so the ribbon can still be built and the
    // target comes from that default.
    if (auto player = velmora2::Player_GetInstance()) progress = velmora2::rank_progress_of(*player);
    target = velmora2::ribbon_fill(progress);

    ui.root_widget = std::make_shared<engine::frame>();
    ui.root_widget->set_id("root_widget");
    ui.root_widget->set_texture(std::string(frame_texture));
    // Centres the ribbon vertically: 0.5 - 0.13 / 2 gives a top edge at 0.435 and a bottom edge at
    // 0.565.
    ui.root_widget->set_origin(0, 0.5 - ribbon_height / 2);
    ui.root_widget->set_size(1, ribbon_height);

    auto upper = std::make_shared<engine::horizontal_layout>();
    upper->set_spacing(cfg.hspacing);
    upper->add_widget(parts::hspacer(upper_indent));
    ui.icon = parts::icon("rp_icon", std::string(rp_icon));
    upper->add_widget(ui.icon);
    // The plus sign is put in front of the number as it stands, so 25 reads "+25" and 0 reads
    // "+0".
    ui.label = parts::label("amount", "large", "+" + std::to_string(xp));
    ui.label->set_text_alignment(engine::align::left | engine::align::vcenter);
    ui.label->set_hsize_policy(engine::size_policy::maximum);
    upper->add_widget(ui.label);

    auto lower = std::make_shared<engine::horizontal_layout>();
    lower->add_widget(parts::hspacer(lower_indent));
    ui.bar = std::make_shared<engine::progress_bar>();
    ui.bar->set_id("progress");
    ui.bar->set_texture(std::string(bar_texture));
    ui.bar->set_text_style(styles.get("small_hl").build());
    ui.bar->set_width(bar_width);
    ui.bar->set_hsize_policy(engine::size_policy::fixed);
    // Matches the starting value of the progress tween, so the bar does not jump when the first
    // step runs.
    ui.bar->set_value(0);
    if (progress.next_reached()) ui.bar->set_text(engine::messages().lookup("KEY_RANKUP_CAPSED"));
    // The bar carries a layout of its own; the filler ahead of the icon pushes the icon to the
    // bar's far end.
    auto bar_row = std::make_shared<engine::horizontal_layout>();
    bar_row->add_widget(parts::hspacer());
    ui.bar_icon = parts::icon("bar_icon", std::string(bar_icon));
    bar_row->add_widget(ui.bar_icon);
    ui.bar->set_layout(bar_row);
    lower->add_widget(ui.bar);

    auto column = std::make_shared<engine::vertical_layout>();
    column->add_layout(upper);
    column->add_layout(lower);
    ui.root_widget->set_layout(column);
    // Has to follow the creation of all five widgets, because set_opacity dereferences each one.
    // Doing it before the tweens start keeps the ribbon from appearing at full opacity first.
    set_opacity(faint);

    // The ribbon owns the tween runner and the runner holds these callbacks, so a shared pointer
    // here would form a cycle and keep the ribbon alive. shared_from_this also requires that a
    // shared_ptr already owns the ribbon when build_ui runs.
    std::weak_ptr<deal_completed_ribbon> weak = std::static_pointer_cast<deal_completed_ribbon>(shared_from_this());
    tweens_.bind("spawn", animations::build({.duration = phase_time,
                                             .from = faint,
                                             .to = opaque,
                                             .step = util::bind_weak(weak, [](deal_completed_ribbon& self, animations::record&,
                                                                              double alpha) { self.set_opacity(alpha); })}));
    tweens_.bind("progress",
                 animations::build({.duration = phase_time,
                                    .from = 0,
                                    .to = target,
                                    .step = util::bind_weak(weak, [](deal_completed_ribbon& self, animations::record&,
                                                                     double v) { self.ui.bar->set_value(v); }),
                                    .stop = util::bind_weak(weak, [](deal_completed_ribbon& self, animations::record&) {
                                        // The closing fade hangs on this tween alone; the spawn
                                        // tween has no end action, so start_close is called from
                                        // one place.
                                        self.start_close();
                                    })}));
    return ui.root_widget;
}

void deal_completed_ribbon::start_close() {
    // Runs inside the end action of the progress tween and adds the fade to the same runner under
    // its own key, so update needs no knowledge of phases.
    std::weak_ptr<deal_completed_ribbon> weak = std::static_pointer_cast<deal_completed_ribbon>(shared_from_this());
    tweens_.bind("close", animations::build({.duration = phase_time,
                                             .from = opaque,
                                             .to = faint,
                                             .step = util::bind_weak(weak, [](deal_completed_ribbon& self, animations::record&,
                                                                              double alpha) { self.set_opacity(alpha); }),
                                             .stop = util::bind_weak(weak, [](deal_completed_ribbon& self, animations::record&) {
                                                 // Ending only after the fade lets the ribbon
                                                 // disappear gradually; a call in start_close itself
                                                 // would cut the fade off.
                                                 self.done(played);
                                             })}));
}

void deal_completed_ribbon::update(double dt) {
    // Once the ribbon is no longer valid its tweens stop advancing, so a ribbon ended early by
    // Back does not go on to fade and report a second ending.
    if (valid()) tweens_.update(dt);
}

void deal_completed_ribbon::set_opacity(double alpha) {
    opacity_ = alpha;
    // Converts the 0 to 255 scale to the 0 to 1 alpha of a colour: 40 becomes about 0.157 and 255
    // becomes 1. The white tint leaves the textures' own colours unchanged.
    const engine::color tint{1, 1, 1, alpha / opaque};
    ui.root_widget->set_color(tint);
    ui.icon->set_color(tint);
    ui.label->set_color(tint);
    ui.bar->set_color(tint);
    ui.bar_icon->set_color(tint);
}

}  // namespace ui
