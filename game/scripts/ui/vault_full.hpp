#pragma once
// `ui.vault_full`: the notice that the vault is full, built with the player's "WALLET" skill
// level record and its level id: the accountant of the level speaks its line (the numbered game
// text 584 + level id) under the title "KEY_VAULT", over a full cash bar showing the capacity
// in digit groups and "KEY_VAULT_FULL". The close button and Back end it with RESULT_CANCEL, its
// only result. The opener shows it as a dialog.

#include <memory>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/db/databases.hpp"

namespace ui {

enum class vault_full_result { RESULT_CANCEL = 0 };

class vault_full : public core::dialog<vault_full_result> {
public:
    static constexpr core::view_type kind_name = "ui.vault_full";

    using result_code = vault_full_result;
    using enum result_code;

    engine::widget_ptr build_ui(velmora2::SkillLevelPtr wallet_level, int level_id);

    void back() override;

    velmora2::SkillLevelPtr level;
    int level_id = 0;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::progress_bar> cash_bar;
        std::shared_ptr<engine::text_label> full;
    } ui;
};

}  // namespace ui
