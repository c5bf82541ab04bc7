/*
 * Turns value changes and boost changes into tweens on one queue that `update` advances.
 * `on_progress_changed` records the new target at once and lets the display catch up, while
 * `update` compares the player's boost with the factor and end time last seen and queues a
 * highlight when either differs. The recorded state is therefore ahead of what is on screen
 * whenever tweens are waiting. The curves are read from a shared record, and `create` must have
 * filled `ui` before any other call.
 */
#include "game/scripts/ui/widgets/animated_stat_bar_controller.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/widgets/toolkit.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/lib/math.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"

namespace ui::widgets {

namespace {

// Curves over a tween's progress from 0 to 1, as key positions and the values there. In a
// highlight of 1.5 s the glow peaks at 0.75 s, and the icon rests until 0.3 s, reaches 1.3 times
// its size at 0.75 s and is back at 1. In a run of 1 s the bar has double brightness at 0.2 s and
// 0.8 s. Each curve ends on the value it began with, so a finished tween leaves no trace.
struct curves {
    math::cspline highlight_opacity{{0, 0.5, 1}, {0, 1, 0}};
    math::cspline icon_scale{{0, 0.2, 0.5, 1}, {1, 1, 1.3, 1}};
    math::cspline bar_brightness{{0, 0.2, 0.8, 1}, {1, 2, 2, 1}};
};

const curves& keyframes() { return velmora2::process_record<curves>(); }

}  // namespace

std::shared_ptr<animated_stat_bar_controller> animated_stat_bar_controller::create(params p) {
    auto c = std::make_shared<animated_stat_bar_controller>();
    auto root = engine::load_ui(p.ui);
    auto& u = c->ui;
    u.highlight = std::dynamic_pointer_cast<engine::picture>(root);
    // With a root of another type the error is logged and the root is hung under a new picture.
    // The highlight is then never null, and the parts below are still looked up from the loaded
    // root.
    if (!u.highlight) {
        engine::logs().error("ui file '" + p.ui + "': the root is not a picture");
        u.highlight = std::make_shared<engine::picture>();
        u.highlight->add_child(root);
    }
    u.hint = engine::part<engine::text_label>(*root, "hint", p.ui);
    u.progress = engine::part<velmora2::native::cash_bar>(*root, "progress", p.ui);
    u.icon = engine::part<engine::picture>(*u.progress, "icon", p.ui);
    u.text = engine::part<engine::text_label>(*u.progress, "text", p.ui);
    u.more = engine::part<engine::button>(*u.progress, "more", p.ui);
    u.more_hint = engine::part<engine::text_label>(*u.more, "more_hint", p.ui);
    u.ribbon = engine::part<engine::picture>(*u.icon, "ribbon", p.ui);
    u.modifier = engine::part<engine::text_label>(*u.ribbon, "modifier", p.ui);
    auto spacer = engine::part<engine::widget>(*u.icon, "ribbon_offset_bottom", p.ui);

    // The icon takes its texture's own size and the ribbon the same width; the spacer is 5 per
    // cent of the height, so 5 for an image 100 high.
    engine::vec2 image = engine::widget_toolkit().texture(u.icon->texture()).size;
    u.icon->set_size(image);
    u.ribbon->set_width(image.x);
    spacer->set_height(0.05 * image.y);
    u.highlight->set_width(p.width);
    double more_width = u.more->preferred_size().x;
    // The share of the bar that a full value fills, leaving out three quarters of the "more"
    // button's width. A bar 0.4 wide with a button 0.08 wide gives (0.4 - 0.06) / 0.4 = 0.85. A
    // width of 0 would divide by zero and gets 1 instead.
    c->progress_limit = p.width > 0 ? (p.width - 0.75 * more_width) / p.width : 1;

    c->display_value = std::move(p.display_value);
    c->bonus_type = std::move(p.bonus_type);
    return c;
}

void animated_stat_bar_controller::set_hint(std::string text) { ui.hint->set_text(std::move(text)); }

void animated_stat_bar_controller::set_more_hint(std::string text) { ui.more_hint->set_text(std::move(text)); }

// Draws one moment of a run, `t` being its progress. The fill is scaled by `progress_limit`: 50 of
// 200 with a limit of 0.85 sets 0.2125, and a maximum of 0 or less sets 0. The sine makes two full
// swings, so the text zooms between 0.8 and 1.2 and is back at 1 when `t` reaches 1. Without a
// display routine the text is left alone.
void animated_stat_bar_controller::show_value(double value, double max, double t) {
    if (display_value) ui.text->set_text(display_value(value, max));
    ui.progress->set_value(max > 0 ? value / max * progress_limit : 0);
    ui.progress->set_brightness(keyframes().bar_brightness(t));
    ui.text->set_zoom(1 + 0.2 * std::sin(4 * std::numbers::pi * t));
}

void animated_stat_bar_controller::on_progress_changed(double new_value, double new_max) {
    if (new_value == current_value && new_max == max_value) return;
    // Taken before the field is overwritten. This is the last target, not the number on screen, so
    // a run queued behind another starts where that one ends. The new maximum holds from the first
    // step: going from 100 of 200 to 150 of 300 starts at 100 of 300.
    double from = current_value;
    current_value = new_value;
    max_value = new_max;
    // The tweens live in this controller's queue and run only from its `update`, so they never
    // outlive it.
    anim_queue.push(anim::lerp<double>::create({.time = run_time,
                                                .from = 0.0,
                                                .to = 1.0,
                                                .property = [this, from, new_value, new_max](const double& t) {
                                                    show_value(from + t * (new_value - from), new_max, t);
                                                }}));
}

void animated_stat_bar_controller::on_modifier_changed(double factor) {
    // Stored before the branch, so the next `update` sees no difference and does not queue the
    // same change again.
    modifier = factor;
    if (factor == 0) {
        ui.ribbon->hide();
        return;
    }
    auto step = [this](const double& t) {
        // The clamp keeps the alpha within 0 to 255 whatever the curve gives between its keys; it
        // is then scaled back to the 0 to 1 that the colour takes.
        double alpha = std::clamp(255 * keyframes().highlight_opacity(t), 0.0, 255.0);
        ui.highlight->set_color(engine::color{1, 1, 1, alpha / 255});
        ui.icon->set_scale(keyframes().icon_scale(t));
    };
    auto done = [this](anim::tween&) {
        // Only a boost that still runs gets its ribbon, with the factor it has now.
        auto now = read_boost();
        if (!(now.factor > 0)) return;
        // The factor is the extra share, so 1 is added for the multiplier: 0.5 is shown as 1.5.
        ui.modifier->set_text(format::modifier(now.factor + 1));
        ui.ribbon->show();
    };
    anim_queue.push(anim::lerp<double>::create(
        {.time = highlight_time, .from = 0.0, .to = 1.0, .property = step, .on_finished = {done}}));
}

// No player, no bonus of this type or a bonus of another class all give factor 0 and no end time,
// which `update` treats as no boost. Factor and end time are asked for with one `now`, so they
// describe the same moment.
animated_stat_bar_controller::boost_state animated_stat_bar_controller::read_boost() const {
    boost_state s;
    auto p = velmora2::Player_GetInstance();
    if (!p) return s;
    auto holder = p->getBonus(bonus_type);
    auto* bonus = dynamic_cast<const velmora2::ModifierBonus*>(holder.get());
    if (!bonus) return s;
    double now = velmora2::server_time();
    s.factor = bonus->getCurrentModifierValue(now);
    s.end_time = bonus->getClosestModifierEndTime(now);
    return s;
}

void animated_stat_bar_controller::update(double dt) {
    anim_queue.update(dt);
    auto boost = read_boost();
    bool active = boost.factor > 0;
    // Factors are compared first, which also covers a start and an end. The second branch catches
    // a boost whose factor stayed the same while its nearest end moved, for example after an
    // extension. The end time is stored in both, or the next frame would queue another highlight.
    if (boost.factor != modifier) {
        modifier_end_time = boost.end_time;
        on_modifier_changed(boost.factor);
    } else if (active && boost.end_time != modifier_end_time) {
        modifier_end_time = boost.end_time;
        on_modifier_changed(boost.factor);
    }
}

}  // namespace ui::widgets
