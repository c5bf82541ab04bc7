#include "game/scripts/ui/quest_failed_view.hpp"

#include "engine/l10n/messages.hpp"
#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

std::shared_ptr<quest_failed_view> quest_failed_view::show(velmora2::quests::QuestPtr q,
                                                           core::result_handler<quest_failed_view> handler) {
    return core::show_dialog(core::view::builder<quest_failed_view>().build(std::move(q)), std::move(handler));
}

engine::widget_ptr quest_failed_view::build_ui(velmora2::quests::QuestPtr q) {
    record_opened(std::string(kind_name));
    quest = std::move(q);
    const std::string character = quest ? quest->getCharacter() : std::string();
    auto title = std::make_shared<engine::text_label>();
    title->set_id("title");
    title->set_text(engine::messages().lookup(title_key));
    auto picture = std::make_shared<engine::picture>();
    picture->set_id("character");
    picture->set_texture(config().quests.characters.get_resource_id("modal", character));
    auto name = std::make_shared<engine::text_label>();
    name->set_id("giver");
    name->set_text(character);
    auto close = std::make_shared<engine::text_button>();
    close->set_id("close");
    close->set_texture("ui/btn_lower_normal:filtered");
    close->set_text("X");
    std::weak_ptr<quest_failed_view> weak = std::static_pointer_cast<quest_failed_view>(shared_from_this());
    keep(close->clicked.connect_scoped(
        util::bind_weak(weak, [](quest_failed_view& self, engine::button&) { self.done(RESULT_CANCEL); })));
    auto column = std::make_shared<engine::vertical_layout>();
    column->add_widget(title);
    column->add_widget(picture);
    column->add_widget(name);
    column->add_widget(close);
    auto root = std::make_shared<engine::frame>();
    root->set_id("quest_failed");
    root->set_texture("ui/modal_wide_window:filtered");
    root->set_layout(column);
    root->set_origin(0.1, 0.25);
    root->set_size(0.8, 0.5);
    return root;
}

}  // namespace ui
