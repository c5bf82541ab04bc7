#pragma once
// `ui.vault_full`: the notice that the vault is full, built with the player's "WALLET" skill
// level record and its level id: the title "KEY_VAULT", the capacity grouped by thousands and
// the hint "KEY_VAULT_FULL"; its close button and Back finalize it. The opener shows it as a
// modal view and closes it in `finished`.
//
// This form has no accountant picture and no cash bar yet; they come with the storage screens.

#include <memory>

#include "game/scripts/ui/titled_view.hpp"
#include "native/db/databases.hpp"

namespace ui {

class vault_full : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.vault_full";

    engine::widget_ptr build_ui(velmora2::SkillLevelPtr wallet_level, int level_id);

    velmora2::SkillLevelPtr level;
    int level_id = 0;
};

}  // namespace ui
