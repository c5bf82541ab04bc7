/*
 * Lays a stretched picture with a button of the same size over a window, so that a tap anywhere
 * reaches `dismiss`, and lets `hide` undo what `create` set up.
 */
#include "game/scripts/ui/fade_view.hpp"

#include "engine/core/assertion.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {
constexpr std::string_view fade_texture = "ui/fade:filtered";
}

std::shared_ptr<fade_view> fade_view::create(const std::shared_ptr<core::window>& parent) {
    util::ensure(parent != nullptr, "fade_view: no parent window");
    auto v = core::view::builder<fade_view>().build();
    // `hide` finds the window through this pointer; without it the layer would be finalized but
    // never removed from its window.
    v->parent_window = parent;
    parent->add_subview(*v);
    return v;
}

engine::widget_ptr fade_view::build_ui() {
    ui.fade = std::make_shared<engine::picture>();
    ui.fade->set_id("fade");
    ui.fade->set_texture(std::string(fade_texture));
    ui.fade->set_mode(engine::picture_mode::stretch);
    ui.fade->set_origin(0, 0);
    ui.fade->set_size(1, 1);

    ui.button = std::make_shared<engine::image_button>();
    ui.button->set_id("fade_button");
    ui.button->set_origin(0, 0);
    ui.button->set_size(1, 1);
    // The view owns the button, whose signal holds this callback, so a strong pointer here would
    // keep the view alive in a cycle.
    std::weak_ptr<fade_view> weak = std::static_pointer_cast<fade_view>(shared_from_this());
    keep(ui.button->clicked.connect_scoped(util::bind_weak(weak, [](fade_view& self, engine::button&) { self.dismiss(); })));
    ui.fade->add_child(ui.button);
    return ui.fade;
}

void fade_view::hide() {
    // Does nothing on a view no longer valid; if only the window is gone, the removal is skipped
    // and the layer still finalized.
    if (!valid()) return;
    if (auto parent = parent_window.lock(); parent && parent->valid()) parent->remove_subview(*this);
    finalize();
}

}  // namespace ui
