/*
 * Builds a fixed grid of pictures once in `build_ui` and then, through `update`, flushes the
 * engine's pending view deletions on every frame.
 */
#include "game/scripts/ui/render_test.hpp"

#include "engine/views/view_controller.hpp"
#include "game/scripts/ui/config.hpp"

namespace ui {

std::shared_ptr<render_test> render_test::create() { return core::view::builder<render_test>().build(); }

engine::widget_ptr render_test::build_ui() {
    const auto& cfg = config();
    auto root = std::make_shared<engine::widget>();
    root->set_id("render_test");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    root->set_layout(column);
    // Each row is a horizontal layout of its own inside the column, which gives 10 * 50 = 500
    // separate picture widgets.
    for (int r = 0; r < rows; ++r) {
        auto row = std::make_shared<engine::horizontal_layout>();
        row->set_spacing(cfg.hspacing);
        for (int c = 0; c < columns; ++c) {
            auto p = std::make_shared<engine::picture>();
            p->set_texture("ui/ico_experience_rew:filtered");
            p->set_alignment(engine::align::center);
            row->add_widget(p);
        }
        column->add_layout(row);
    }
    widget = root;
    return root;
}

// The frame time is ignored. A call counts even when nothing was waiting for deletion, so 60 calls
// add 60 to `reclaims`.
void render_test::update(double) {
    engine::views().flush_deletions();
    ++reclaims;
}

}  // namespace ui
