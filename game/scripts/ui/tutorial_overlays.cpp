#include "game/scripts/ui/tutorial_overlays.hpp"

#include "engine/widgets/toolkit.hpp"

namespace ui {

namespace assets = tutorial_overlay_assets;

namespace {

std::shared_ptr<engine::widget> overlay_root() {
    auto root = std::make_shared<engine::widget>();
    root->set_id("root");
    root->set_origin(0, 0);
    root->set_size(1, 1);
    return root;
}

// A sprite at its texture's size; with `tip`, placed so that this point of it lies on `at`.
std::shared_ptr<engine::picture> sprite(std::string_view texture, engine::vec2 at, engine::vec2 tip, std::string id) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::string(texture));
    const engine::vec2 size = engine::widget_toolkit().texture(texture).size;
    p->set_size(size);
    p->set_origin(at.x - size.x * tip.x, at.y - size.y * tip.y);
    return p;
}

}  // namespace

std::shared_ptr<tap_view> tap_view::create(engine::vec2 point, double angle) {
    return core::view::builder<tap_view>().build(point, angle);
}

engine::widget_ptr tap_view::build_ui(engine::vec2 at, double turn) {
    point = at;
    angle = turn;
    auto root = overlay_root();
    finger = sprite(assets::finger, at, assets::fingertip, "finger");
    root->add_child(finger);
    return root;
}

std::shared_ptr<swipe_view> swipe_view::create(engine::vec2 from, engine::vec2 to, double angle) {
    return core::view::builder<swipe_view>().build(from, to, angle);
}

engine::widget_ptr swipe_view::build_ui(engine::vec2 start, engine::vec2 end, double turn) {
    from = start;
    to = end;
    angle = turn;
    auto root = overlay_root();
    // The arrow's pivot is the middle of its right edge.
    arrow = sprite(assets::arrow, start, {1.0, 0.5}, "arrow");
    finger = sprite(assets::finger, start, assets::fingertip, "finger");
    root->add_child(arrow);
    root->add_child(finger);
    return root;
}

}  // namespace ui
