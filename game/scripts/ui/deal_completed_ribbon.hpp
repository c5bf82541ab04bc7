#pragma once
// `ui.deal_completed_ribbon`: the short ribbon across the middle of the screen that announces
// respect points just earned ("+" and the amount) over a bar of the player's progress within
// the rank. It has no buttons and ends by itself after about one second.
//
// The bar's fill target is `velmora2::ribbon_fill` of the player's rank and RP total at build
// time (not clamped: the bar shows 1 or more as full; empty at the top rank and when two ranks
// share a threshold); the bar reads "KEY_RANKUP_CAPSED" once the next threshold is reached.
//
// Timeline (a keyed tween runner, updated with every frame's dt; a tween's end action runs two
// updates after its last step): `spawn` and `progress` start together, both 0.5 s: the opacity of
// the frame, the upper icon, the label, the bar and the bar's icon from 40 to 255 (of 255), and
// the bar's value from 0 to the target. When `progress` ends, `close` fades the five parts back
// to 40 in 0.5 s; when `close` ends the ribbon ends (`played`). Back ends it at once
// (`back_key`); it ends once, and nothing of it runs afterwards.
//
// `create(xp)` builds it without showing it; `show(xp, on_end)` shows it without a blurred
// background, and `on_end` hears its ending once its modal view is closed.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/animations/factory.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class deal_completed_ribbon_ending { played, back_key };

class deal_completed_ribbon : public core::dialog<deal_completed_ribbon_ending> {
public:
    static constexpr core::view_type kind_name = "ui.deal_completed_ribbon";

    using ending = deal_completed_ribbon_ending;
    using enum ending;

    static constexpr std::string_view frame_texture = "ui/modal_wide_window_green:filtered";
    static constexpr std::string_view rp_icon = "ui/ico_rp_sidemenu:filtered";
    static constexpr std::string_view bar_texture = "ui/bar_experience_large_white:filtered";
    static constexpr std::string_view bar_icon = "ui/ico_rp_sidemenu";
    static constexpr double phase_time = 0.5;
    static constexpr double faint = 40;   // opacity of 255
    static constexpr double opaque = 255;

    static std::shared_ptr<deal_completed_ribbon> create(std::int64_t xp = 0);
    static std::shared_ptr<deal_completed_ribbon> show(std::int64_t xp, core::result_handler<deal_completed_ribbon> on_end);

    engine::widget_ptr build_ui(std::int64_t xp = 0);
    void update(double dt) override;
    void back() override { done(back_key); }

    std::int64_t xp = 0;
    double target = 0;

    struct ui_record {
        std::shared_ptr<engine::frame> root_widget;
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::text_label> label;
        std::shared_ptr<engine::progress_bar> bar;
        std::shared_ptr<engine::picture> bar_icon;
    } ui;

    // The opacity of the five parts, 0 to 255.
    double opacity() const { return opacity_; }
    const animations::factory& tweens() const { return tweens_; }

private:
    void set_opacity(double alpha);
    void start_close();

    animations::factory tweens_;
    double opacity_ = faint;
};

}  // namespace ui
