#pragma once
// `ui.vault`: the vault for a level of the player's "WALLET" skill: the cash against the
// capacity, the cash boosts running when it opens, and three refill offers (100, 50 and 25 per
// cent) of cash bought for gold. `show(level)` builds it, shows it as a dialog and returns it.
// The close button and Back end it with RESULT_CANCEL; buying an offer with RESULT_BUY.
//
// Figures are read once while building: capacity C = the player's max money, cash M =
// min(C, money). The offers are C - M, min(floor(C / 2), C - M) and min(floor(C / 4), C - M),
// each priced by the gold table for its cash, all with `wallet_size` M; an offer of no cash is
// shown disabled. A boost modifier counts when its start < now < its end; boosts with the
// same factor share one row, each row shows its time left and hides at 0, and the box hides
// with the last row (a boost that starts later is not shown).
//
// Buying an offer ends the vault first; with too little gold it plays "ui/SFX_Cash_Out.wav" and
// opens the not-enough-gold prompt for the difference, whose return shows the vault again for
// the same level; otherwise it shows the busy overlay and sends `fill_wallet`, whose refusal
// shows the vault again (the bought cash arrives with the player's update).
// Each opening through `show` is recorded (`record_opened`, ui/titled_view.hpp).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/boost_box.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/widgets/gold_to_cash_widget.hpp"
#include "native/db/databases.hpp"

namespace ui {

enum class vault_result { RESULT_CANCEL = 0, RESULT_BUY = 1 };

class vault : public core::dialog<vault_result> {
public:
    static constexpr core::view_type kind_name = "ui.vault";

    using result_code = vault_result;
    using enum result_code;
    static constexpr const char* cash_out_sound = "ui/SFX_Cash_Out.wav";
    static constexpr const char* cash_boost_bonus = "CashBoostBonus";
    static constexpr const char* boost_row_layout = "ui/cash_bonus.ui";

    static std::shared_ptr<vault> show(velmora2::SkillLevelPtr wallet_level, core::result_handler<vault> on_result = {});

    engine::widget_ptr build_ui(velmora2::SkillLevelPtr wallet_level);

    void update(double dt) override;
    void back() override;

    velmora2::SkillLevelPtr level;

    running_boosts boosts;  // by modifier text

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::progress_bar> cash_bar;
        std::shared_ptr<engine::text_label> capacity;
        std::vector<std::shared_ptr<widgets::gold_to_cash_widget::row>> offers;
        std::shared_ptr<engine::frame> boost_box;  // null without boosts
        std::map<std::string, boost_box::row> boost_rows;
    } ui;

private:
    void refresh();
    boost_box boost_box_;
    void buy(double wallet_size, double cash, std::int64_t gold);
};

}  // namespace ui
