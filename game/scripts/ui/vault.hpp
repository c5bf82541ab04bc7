#pragma once
// `ui.vault`: the vault modal for a level of the player's "WALLET" skill. `show(level)` builds
// it, shows it as a modal view, closes it when it finishes and returns it.
//
// This form shows the title and the capacity of the level; the refill offers come with the
// storage screens.

#include <memory>

#include "game/scripts/ui/titled_view.hpp"
#include "native/db/databases.hpp"

namespace ui {

class vault : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.vault";

    static std::shared_ptr<vault> show(velmora2::SkillLevelPtr wallet_level);

    engine::widget_ptr build_ui(velmora2::SkillLevelPtr wallet_level);

    velmora2::SkillLevelPtr level;
};

}  // namespace ui
