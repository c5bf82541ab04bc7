/*
 * Builds an icon as the child of a backlight picture of the same size, and finds that icon again
 * from the backlight.
 */
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"

#include <utility>

namespace ui::widgets {

std::shared_ptr<engine::picture> picture_with_backlight::create(std::string image_id, std::string backlight_id) {
    auto icon = std::make_shared<engine::picture>();
    icon->set_texture(std::move(image_id));
    const engine::vec2 size = icon->preferred_size();

    auto backlight = std::make_shared<engine::picture>();
    backlight->set_texture(std::move(backlight_id));
    backlight->set_size(size);
    backlight->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);

    icon->set_origin(0, 0);
    icon->set_size(size);
    backlight->add_child(std::move(icon));
    return backlight;
}

// The check is by shape: exactly one child, and that child a picture. Anything else gives null,
// the last case through the failed cast.
std::shared_ptr<engine::picture> picture_with_backlight::icon(const engine::widget& backlight) {
    const auto& children = backlight.children();
    if (children.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<engine::picture>(children.front());
}

}  // namespace ui::widgets
