#include "game/scripts/ui/profile_bar.hpp"

#include "engine/widgets/picture.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "native/core/player.hpp"

namespace ui {

namespace {
constexpr double menu_width = 0.8;
constexpr std::string_view background_texture = "ui/solid_background:filtered";
}  // namespace

std::shared_ptr<profile_bar> profile_bar::create() {
    record_opened(std::string(kind_name));
    return core::view::builder<profile_bar>().build();
}

engine::widget_ptr profile_bar::build_ui() {
    auto root = std::make_shared<engine::picture>();
    root->set_id("root");
    root->set_texture(std::string(background_texture));
    root->set_origin(0, 0);
    root->set_size(menu_width, 1.0);
    ui.nickname = std::make_shared<engine::text_label>();
    ui.nickname->set_id("nickname");
    ui.nickname->set_text_style(text_styles().get("nickname_large").build());
    ui.nickname->set_origin(0.02, 0.02);
    if (auto p = velmora2::Player_GetInstance()) ui.nickname->set_text(p->getNickname());
    root->add_child(ui.nickname);
    ui.root_widget = root;
    return root;
}

}  // namespace ui
