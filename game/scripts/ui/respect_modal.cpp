#include "game/scripts/ui/respect_modal.hpp"

#include "engine/l10n/messages.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

std::shared_ptr<respect_modal> respect_modal::show(core::result_handler<respect_modal> on_result) {
    auto v = core::show_dialog(core::view::builder<respect_modal>().build(), std::move(on_result));
    record_opened(std::string(kind_name));
    return v;
}

engine::widget_ptr respect_modal::build_ui() {
    std::vector<std::string> lines;
    if (auto p = velmora2::Player_GetInstance())
        if (auto level = velmora2::LevelsDatabase().get(p->getLevel()))
            lines.push_back(velmora2::StringsDatabase().get(level->getNameKey()));
    return titled_view::build_ui(engine::messages().lookup("KEY_RESPECT_TITLE"), std::move(lines));
}

}  // namespace ui
