#pragma once
// `ui.widgets.police_pane_controller`: the police exposure pane of the status panel's top row,
// built from "ui/police_exposure_pane.ui". Its `ui` map holds `root` (the pane to place),
// `exposure` (the heat bar), `heat_drop` (the button on the bar), `heat_level` (the heat level
// word), `cooldown` with `cooldown_time` (shown while the heat cools down) and `shield_pane`
// (the button shown while bust protection runs). Cooldown and shield start hidden; the opener
// wires the two buttons.
//
// `update` runs every frame: with a player object it shows the heat at the server's now, its
// level word, the time left to cool down and the shield while the protection runs (start and
// end included). `set_heat_delta` keeps a preview of extra heat in exposure points (0 clears it)
// and shows it as a share of a full bar beside the heat; the bar's own preview drawing comes
// with the police screens.

#include <memory>

#include "engine/widgets/button.hpp"
#include "engine/widgets/text_label.hpp"
#include "native/widgets/bars.hpp"

namespace ui::widgets {

class police_pane_controller {
public:
    static constexpr const char* layout_file = "ui/police_exposure_pane.ui";

    static std::shared_ptr<police_pane_controller> create();

    void set_heat_delta(double delta);
    void update(double dt);

    // The previewed extra heat as a share of a full bar (0 without a preview or a player).
    double heat_delta_fraction() const { return delta_fraction_; }

    struct ui_record {
        engine::widget_ptr root;
        std::shared_ptr<velmora2::native::police_exposure_bar> exposure;
        std::shared_ptr<engine::button> heat_drop;
        std::shared_ptr<engine::text_label> heat_level;
        engine::widget_ptr cooldown;
        std::shared_ptr<engine::text_label> cooldown_time;
        std::shared_ptr<engine::button> shield_pane;
    } ui;

private:
    double delta_fraction_ = 0;
};

}  // namespace ui::widgets
