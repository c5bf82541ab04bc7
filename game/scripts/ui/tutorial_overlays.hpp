#pragma once
// The tutorial overlays (ui/tutorial_overlays): what the stages of a tutorial show the player.
// Two kinds:
//
// - pointing overlays, which show a finger (and for a swipe an arrow) with pulsing focus rings
//   over the control the player must use: `create_tap_view`, `create_swipe_view` and
//   `create_arrow_view`. Each is a full-screen transparent layer (origin (0, 0), size (1, 1))
//   that takes no touches of its own: the stage's touch filter (velmora2/tutorial.hpp) decides
//   what the player can touch. A stage adds it over everything with the root window's
//   `add_subview` (or over a window it shows as a modal view) and takes it away with
//   `remove_subview`;
// - speech modals, in which a game character says one line of the tutorial:
//   `create_brief_view` and `create_brief_police_view`. A stage installs a delegate whose
//   `finished` closes the modal view (and, as a rule, calls `next_stage`) and shows it with
//   `show_modal_view` over a blurred background. A tap finalizes it (the brief view only once
//   its first two thirds of a second are over); it never closes itself.
//
// Each builder builds a view with the view framework and returns it without showing it; the
// framework calls `update(dt)` every frame while it is shown. Positions and sizes are fractions
// of the screen in root coordinates, angles radians, and a width fraction times
// `config().screen_ratio` is as long as the same height fraction.
//
// Pieces
//   finger  an overlay sprite "ui/tutorial/tutorial_finger_ill:filtered" at its sprite size,
//           shadow (4, 4), pivot (0.288, 0.064) of its size (the fingertip), placed with the
//           fingertip on its point and turned by the given angle about the pivot;
//   arrow   an overlay sprite "ui/tutorial/tutorial_arrow:filtered" at its sprite size,
//           shadow (4, 4), pivot (1.0, 0.5);
//   rings   a focus-ring emitter of size (0.25, 0.25 x screen ratio) centred on the point,
//           rings of 0.6 s, white; each emit starts one ring.
//   phases  the tap and swipe views run a cycle of phase durations: every frame adds dt to
//           the phase's time; a time past the phase's duration moves to the next phase (after
//           the last, the first) at time 0 and changes nothing else that frame, so overshoot
//           is lost.
//
// Tap view (phases 1.0 s, 1.0 s): in phase 1 the rings are emitted when the time first reaches
// 0.0, 0.4 and 0.8 s (at most one a frame) and the finger's scale is 1; in phase 2 the finger
// presses, scale (t - 0.5)^2 + 0.75, and the ring count starts again. No update runs at build:
// the first comes with the first frame it is shown.
//
// Swipe view (phases 0.3, 1.0, 1.0, 0.5 s), with r the unit direction from the start to the
// end point, the arrow turned to acos(r.x) when r.y <= 0, else 2 pi - acos(r.x), its path from
// start + (-w + r.x w, -h/2 + r.y w ratio) to end + (-w + r.x w/2, -h/2 + r.y w ratio / 2) (w, h
// the arrow's size) and the finger's from start to end:
//   1. arrow and rings hidden; the finger at the start, scale 1, fading in (t / 0.3); the ring
//      count starts again;
//   2. arrow and rings shown; rings at 0.0, 0.4 and 0.8 s; the arrow fades in (t / 1.0) over
//      the first half of its path (t / 2);
//   3. the finger moves over its path (t / 1.0), opaque, scale 0.2 / 0.75^2 (t - 0.75)^2 + 0.8;
//      the arrow moves over the second half ((t + 1) / 2) fading out (1 - t);
//   4. arrow and finger hidden, rings as they were.
// One update with dt 0 runs at build.
//
// Brief view: a full-screen image button (disabled) holding the character picture and the wide
// frame "ui/modal_wide_window:filtered" (margins 2 hspacing, 2 vspacing) whose column holds the
// light box "ui/frame_modal_light:filtered" (half its own left and top borders as margins) with,
// one vspacing apart, the speaker (`modal_character_name`), the speech (a rich text in
// `tutorial_text`, at most 1 minus both frames' side margins wide) and the hint
// `KEY_TUTORIAL_TAP_TO_CONTINUE` (`modal_character_name`, centred). The line y = max(0.6, the
// character's height): the character stands centred on it at its preferred size, the frame
// spans the width below it at its preferred height. Its counter t grows by 1.5 dt a frame: while
// t < 1 the hint is invisible and the button disabled (taps do nothing); from the first frame
// with t >= 1 the button takes taps and the hint pulses, a = 0.75 - 0.25 cos(2 pi frac(t)), white
// at alpha a, zoom 1 + 0.2 (max(0.5, a) - 0.5). A click finalizes the view. One update with dt
// 0 runs at build.
//
// Police brief view: a full-screen image button, enabled at once (a tap in its first frame
// finalizes it), holding the two lights "ui/backlight_modal_large:filtered" (0.9 x 0.5,
// stretched), the character, and the wide frame with a title row (the backlit "ui/ico_busted:
// filtered" on "ui/backlight_busted:filtered", "Busted!" in `modal_window_title`), a gold
// separator, the light box with the speaker and the speech, and a second separator. The frame's
// top y = min(0.6, 1 - its height - 0.05); the character, scaled to the height min(y - 0.05, its
// preferred height) with its aspect kept, stands centred with its bottom on y; the red light at
// (character x - 0.27, character y), the blue one at (character x + 0.15, character y + 0.04).
// The lights blink as the bust screen's do (its `police_lights`): sweeps of 0.5 s from 255 to
// 0 and back for ever, the left light at alpha v, the right at 255 - v, each changing colour
// while it is dark. One update with dt 0 runs at build.
//
// Arrow view (no stage uses it): the arrow at point - (w, h/2), turned by the angle about its
// pivot, bobbing every 0.6 s towards the point: origin + m (cos(elapsed pi / 0.3) + 1) / 2, with
// m = (0.25 w cos(pi + angle), -0.25 w sin(pi + angle) ratio).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

namespace tutorial_overlay_assets {
inline constexpr std::string_view finger = "ui/tutorial/tutorial_finger_ill:filtered";
inline constexpr std::string_view arrow = "ui/tutorial/tutorial_arrow:filtered";
inline constexpr std::string_view hint_key = "KEY_TUTORIAL_TAP_TO_CONTINUE";
inline constexpr std::string_view police_title = "Busted!";
inline constexpr std::string_view police_icon = "ui/ico_busted:filtered";
inline constexpr std::string_view police_backlight = "ui/backlight_busted:filtered";
inline constexpr std::string_view police_light = "ui/backlight_modal_large:filtered";
// The fingertip within the finger picture, and the arrow's tip, in fractions of their size.
inline constexpr engine::vec2 fingertip{0.288, 0.064};
inline constexpr engine::vec2 arrow_tip{1.0, 0.5};
inline constexpr engine::vec2 shadow_offset{4, 4};
inline constexpr double rings_size = 0.25;  // of the width; the height is as long
inline constexpr double ring_duration = 0.6;
}  // namespace tutorial_overlay_assets

// The phase cycle of the pointing overlays (see above).
class overlay_phases {
public:
    explicit overlay_phases(std::vector<double> durations) : durations_(std::move(durations)) {}
    // Adds dt; false when the frame moved to the next phase (nothing else is done then).
    bool advance(double dt);
    std::size_t phase() const { return phase_; }  // from 0
    double time() const { return time_; }

private:
    std::vector<double> durations_;
    std::size_t phase_ = 0;
    double time_ = 0;
};

// The ring pulses of one phase: due at 0.0, 0.4 and 0.8 s, at most one a frame.
class ring_pulses {
public:
    void restart() { emitted_ = 0; }
    void update(double time, engine::focus_rings& rings);

private:
    int emitted_ = 0;
};

class tap_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.tap_view";
    static constexpr double phase_time = 1.0;

    engine::widget_ptr build_ui(engine::vec2 point, double angle);
    void update(double dt) override;
    // Moves the rings and the finger to a new point.
    void set_pos(engine::vec2 point);

    engine::vec2 point;
    double angle = 0;
    std::shared_ptr<engine::overlay_layer> root;
    std::shared_ptr<engine::focus_rings> rings;
    std::shared_ptr<engine::overlay_sprite> finger;
    overlay_phases phases{{phase_time, phase_time}};

private:
    ring_pulses pulses_;
};

class swipe_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.swipe_view";

    engine::widget_ptr build_ui(engine::vec2 from, engine::vec2 to, double angle);
    void update(double dt) override;

    engine::vec2 from, to;
    double angle = 0;
    // The arrow's turn, and its path's two ends (origins of the arrow).
    double arrow_angle = 0;
    engine::vec2 arrow_start, arrow_end;
    std::shared_ptr<engine::overlay_layer> root;
    std::shared_ptr<engine::focus_rings> rings;
    std::shared_ptr<engine::overlay_sprite> arrow;
    std::shared_ptr<engine::overlay_sprite> finger;
    overlay_phases phases{{0.3, 1.0, 1.0, 0.5}};

private:
    ring_pulses pulses_;
};

class arrow_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.arrow_view";
    static constexpr double bob_time = 0.3;

    engine::widget_ptr build_ui(engine::vec2 point, double angle);
    void update(double dt) override;

    engine::vec2 point;
    double angle = 0;
    engine::vec2 origin;  // where the arrow rests
    double elapsed = 0;
    std::shared_ptr<engine::overlay_layer> root;
    std::shared_ptr<engine::overlay_sprite> arrow;
};

class brief_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.brief_view";
    // The counter's speed: taps are taken once it reaches 1, after 2/3 s.
    static constexpr double counter_rate = 1.5;

    engine::widget_ptr build_ui(std::string name, std::string text, std::string image_id);
    void update(double dt) override;
    // Taps are taken (the first 2/3 s are over).
    bool taking_taps() const { return counter >= 1; }

    double counter = 0;
    struct ui_record {
        std::shared_ptr<engine::image_button> root;
        std::shared_ptr<engine::picture> character;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::frame> text_box;
        std::shared_ptr<engine::text_label> name;
        std::shared_ptr<engine::rich_text_label> text;
        std::shared_ptr<engine::text_label> hint;
    } ui;
};

class brief_police_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.brief_police_view";

    engine::widget_ptr build_ui(std::string name, std::string text, std::string image_id);
    void update(double dt) override;

    struct ui_record {
        std::shared_ptr<engine::image_button> root;
        std::shared_ptr<engine::picture> red_light;
        std::shared_ptr<engine::picture> blue_light;
        std::shared_ptr<engine::picture> character;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::text_label> name;
        std::shared_ptr<engine::rich_text_label> text;
    } ui;
    const animations::factory& lights() const { return lights_; }

private:
    animations::factory lights_;
};

// The builders (`create_tap_view` and so on of the tutorial machine). `text` is mark-up;
// `name` and `text` are finished texts, `image_id` a texture id.
std::shared_ptr<tap_view> create_tap_view(engine::vec2 point, double angle);
std::shared_ptr<swipe_view> create_swipe_view(engine::vec2 spoint, engine::vec2 epoint, double angle);
std::shared_ptr<brief_view> create_brief_view(std::string name, std::string text, std::string image_id);
std::shared_ptr<brief_police_view> create_brief_police_view(std::string name, std::string text, std::string image_id);
std::shared_ptr<arrow_view> create_arrow_view(engine::vec2 point, double angle);

// What the finger on the screen asks the player to do: the newest tap or swipe view still shown
// over a window, as a tap at `from` or a swipe from `from` to `to`; none while no finger is
// shown. The developer's console (`tap finger`) and the tests play a tutorial by it.
struct pointed_gesture {
    bool swipe = false;
    engine::vec2 from, to;
};
std::optional<pointed_gesture> shown_pointing_gesture();

}  // namespace ui
