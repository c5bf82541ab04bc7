/*
 * Hands out the session's one window-frame record and builds the picture, content and column tree
 * of a full-screen window.
 */
#include "game/scripts/ui/window_frame.hpp"

#include "game/scripts/lib/records.hpp"

namespace velmora2 {

window_frame_record& window_frame() { return session_record<window_frame_record>(); }

window_body build_window_body(std::string id, std::string background, double spacing, double top) {
    window_body b;
    b.root = std::make_shared<engine::picture>();
    b.root->set_id(std::move(id));
    b.root->set_texture(std::move(background));
    b.root->set_size(1, 1);
    b.content = std::make_shared<engine::widget>();
    b.content->set_id("content");
    b.content->set_origin(0, top);
    // With a top of 0.1 the content starts at 0.1 and is 0.9 high, so it ends at the lower edge.
    b.content->set_size(1, 1 - top);
    b.column = std::make_shared<engine::vertical_layout>();
    b.column->set_spacing(spacing);
    b.content->set_layout(b.column);
    b.root->add_child(b.content);
    return b;
}

}  // namespace velmora2
