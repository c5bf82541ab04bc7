#include "game/scripts/ui/vault.hpp"

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"

namespace ui {

std::shared_ptr<vault> vault::show(velmora2::SkillLevelPtr wallet_level) {
    auto v = core::view::builder<vault>().build(wallet_level);
    show_closing_modal(v);
    record_opened(std::string(kind_name) + " level " + std::to_string(wallet_level ? wallet_level->getId() : 0));
    return v;
}

engine::widget_ptr vault::build_ui(velmora2::SkillLevelPtr wallet_level) {
    level = std::move(wallet_level);
    std::vector<std::string> lines;
    if (level) lines.push_back(engine::messages().lookup("KET_STATUS_MAX", format::digit(level->getValue())));
    return titled_view::build_ui(engine::messages().lookup("KEY_VAULT"), std::move(lines));
}

}  // namespace ui
