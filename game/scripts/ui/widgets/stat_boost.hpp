#pragma once
// `ui.widgets.stat_boost`: a boost icon with a multiplier ribbon and no animation. The caller
// adds `ui.icon` to its layout and calls `set_modifier` with the full multiplier (1 + factor)
// whenever the boost changes: the ribbon hides at exactly 1.0 and reads "x1.5", "x2.0"
// otherwise. The ribbon is centred on the icon with its top at the icon's height less twice
// the ribbon's height.

#include <memory>
#include <string>

#include "engine/widgets/picture.hpp"
#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/text_style_builder.hpp"

namespace ui::widgets {

class stat_boost {
public:
    struct params {
        std::string icon;    // texture id of the boost icon
        std::string ribbon;  // texture id of the ribbon
        core::text_style_builder text_style;
    };

    static std::shared_ptr<stat_boost> create(const params& p);

    void set_modifier(double value);
    // Boost badges have no activation animation.
    void play_activation_animation() {}

    struct ui_record {
        std::shared_ptr<engine::picture> icon;
        std::shared_ptr<engine::picture> ribbon;
        std::shared_ptr<engine::text_label> mod_label;
    } ui;
};

}  // namespace ui::widgets
