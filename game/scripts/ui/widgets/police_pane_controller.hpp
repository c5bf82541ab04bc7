#pragma once
// `ui.widgets.police_pane_controller`: the police pane of the status panel. It shows the
// player's heat on the police exposure bar with the level word, the cool-down time while heat
// cools, and a preview of the extra heat a deal being edited would add; while a bust protection
// runs, the heat part gives way to a protection shield with its countdown.
//
// The status panel creates one pane, adds `ui.root` to its top row, connects the clicks of
// `ui.heat_drop` and `ui.shield_pane` itself (the pane connects nothing and holds no
// subscription), and calls `update(dt)` every frame; the main screen's deal editor sends
// `set_heat_delta` through the panel.
//
// Each update reads, at the current server time, the player's police exposure (cool-down,
// heat value, level) and the bonus "PoliceProtectionBonus", which counts as running while
// start <= now <= end, both ends included. The shield's changes play through the pane's own
// tween queue, one after another:
//   - activation (1.0 s): the pane slides up out of sight and back, the heat part swapped for
//     the shield halfway; then the highlight;
//   - highlight (0.7 s): light rays behind the shield grow and shrink, the shield pulses;
//     played again alone when the protection's end time changes while the shield shows;
//   - expiry (1.0 s): the same slide, swapping the shield back for the heat part.
// Without a player object the queue still plays and nothing else changes.
//
// The bar's fill runs between a padding p at both ends: heat 0 shows p / W of the bar, heat 1
// leaves p / W empty at the far end (W the bar's width, read at each update); the heat preview
// has the same scale without the offset.

#include <memory>
#include <optional>

#include "engine/widgets/button.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/anim/queue.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "native/widgets/bars.hpp"

namespace ui::widgets {

class police_pane_controller {
public:
    // The layout file of the pane.
    static constexpr const char* layout_file = "ui/police_exposure_pane.ui";

    // Loads the layout, hides the cool-down part, hides and disables the shield, and places
    // the heat icon at the start of the bar's fill.
    static std::shared_ptr<police_pane_controller> create();

    // The per-frame step with the elapsed seconds.
    void update(double dt);
    // Extra heat in heat points (the deal editor's units times the commodity's heat raise);
    // 0 removes the preview. Nothing while there is no player object.
    void set_heat_delta(double delta);

    // The bar's display value of a heat value 0..1: (p + (W - 2p) * heat) / W.
    static double eval_exposure_bar_display_value(double heat_value, double padding, double bar_width);
    // The bar's display value of a heat delta given as a fraction of a full bar:
    // (W - 2p) * delta / W.
    static double eval_exposure_bar_display_delta_value(double delta, double padding, double bar_width);

    // The layout's named parts.
    struct ui_record {
        engine::widget_ptr root;  // what the status panel places; the slides move it
        engine::widget_ptr heat_pane;
        std::shared_ptr<velmora2::native::police_exposure_bar> exposure;
        std::shared_ptr<engine::button> heat_drop;
        std::shared_ptr<engine::text_label> bust_hint;
        std::shared_ptr<engine::picture> heat_icon;
        engine::widget_ptr cooldown_pane;
        std::shared_ptr<engine::text_label> cooldown_timer;
        std::shared_ptr<engine::button> shield_pane;
        std::shared_ptr<engine::picture> shield_ico;
        std::shared_ptr<engine::text_label> shield_timer;
        std::shared_ptr<engine::picture> rays;  // shown only during the highlight
    } ui;

    anim::queue anim_queue;
    double exposure_padding = 0;  // 0.95 times the heat-drop button's preferred width
    std::optional<int> heat_level;  // the level last shown
    bool shield_active = false;     // whether the shield is shown (or being brought in)
    std::optional<double> shield_expires_at;  // the protection's end time seen last

    // The durations of the pane's animations.
    static constexpr double slide_time = 0.5;
    static constexpr double highlight_time = 0.7;

private:
    void queue_shield_activated();
    void queue_shield_expired();
    // Slides the pane out, swaps the heat view and the shield, and slides it back.
    void queue_swap(bool shield_in);
    void queue_highlight();
    // Half of a swap: slides the pane from t = `from` to `to` of the slide curve over H.
    anim::tween_ptr slide(double from, double to, double pane_height, anim::finish_routines then = {});
};

// The module "ui/widgets/police_pane_controller": its step looks the level words up once.
extern const util::module_definition police_pane_controller_module;

// The level word of a heat level 1 to 4, empty for any other level.
const std::string& police_level_word(int level);

}  // namespace ui::widgets
