#pragma once
// `ui.widgets.picture_with_backlight`: an icon standing on its backlight (the light rays behind
// the icon of a dialog's title row). The backlight is the widget a caller adds to a layout; the
// icon is its only child and covers it exactly. Both take the icon's preferred size, and the
// backlight keeps that size in any layout (fixed size policies), so a row never stretches the
// rays away from the icon.

#include <memory>
#include <string>

#include "engine/widgets/picture.hpp"

namespace ui::widgets {

struct picture_with_backlight {
    // `image_id` and `backlight_id` are texture ids. Gives the backlight picture.
    static std::shared_ptr<engine::picture> create(std::string image_id, std::string backlight_id);

    // The icon of a backlit picture made by `create` (its only child), or null for any other
    // widget.
    static std::shared_ptr<engine::picture> icon(const engine::widget& backlight);
};

}  // namespace ui::widgets
