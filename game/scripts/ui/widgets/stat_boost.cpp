/*
 * Nests a label in a ribbon in an icon, and drives them with one number that decides both the
 * ribbon's visibility and its text.
 */
#include "game/scripts/ui/widgets/stat_boost.hpp"

#include <cstdio>

#include "engine/widgets/toolkit.hpp"

namespace ui::widgets {

std::shared_ptr<stat_boost> stat_boost::create(const params& p) {
    auto b = std::make_shared<stat_boost>();
    auto fixed_picture = [](const std::string& texture) {
        auto pic = std::make_shared<engine::picture>();
        pic->set_texture(texture);
        pic->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
        pic->set_size(engine::widget_toolkit().texture(texture).size);
        return pic;
    };
    b->ui.icon = fixed_picture(p.icon);
    b->ui.ribbon = fixed_picture(p.ribbon);
    b->ui.ribbon->set_id("ribbon");
    engine::vec2 icon_size = engine::widget_toolkit().texture(p.icon).size;
    engine::vec2 ribbon_size = engine::widget_toolkit().texture(p.ribbon).size;
    // With an icon of 100 x 100 and a ribbon of 80 x 20 the origin is (10, 60): the ribbon spans
    // 60 to 80 and leaves one ribbon height free beneath it.
    b->ui.ribbon->set_origin((icon_size.x - ribbon_size.x) / 2, icon_size.y - 2 * ribbon_size.y);
    b->ui.icon->add_child(b->ui.ribbon);

    b->ui.mod_label = std::make_shared<engine::text_label>();
    b->ui.mod_label->set_id("modifier_label");
    b->ui.mod_label->set_text_style(p.text_style.build());
    b->ui.mod_label->set_text_alignment(engine::align::center);
    b->ui.mod_label->set_size(ribbon_size);
    // Starting text only. Nothing here hides the ribbon, so a badge without a boost needs a
    // set_modifier(1.0) call.
    b->ui.mod_label->set_text("x1.0");
    b->ui.ribbon->add_child(b->ui.mod_label);
    return b;
}

void stat_boost::set_modifier(double value) {
    // The test uses the unrounded value, so 1.04 keeps the ribbon even though its text rounds to
    // "x1.0".
    ui.ribbon->set_hidden(value == 1.0);
    char text[32];
    std::snprintf(text, sizeof text, "x%.1f", value);
    ui.mod_label->set_text(text);
}

}  // namespace ui::widgets
