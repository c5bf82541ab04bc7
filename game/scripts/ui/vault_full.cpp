#include "game/scripts/ui/vault_full.hpp"

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"

namespace ui {

engine::widget_ptr vault_full::build_ui(velmora2::SkillLevelPtr wallet_level, int id) {
    level = std::move(wallet_level);
    level_id = id;
    record_opened(std::string(kind_name) + " level " + std::to_string(id));
    std::vector<std::string> lines;
    if (level) lines.push_back(format::digit(level->getValue()));
    lines.push_back(engine::messages().lookup("KEY_VAULT_FULL"));
    return titled_view::build_ui(engine::messages().lookup("KEY_VAULT"), std::move(lines));
}

}  // namespace ui
