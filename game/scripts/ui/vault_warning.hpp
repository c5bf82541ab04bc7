#pragma once
// `ui.vault_warning`: a runner is back with cash and none of it fits the vault. Built with
// (WALLET level, ditch amount, collected amount, rent price): the level's accountant speaks its
// line, the loss box shows the ditch amount in digit groups, and two buttons offer to ditch the
// cash (after the ditch confirmation, which shows the amount as a plain number) or to rent room
// for it (the rent price in gold, as a plain number). The collected amount is kept, not shown.
//
// Results (numbered apart from the storage-full modal's): RESULT_CANCEL (0) on the close
// button and Back, RESULT_DITCH (1) once the ditch was confirmed (a confirmation closed
// otherwise leaves the warning open), RESULT_RENT (2) at once on Rent, whatever the player's
// gold (its opener checks it). Finalized from outside (its opener at the end of a cash boost,
// or the full reset) it has no result.

#include <cstdint>
#include <memory>
#include <optional>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/db/databases.hpp"
#include "native/widgets/price_button.hpp"

namespace ui {

enum class vault_warning_result { RESULT_CANCEL = 0, RESULT_DITCH = 1, RESULT_RENT = 2 };

class vault_warning : public core::dialog<vault_warning_result> {
public:
    static constexpr core::view_type kind_name = "ui.vault_warning";

    using result_code = vault_warning_result;
    using enum result_code;

    static constexpr const char* ditch_icon = "ui/icons/ico_cash_small:filtered";

    engine::widget_ptr build_ui(velmora2::SkillLevelPtr wallet_level, double ditch_amount, double collected_amount,
                                std::int64_t rent_price);

    void back() override;

    velmora2::SkillLevelPtr level;
    double ditch_amount = 0;
    double collected_amount = 0;
    std::int64_t rent_price = 0;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::text_label> loss_amount;
        std::shared_ptr<engine::button> ditch;
        std::shared_ptr<engine::text_label> ditch_price;
        std::shared_ptr<velmora2::native::price_button> rent;
    } ui;
};

}  // namespace ui
