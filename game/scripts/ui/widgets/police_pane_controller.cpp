/*
 * Drives the police pane from a per-frame `update`, which reads the player's exposure and
 * protection bonus, writes the widgets directly and queues tweens when the shield's state changes.
 * `create` loads the layout and measures the padding that the bar's arithmetic relies on. The
 * remembered level, shield flag and end time let `update` tell a change from a steady state. The
 * tweens capture widgets rather than the controller, and a swap and a highlight queued together
 * play one after the other.
 */
#include "game/scripts/ui/widgets/police_pane_controller.hpp"

#include <array>
#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/ui_loader.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/lib/math.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/ui/format.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"

namespace ui::widgets {

namespace {

constexpr const char* protection_bonus = "PoliceProtectionBonus";
constexpr std::array<std::string_view, 4> level_keys = {"KEY_STATUS_SAFE", "KEY_STATUS_SUSPICIOUS",
                                                        "KEY_STATUS_ALERT", "KEY_STATUS_DANGER"};

// One record shared by all panes. Its order follows `level_keys`, so index 0 holds the word of
// level 1.
struct level_words {
    std::array<std::string, 4> words;
};

level_words& words() { return velmora2::process_record<level_words>(); }

void load_step() {
    auto& w = words();
    for (std::size_t i = 0; i < level_keys.size(); ++i) w.words[i] = engine::messages().lookup(level_keys[i]);
}

// The keyframe curves, t from 0 to 1.
const math::cspline& slide_curve() {
    // The first list holds the times and the second the values at them. The slide starts slowly,
    // with a tenth of the way done after a fifth of the time.
    static const math::cspline c({0.0, 0.2, 0.4, 1.0}, {0.0, 0.1, 0.4, 1.0});
    return c;
}
const math::cspline& rays_curve() {
    // The rays' scale climbs from 0.4 to 2.8 at half time, 0.35 s into the highlight, and falls
    // back to 0.4.
    static const math::cspline c({0.0, 0.2, 0.5, 0.7, 1.0}, {0.4, 1.6, 2.8, 2.6, 0.4});
    return c;
}
const math::cspline& shield_curve() {
    // Begins and ends at 1.0, so the shield is back at its normal size when the highlight is over.
    static const math::cspline c({0.0, 0.2, 0.5, 1.0}, {1.0, 1.3, 1.1, 1.0});
    return c;
}

// The tween itself only carries a value from 0 to 1; each `step` puts it through its own curve.
anim::tween_ptr progress(double time, std::function<void(const double&)> step, anim::finish_routines then = {}) {
    anim::lerp<double>::params p;
    p.time = time;
    p.from = 0.0;
    p.to = 1.0;
    p.property = std::move(step);
    p.on_finished = std::move(then);
    return anim::lerp<double>::create(std::move(p));
}

}  // namespace

constexpr util::module_definition police_pane_controller_module{"ui/widgets/police_pane_controller", &load_step};

const std::string& police_level_word(int level) {
    // Has to come before `words()` is read, since the module's step is what fills the record.
    util::require(police_pane_controller_module);
    // Static because the function returns a reference, which must stay valid for an out-of-range
    // level too.
    static const std::string none;
    if (level < 1 || level > static_cast<int>(level_keys.size())) return none;
    return words().words[static_cast<std::size_t>(level - 1)];
}

std::shared_ptr<police_pane_controller> police_pane_controller::create() {
    util::require(police_pane_controller_module);
    auto c = std::make_shared<police_pane_controller>();
    engine::widget_ptr loaded = engine::load_ui(layout_file);
    auto& u = c->ui;
    // The file's root is the pane itself; a file that cannot be read leaves an empty root and
    // stand-ins for the parts, so the panel still builds.
    u.root = loaded;
    u.heat_pane = engine::part<engine::widget>(*loaded, "heat_pane", layout_file);
    u.exposure = engine::part<velmora2::native::police_exposure_bar>(*loaded, "exposure", layout_file);
    u.heat_drop = engine::part<engine::button>(*loaded, "heat_drop", layout_file);
    u.bust_hint = engine::part<engine::text_label>(*loaded, "bust_hint", layout_file);
    u.heat_icon = engine::part<engine::picture>(*loaded, "heat_icon", layout_file);
    u.cooldown_pane = engine::part<engine::widget>(*loaded, "cooldown_pane", layout_file);
    u.cooldown_timer = engine::part<engine::text_label>(*loaded, "cooldown_timer", layout_file);
    u.shield_pane = engine::part<engine::button>(*loaded, "shield_pane", layout_file);
    u.shield_ico = engine::part<engine::picture>(*loaded, "shield_ico", layout_file);
    u.shield_timer = engine::part<engine::text_label>(*loaded, "shield_timer", layout_file);
    u.rays = engine::part<engine::picture>(*loaded, "rays", layout_file);

    // The pane starts in the heat state, matching `shield_active` = false. If a protection is
    // already running, the first `update` sees the difference and queues the swap.
    u.cooldown_pane->hide();
    u.shield_pane->hide();
    u.shield_pane->disable();
    u.rays->hide();

    // A button 0.1 wide gives p = 0.095. An icon 0.04 by 0.05 is then offset by 0.055 across and
    // 0.005 upwards.
    const double p = 0.95 * u.heat_drop->preferred_size().x;
    c->exposure_padding = p;
    const engine::vec2 icon = u.heat_icon->preferred_size();
    u.heat_icon->set_offset({p - icon.x, -icon.y / 10});
    return c;
}

// With a width of 0.5 and a padding of 0.05, a heat of 0.25 gives (0.05 + 0.4 * 0.25) / 0.5 = 0.3.
// The heat is not clamped, and the width must not be 0, which the callers check.
double police_pane_controller::eval_exposure_bar_display_value(double heat_value, double padding, double bar_width) {
    return (padding + (bar_width - 2 * padding) * heat_value) / bar_width;
}

// With the same width and padding, a delta of 0.25 gives 0.4 * 0.25 / 0.5 = 0.2, exactly the
// distance between the display values of heat 0 (0.1) and heat 0.25 (0.3).
double police_pane_controller::eval_exposure_bar_display_delta_value(double delta, double padding,
                                                                     double bar_width) {
    return (bar_width - 2 * padding) * delta / bar_width;
}

// The queue advances before the player is looked up, so running animations finish even without
// one. Tweens queued further down get their first step in the next call.
void police_pane_controller::update(double dt) {
    anim_queue.update(dt);
    velmora2::player_ptr player = velmora2::Player_GetInstance();
    if (!player.get()) return;

    const double now = velmora2::server_time();
    velmora2::PoliceExposurePtr exposure = player->getPoliceExposure();
    if (exposure.get()) {
        const double cooldown = exposure->getCooldownTime(now);
        const double heat = exposure->getHeatValue(now);
        const int level = velmora2::PoliceExposure::getHeatLevel(heat);
        if (cooldown > 0) {
            ui.cooldown_pane->show();
            ui.cooldown_timer->set_text(format::duration_string(cooldown));
        } else {
            ui.cooldown_pane->hide();
        }
        // `heat_level` starts empty, which differs from every level, so the first pass always sets
        // the word.
        if (heat_level != level) {
            ui.bust_hint->set_text(police_level_word(level));
            heat_level = level;
        }
        const double width = ui.exposure->size().x;
        // The bar can have no width yet, and the display value divides by it.
        if (width > 0) ui.exposure->set_heat(eval_exposure_bar_display_value(heat, exposure_padding, width));
    }

    bool running = false;
    std::optional<double> end_time;
    velmora2::BonusPtr bonus = player->getBonus(protection_bonus);
    // The cast gives null both for a missing bonus and for one of another type. `running` then
    // stays false and `end_time` empty.
    if (const auto* protection = dynamic_cast<const velmora2::PoliceProtectionBonus*>(bonus.get())) {
        end_time = protection->getEndTime();
        running = protection->getStartTime() <= now && now <= protection->getEndTime();
    }

    // Only a change of state queues a swap. The end time is compared only while the shield stays
    // up, so an activation, which queues its own highlight, does not get a second one.
    if (running != shield_active) {
        if (running) {
            queue_shield_activated();
            queue_highlight();
        } else {
            queue_shield_expired();
        }
        shield_active = running;
    } else if (shield_active && end_time != shield_expires_at) {
        queue_highlight();
    }
    shield_expires_at = end_time;
    // `running` is only set together with `end_time`, so the optional holds a value here.
    if (running) ui.shield_timer->set_text(format::duration_string(*end_time - now));
}

// Turns points into a fraction of the full bar, then into the bar's scale: 30 of 200 points are
// 0.15, which on a bar 0.5 wide with padding 0.05 shows as 0.12. Without an exposure, a maximum
// above 0 or a bar width, the preview is set to 0.
void police_pane_controller::set_heat_delta(double delta) {
    velmora2::player_ptr player = velmora2::Player_GetInstance();
    if (!player.get()) return;
    velmora2::PoliceExposurePtr exposure = player->getPoliceExposure();
    const double max_points = exposure.get() ? exposure->getMaxPoints() : 0;
    const double fraction = max_points > 0 ? delta / max_points : 0;
    const double width = ui.exposure->size().x;
    ui.exposure->set_heat_delta(width > 0 ? eval_exposure_bar_display_delta_value(fraction, exposure_padding, width)
                                          : 0);
}

// Going from 1 to 0 runs the same curve backwards, so the pane returns the way it left. At a curve
// value of 0.4 and a height of 0.2, the offset is -0.08.
anim::tween_ptr police_pane_controller::slide(double from, double to, double pane_height,
                                              anim::finish_routines then) {
    engine::widget_ptr root = ui.root;
    return progress(
        slide_time,
        [root, from, to, pane_height](const double& t) {
            root->set_offset({0, -slide_curve()(math::lerp(from, to, t)) * pane_height});
        },
        std::move(then));
}

void police_pane_controller::queue_shield_activated() { queue_swap(true); }

void police_pane_controller::queue_shield_expired() { queue_swap(false); }

void police_pane_controller::queue_swap(bool shield_in) {
    // The height is read when the swap is queued, not when it plays, and both slides use it.
    const double h = ui.root->size().y;
    // The pane outlives its queue's tweens only through the widgets they move; a swap step
    // captures the widgets, never the controller.
    auto shown = shield_in ? engine::widget_ptr(ui.shield_pane) : ui.heat_pane;
    auto hidden = shield_in ? ui.heat_pane : engine::widget_ptr(ui.shield_pane);
    anim::container_params seq;
    // The exchange runs as the first slide finishes, when the pane is a full height away, so it is
    // not seen. Disabling the hidden part as well as hiding it keeps the two buttons' states in
    // step with what is shown.
    seq.children = {slide(0, 1, h,
                          {[shown, hidden](anim::tween&) {
                              hidden->hide();
                              hidden->disable();
                              shown->show();
                              shown->enable();
                          }}),
                    slide(1, 0, h)};
    anim_queue.push(anim::sequence::create(std::move(seq)));
}

// The rays are shown from within the step, not here, because the highlight may wait in the queue
// behind a swap and they would otherwise appear too early.
void police_pane_controller::queue_highlight() {
    auto rays = ui.rays;
    auto shield = ui.shield_pane;
    anim_queue.push(progress(
        highlight_time,
        [rays, shield](const double& t) {
            rays->show();
            rays->set_scale(rays_curve()(t));
            shield->set_scale(shield_curve()(t));
        },
        {[rays](anim::tween&) { rays->hide(); }}));
}

}  // namespace ui::widgets
