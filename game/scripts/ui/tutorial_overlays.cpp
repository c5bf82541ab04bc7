/*
 * Builds what a tutorial lays over the screen: animated pointers and full-screen speech views.
 * Each create function runs a build_ui that makes the widgets and works out their geometry once;
 * after that update(dt) only changes their look, place and readiness for taps. The tap and swipe
 * views share a phase clock and a ring counter, and are entered in a process-wide weak list
 * through which shown_pointing_gesture finds the finger on the screen. The speech views finalize
 * themselves on a click and leave closing to whoever showed them.
 */
#include "game/scripts/ui/tutorial_overlays.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/widgets/toolkit.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal/busted_modal.hpp"
#include "game/scripts/ui/modal/police_lights.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/lib/records.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace assets = tutorial_overlay_assets;
using engine::vec2;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double ring_gap = 0.4;  // between the three rings of a phase
constexpr int rings_per_phase = 3;
constexpr double brief_line = 0.6;       // the least height of the line the character stands on
constexpr double police_gap = 0.05;      // below the police frame, and above the character
constexpr vec2 police_light_size{0.9, 0.5};
constexpr engine::color red_light = police_lights::red;
constexpr engine::color blue_light = police_lights::blue;

std::shared_ptr<engine::overlay_layer> overlay_root() {
    auto root = std::make_shared<engine::overlay_layer>();
    root->set_id("root");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    return root;
}

vec2 sprite_size(std::string_view texture) { return engine::widget_toolkit().texture(texture).size; }

// A sprite at its texture's size, turning and scaling about `pivot`, with the overlays' shadow.
std::shared_ptr<engine::overlay_sprite> sprite(std::string_view texture, vec2 pivot, std::string id) {
    auto s = std::make_shared<engine::overlay_sprite>();
    s->set_id(std::move(id));
    s->set_texture(std::string(texture));
    s->set_size(sprite_size(texture));
    s->set_pivot(pivot);
    s->set_shadow(true);
    s->set_shadow_offset(assets::shadow_offset);
    return s;
}

// Puts a sprite so that its point `tip` (fractions of its size) lies on `at`.
void place_tip(engine::overlay_sprite& s, vec2 at, vec2 tip) {
    // The origin is the sprite's unturned top left corner. When the pivot is the same point as the
    // tip, later turns and scaling leave the tip on its target. A finger of size (0.1, 0.2) put at
    // (0.5, 0.5) gets the origin (0.4712, 0.4872).
    const vec2 size = sprite_size(s.texture());
    s.set_origin(at.x - size.x * tip.x, at.y - size.y * tip.y);
}

vec2 rings_extent() { return {assets::rings_size, assets::rings_size * config().screen_ratio}; }

std::shared_ptr<engine::focus_rings> focus_rings(vec2 at) {
    auto r = std::make_shared<engine::focus_rings>();
    r->set_id("rings");
    const vec2 size = rings_extent();
    r->set_size(size);
    r->set_origin(at.x - size.x / 2, at.y - size.y / 2);
    r->set_ring_duration(assets::ring_duration);
    r->set_particle_color(engine::color{1, 1, 1, 1});
    return r;
}

// The value of t is not clamped. The callers stay within 0 to 1 because a phase's time never
// passes its duration in a frame that draws.
vec2 lerp(vec2 a, vec2 b, double t) { return a + (b - a) * t; }

std::shared_ptr<engine::image_button> full_screen_button() {
    auto b = std::make_shared<engine::image_button>();
    b->set_id("root");
    b->set_origin(0, 0);
    b->set_size(1, 1);
    return b;
}

std::shared_ptr<engine::rich_text_label> speech(std::string text, double width) {
    auto t = std::make_shared<engine::rich_text_label>();
    t->set_id("text");
    t->set_text_style(text_styles().get("tutorial_text").build());
    t->set_text(std::move(text));
    t->set_width(width);
    return t;
}

// The widest the speech may be: the screen less the side margins of the wide frame and of the
// light box inside it.
double speech_width(const engine::frame& frame, const engine::frame& box) {
    const engine::edges a = frame.margins(), b = box.margins();
    // With side margins of 0.04 on the frame and 0.02 on the box the text gets 0.88 of the screen.
    // The lower bound keeps very wide margins from giving a negative width.
    return std::max(0.0, 1.0 - a.left - a.right - b.left - b.right);
}

}  // namespace

// --- phases ---

bool overlay_phases::advance(double dt) {
    // The comparison is strict, so a time equal to the duration still belongs to the phase, and a
    // step of 0 never changes it. With a duration of 1.0, a frame going from 0.98 to 1.03 opens
    // the next phase at 0, not at 0.03. A long frame moves one phase at most. The list of
    // durations must not be empty.
    time_ += dt;
    if (time_ > durations_[phase_]) {
        phase_ = (phase_ + 1) % durations_.size();
        time_ = 0;
        return false;
    }
    return true;
}

void ring_pulses::update(double time, engine::focus_rings& rings) {
    // The count doubles as the index of the next due time: 0, 0.4, then 0.8. A late frame does not
    // lose rings at once: if the first call comes at 0.9, that frame and the two after it emit one
    // each, as long as the phase lasts. Nothing more comes until restart() is called.
    if (emitted_ < rings_per_phase && time >= emitted_ * ring_gap) {
        rings.emit();
        ++emitted_;
    }
}

// --- tap view ---

namespace {

// The pointing overlays built, newest last (weakly: the stages own them).
struct pointing_overlays {
    std::vector<std::weak_ptr<core::view>> views;

    void add(const std::shared_ptr<core::view>& v) {
        // Entries of destroyed views are dropped only here, which keeps the list from growing with
        // every step shown. The order of the rest is kept, since readers depend on the newest
        // being last.
        std::erase_if(views, [](const auto& w) { return w.expired(); });
        views.push_back(v);
    }
};
pointing_overlays& overlays() { return velmora2::process_record<pointing_overlays>(); }

// The superview test tells a view that was only built, or was taken off again, from one on a
// window. The private data is tested before it is followed.
bool shown(const core::view& v) { return !v.finalized() && v.pdata() && v.pdata()->superview() && !v.pdata()->deleted(); }

}  // namespace

// Walks the list from the newest view back and skips those that are gone or not shown, so an older
// finger is found again once a newer one is removed. Arrow views are never entered in the list and
// so never reported. A tap gives the same point twice.
std::optional<pointed_gesture> shown_pointing_gesture() {
    const auto& list = overlays().views;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto v = it->lock();
        if (!v || !shown(*v)) continue;
        if (auto* tap = dynamic_cast<tap_view*>(v.get())) return pointed_gesture{false, tap->point, tap->point};
        if (auto* swipe = dynamic_cast<swipe_view*>(v.get())) return pointed_gesture{true, swipe->from, swipe->to};
    }
    return std::nullopt;
}

std::shared_ptr<tap_view> create_tap_view(vec2 point, double angle) {
    auto v = core::view::builder<tap_view>().build(point, angle);
    overlays().add(v);
    return v;
}

engine::widget_ptr tap_view::build_ui(vec2 at, double turn) {
    angle = turn;
    root = overlay_root();
    rings = focus_rings(at);
    finger = sprite(assets::finger, assets::fingertip, "finger");
    finger->set_rotation(turn);
    root->add_child(rings);
    root->add_child(finger);
    // Sets the public point and places the finger, which has no origin until now; both widgets
    // must exist before this call.
    set_pos(at);
    return root;
}

void tap_view::set_pos(vec2 at) {
    // The stored point is what shown_pointing_gesture reports, so it has to move together with the
    // widgets. The phase clock is left alone and the animation runs on without a jump.
    point = at;
    const vec2 size = rings_extent();
    rings->set_origin(at.x - size.x / 2, at.y - size.y / 2);
    place_tip(*finger, at, assets::fingertip);
}

void tap_view::update(double dt) {
    if (!phases.advance(dt)) return;
    const double t = phases.time();
    if (phases.phase() == 0) {
        pulses_.update(t, *rings);
        finger->set_scale(1.0);
    } else {
        // The scale runs from 1.0 at t = 0 through 0.75 at 0.5 back to 1.0 at t = 1, so it joins
        // the resting scale of the other phase without a step.
        finger->set_scale((t - 0.5) * (t - 0.5) + 0.75);
        // Repeated in every frame of the press, which has the count at 0 when the ring phase comes
        // round again.
        pulses_.restart();
    }
}

// --- swipe view ---

std::shared_ptr<swipe_view> create_swipe_view(vec2 spoint, vec2 epoint, double angle) {
    auto v = core::view::builder<swipe_view>().build(spoint, epoint, angle);
    overlays().add(v);
    return v;
}

engine::widget_ptr swipe_view::build_ui(vec2 start, vec2 end, double turn) {
    from = start;
    to = end;
    angle = turn;
    root = overlay_root();
    rings = focus_rings(start);
    arrow = sprite(assets::arrow, assets::arrow_tip, "arrow");
    finger = sprite(assets::finger, assets::fingertip, "finger");
    finger->set_rotation(turn);
    root->add_child(rings);
    root->add_child(arrow);
    root->add_child(finger);

    // The arrow points along the swipe.
    const vec2 d = end - start;
    const double length = std::hypot(d.x, d.y);
    // Two equal points have no direction; the arrow then points right and the division by zero is
    // avoided.
    const vec2 r = length > 0 ? vec2{d.x / length, d.y / length} : vec2{1, 0};
    const double a = std::acos(std::clamp(r.x, -1.0, 1.0));
    // Angles grow anticlockwise while y grows downwards, and acos covers only the upper half turn.
    // A swipe along (0.3, -0.4) has r = (0.6, -0.8) and an angle of about 0.927; along (0.3, 0.4)
    // it becomes 2 pi - 0.927, about 5.356.
    arrow_angle = r.y <= 0 ? a : 2 * pi - a;
    arrow->set_rotation(arrow_angle);
    const vec2 size = sprite_size(assets::arrow);
    const double ratio = config().screen_ratio;
    // The subtracted width and half height bring the arrow's tip, its pivot, to the chosen point.
    // At the start the tip lies one arrow length ahead, so the tail is on the start point; at the
    // end it lies half a length ahead, so the arrow's middle is on the end point. For a swipe to
    // the right with an arrow 0.1 wide, the tip goes from start.x + 0.1 to end.x + 0.05.
    arrow_start = start + vec2{-size.x + r.x * size.x, -size.y * 0.5 + r.y * size.x * ratio};
    arrow_end = end + vec2{-size.x + r.x * size.x * 0.5, -size.y * 0.5 + r.y * size.x * ratio * 0.5};
    arrow->set_origin(arrow_start);

    // Comes last because the first phase reads the points and widgets set above; it leaves the
    // arrow and rings hidden and the finger at opacity 0.
    update(0);
    return root;
}

void swipe_view::update(double dt) {
    // In the frame that changes phase nothing is drawn anew, so the widgets keep the look of the
    // frame before.
    if (!phases.advance(dt)) return;
    const double t = phases.time();
    switch (phases.phase()) {
    case 0:
        arrow->hide();
        rings->hide();
        finger->show();
        place_tip(*finger, from, assets::fingertip);
        finger->set_scale(1.0);
        finger->set_opacity(t / 0.3);
        pulses_.restart();
        break;
    case 1:
        // The finger's opacity is not touched here; it keeps the last value of the fade, which may
        // be just short of 1 until the next phase sets it.
        arrow->show();
        rings->show();
        pulses_.update(t, *rings);
        arrow->set_opacity(t / 1.0);
        arrow->set_origin(lerp(arrow_start, arrow_end, t / 2.0));
        break;
    case 2:
        arrow->show();
        finger->show();
        rings->show();
        place_tip(*finger, lerp(from, to, t / 1.0), assets::fingertip);
        finger->set_opacity(1);
        // The factor is chosen so that the scale is 1.0 at t = 0, as in the phases before. It
        // falls to 0.8 at 0.75 and is back to about 0.82 at t = 1.
        finger->set_scale((1 - 0.8) / (0.75 * 0.75) * (t - 0.75) * (t - 0.75) + 0.8);
        // Starts at one half, where the phase before stopped, so the arrow's path has no break.
        arrow->set_origin(lerp(arrow_start, arrow_end, (t + 1.0) / 2.0));
        arrow->set_opacity(1 - t);
        break;
    default:
        arrow->hide();
        finger->hide();
        break;
    }
}

// --- arrow view ---

std::shared_ptr<arrow_view> create_arrow_view(vec2 point, double angle) {
    return core::view::builder<arrow_view>().build(point, angle);
}

engine::widget_ptr arrow_view::build_ui(vec2 at, double turn) {
    point = at;
    angle = turn;
    root = overlay_root();
    arrow = sprite(assets::arrow, assets::arrow_tip, "arrow");
    arrow->set_rotation(turn);
    root->add_child(arrow);
    const vec2 size = sprite_size(assets::arrow);
    // Puts the middle of the arrow's right edge, its tip and pivot, on the point.
    origin = at - vec2{size.x, size.y * 0.5};
    update(0);
    return root;
}

void arrow_view::update(double dt) {
    elapsed += dt;
    const double w = sprite_size(assets::arrow).x;
    // The offset points backwards from the arrow's direction, a quarter of its width long. The
    // minus sign is there because y grows downwards, and the ratio turns a width into a height.
    // For angle 0 it is a plain shift to the left by 0.25 w.
    const vec2 m{0.25 * w * std::cos(pi + angle), -0.25 * w * std::sin(pi + angle) * config().screen_ratio};
    // The cosine factor is 1 at elapsed 0, 0 at 0.3 s and 1 again at 0.6 s, so the arrow starts
    // drawn back and touches the point in the middle of each cycle.
    arrow->set_origin(origin + m * ((std::cos(elapsed * pi / bob_time) + 1) / 2));
}

// --- brief view ---

std::shared_ptr<brief_view> create_brief_view(std::string name, std::string text, std::string image_id) {
    return core::view::builder<brief_view>().build(std::move(name), std::move(text), std::move(image_id));
}

engine::widget_ptr brief_view::build_ui(std::string name, std::string text, std::string image_id) {
    const auto& cfg = config();
    ui.root = full_screen_button();
    ui.root->disable();

    ui.character = std::make_shared<engine::picture>();
    ui.character->set_id("character");
    ui.character->set_texture(std::move(image_id));
    ui.root->add_child(ui.character);

    ui.frame = build_wide_frame();
    auto column = build_dialog_column();
    ui.frame->set_layout(column);
    ui.root->add_child(ui.frame);

    ui.text_box = parts::light_box("text_box");
    auto rows = std::make_shared<engine::vertical_layout>();
    rows->set_spacing(cfg.vspacing);
    ui.text_box->set_layout(rows);
    column->add_widget(ui.text_box);

    ui.name = parts::label("name", "modal_character_name", std::move(name));
    rows->add_widget(ui.name);
    // Both frames must exist by now, as their margins set the width of the speech.
    ui.text = speech(std::move(text), speech_width(*ui.frame, *ui.text_box));
    rows->add_widget(ui.text);
    ui.hint = parts::label("hint", "modal_character_name", engine::messages().lookup(assets::hint_key));
    ui.hint->set_text_alignment(engine::align::hcenter | engine::align::vcenter);
    ui.hint->set_hsize_policy(engine::size_policy::maximum);
    rows->add_widget(ui.hint);

    // The character stands on the line, the frame hangs from it.
    const vec2 c = ui.character->preferred_size();
    const double y = std::max(brief_line, c.y);
    ui.character->set_origin((1 - c.x) * 0.5, y - c.y);
    ui.character->set_size(c);
    ui.frame->set_width(1);
    const double h = ui.frame->preferred_size().y;
    ui.frame->set_origin(0, y);
    ui.frame->set_size(1, h);

    std::weak_ptr<brief_view> weak = std::static_pointer_cast<brief_view>(shared_from_this());
    // The view keeps the connection, and the handler holds the view weakly, so the two do not keep
    // each other alive.
    keep(ui.root->clicked.connect_scoped(util::bind_weak(weak, [](brief_view& self, engine::button&) { self.finalize(); })));
    update(0);
    return ui.root;
}

void brief_view::update(double dt) {
    counter += counter_rate * dt;
    if (!taking_taps()) {
        // The hint is made transparent, not hidden: its row was counted when the frame's height
        // was measured at build, and the frame is not laid out again here.
        ui.hint->set_color(engine::color{1, 1, 1, 0});
        ui.root->disable();
        return;
    }
    ui.root->enable();
    // At counter 1 the alpha is 0.5 and the zoom 1; at 1.5 they are 1 and 1.1. A full pulse takes
    // one unit of the counter, which is two thirds of a second.
    const double a = 0.75 - 0.25 * std::cos(2 * pi * (counter - std::floor(counter)));
    ui.hint->set_color(engine::color{1, 1, 1, a});
    ui.hint->set_zoom(1 + 0.2 * (std::max(0.5, a) - 0.5));
}

// --- police brief view ---

std::shared_ptr<brief_police_view> create_brief_police_view(std::string name, std::string text, std::string image_id) {
    return core::view::builder<brief_police_view>().build(std::move(name), std::move(text), std::move(image_id));
}

engine::widget_ptr brief_police_view::build_ui(std::string name, std::string text, std::string image_id) {
    ui.root = full_screen_button();

    auto light = [this](std::string id, engine::color colour) {
        auto p = std::make_shared<engine::picture>();
        p->set_id(std::move(id));
        p->set_texture(std::string(assets::police_light));
        p->set_mode(engine::picture_mode::stretch);
        p->set_size(police_light_size);
        p->set_color(colour);
        ui.root->add_child(p);
        return p;
    };
    ui.red_light = light("light_red", red_light);
    ui.blue_light = light("light_blue", blue_light);

    ui.character = std::make_shared<engine::picture>();
    ui.character->set_id("character");
    ui.character->set_texture(std::move(image_id));
    ui.root->add_child(ui.character);

    ui.frame = build_wide_frame();
    auto column = build_dialog_column();
    ui.frame->set_layout(column);
    dialog_title_look look;
    look.icon = std::string(assets::police_icon);
    look.backlight = std::string(assets::police_backlight);
    look.title = std::string(assets::police_title);
    auto title = build_dialog_title_row(look);
    ui.title = title.title;
    column->add_layout(title.row);
    column->add_widget(parts::separator("separator"));
    auto box = parts::light_box("text_box");
    auto rows = std::make_shared<engine::vertical_layout>();
    box->set_layout(rows);
    ui.name = parts::label("name", "modal_character_name", std::move(name));
    rows->add_widget(ui.name);
    ui.text = speech(std::move(text), speech_width(*ui.frame, *box));
    rows->add_widget(ui.text);
    column->add_widget(box);
    column->add_widget(parts::separator("separator_bottom"));
    ui.root->add_child(ui.frame);

    // The frame from its top line down, the character standing on that line.
    ui.frame->set_width(1);
    const double h = ui.frame->preferred_size().y;
    // A frame 0.3 high leaves the line at 0.6; one 0.45 high lifts it to 0.5, which keeps the gap
    // free at the bottom of the screen.
    const double y = std::min(brief_line, 1 - h - police_gap);
    ui.frame->set_origin(0, y);
    ui.frame->set_size(1, h);
    const vec2 c = ui.character->preferred_size();
    // The character gives way to the frame. With the line at 0.5, a picture of (0.4, 0.8) shrinks
    // to a height of 0.45 and a width of 0.225. It is never enlarged, and a line above the gap
    // gives the height 0, not a negative one.
    const double ch = std::max(0.0, std::min(y - police_gap, c.y));
    // The test avoids dividing by zero for a picture without height.
    const double cw = c.y > 0 ? c.x * ch / c.y : 0;
    const vec2 at{(1 - cw) * 0.5, y - ch};
    ui.character->set_origin(at);
    ui.character->set_size(cw, ch);
    ui.character->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    ui.character->set_mode(engine::picture_mode::stretch);
    // The lights are placed from the scaled character's corner, so they must follow its layout.
    ui.red_light->set_origin(at.x - 0.27, at.y);
    ui.blue_light->set_origin(at.x + 0.15, at.y + 0.04);

    std::weak_ptr<brief_police_view> weak = std::static_pointer_cast<brief_police_view>(shared_from_this());
    keep(ui.root->clicked.connect_scoped(util::bind_weak(weak, [](brief_police_view& self, engine::button&) { self.finalize(); })));
    // The blinking runs only through lights_, which update() drives; the two pictures must exist
    // before they are bound.
    lights_.bind(busted_modal::lights_key, police_lights{ui.red_light, ui.blue_light}.blink());
    update(0);
    return ui.root;
}

void brief_police_view::update(double dt) { lights_.update(dt); }

}  // namespace ui
