#include "game/scripts/ui/main_view.hpp"

#include "engine/sound/sound_pool.hpp"
#include "engine/widgets/widgets.hpp"

namespace ui {

engine::widget_ptr main_view::build_ui() {
    place_ = std::make_shared<engine::text_label>();
    place_->set_id("map_place");
    place_->set_text("Map");
    auto column = std::make_shared<engine::vertical_layout>();
    column->add_widget(place_);
    auto root = std::make_shared<engine::widget>();
    root->set_id("main_view");
    root->set_layout(column);
    root->set_size(1, 1);
    return root;
}

void main_view::init(const engine::location& location) {
    initialized_ = true;
    location_ = location;
    place_->set_text("Map " + engine::describe(location));
    std::weak_ptr<main_view> weak = std::static_pointer_cast<main_view>(shared_from_this());
    location_connection_ = engine::locations().update_signal.connect_scoped([weak](const engine::location& l) {
        if (auto self = weak.lock(); self && self->valid() && l.valid) self->place_->set_text("Map " + engine::describe(l));
    });
}

// The main screen's own clean-up: what `init` connected. The window itself goes with the
// frame (finalizing releases it).
void main_view::destroy() {
    initialized_ = false;
    location_connection_.disconnect();
}

void main_view::moved_to_foreground() { refresh_footer(); }

void main_view::show_levelup(int /*level_id*/) {
    refresh_footer();
    engine::sounds().play("ui/SFX_LevelUp.wav");
}

bool main_view::try_handle_back() { return false; }

void main_view::refresh_footer() { ++footer_refreshes_; }

}  // namespace ui
