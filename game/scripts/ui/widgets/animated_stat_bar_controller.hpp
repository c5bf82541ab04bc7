#pragma once
// `ui.widgets.animated_stat_bar_controller`: drives a stat bar of the status panel (respect,
// cash) built from its layout file. The bar never jumps: each new value runs in over one
// second while the number counts along, the bar flashes and the number pulses. It also watches
// one boost of the player: when the boost starts, or the nearest end of a running boost
// changes, the bar glows and the icon swells for 1.5 s, and then the ribbon on the icon shows
// the multiplier ("x1.5").
//
// Runs and highlights share one tween queue and never overlap: each waits for the one before,
// and a run starts from the value the run before it was heading for.
//
// The ribbon shows exactly while a boost runs. When the boost ends the ribbon hides on that
// frame, without a highlight; a highlight still queued or running then ends without showing it,
// and a highlight that ends while a boost runs shows that boost's factor at that moment, never
// the factor of one that has ended since.
//
// The layout file's root is the highlight picture, holding "hint" (text label) and "progress"
// (the game's cash bar), which holds "icon" (picture), "text" (text label) and "more"
// (button, with "more_hint"); the icon holds "ribbon" (with "modifier") and
// "ribbon_offset_bottom". The caller adds `ui.highlight` to its layout and wires `ui.more`.
//
// One thread: `update` on the frame tick, `on_progress_changed` between frames.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/button.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/anim/queue.hpp"
#include "native/widgets/bars.hpp"

namespace ui::widgets {

class animated_stat_bar_controller {
public:
    using display_routine = std::function<std::string(double value, double max_value)>;

    struct params {
        std::string ui;          // layout file: "ui/rp_bar.ui" or "ui/cash_bar.ui"
        double width = 0;        // of the whole bar, fraction of the screen width
        std::string bonus_type;  // "RespectBoostBonus" or "CashBoostBonus"
        display_routine display_value;
    };

    static constexpr double run_time = 1.0;
    static constexpr double highlight_time = 1.5;

    static std::shared_ptr<animated_stat_bar_controller> create(params p);

    void set_hint(std::string text);
    void set_more_hint(std::string text);
    // Queues the run to a new value out of a positive maximum; the same value and maximum as
    // the last call start nothing.
    void on_progress_changed(double new_value, double max_value);
    // A new boost factor: 0 hides the ribbon at once; any other queues the highlight.
    void on_modifier_changed(double factor);
    // Runs the queue, then looks at the boost. Called every frame while the player exists.
    void update(double dt);

    struct ui_record {
        std::shared_ptr<engine::picture> highlight;
        std::shared_ptr<engine::text_label> hint;
        std::shared_ptr<velmora2::native::cash_bar> progress;
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::text_label> text;
        std::shared_ptr<engine::button> more;
        std::shared_ptr<engine::text_label> more_hint;
        std::shared_ptr<engine::text_label> modifier;
        std::shared_ptr<engine::picture> ribbon;
    } ui;

    double progress_limit = 1;
    display_routine display_value;
    anim::queue anim_queue;
    double current_value = 0;
    double max_value = 0;
    std::string bonus_type;
    double modifier = 0;  // the boost factor last seen
    std::optional<double> modifier_end_time;

private:
    struct boost_state {
        double factor = 0;
        std::optional<double> end_time;
    };
    // The watched boost of the player at the server's now.
    boost_state read_boost() const;
    void show_value(double value, double max, double t);
};

}  // namespace ui::widgets
