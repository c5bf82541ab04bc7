#pragma once
// `ui.not_enough_cash`: tells the player how much cash a purchase lacks and leads to the vault,
// where cash is bought for gold. Its opener has already checked the cash and played
// "ui/SFX_Cash_Out.wav"; it learns nothing of what the player does here (no callback).
//
// The prompt answers RESULT_VAULT (the Vault button) or RESULT_CANCEL (the close button, Back)
// and opens nothing itself. `show(cash_missing)` builds it, shows it as a dialog over a blurred
// background, writes "not_enough_cash <amount>" and a stack trace to the debug log when there is
// one, and plays "ui/SFX_Notice.wav"; once it is closed with RESULT_VAULT, `show` opens the
// vault for the player's current wallet level (whatever the cash in it) through the game
// start's navigator (`velmora2::window_frame()`). Dismissed by the full reset, nothing opens.
//
// Only the fill form ("You need", the cash icon, the amount, " more.") is offered: the
// contextual form, which would sell the missing cash for gold, has no price rule in this game.

#include <functional>
#include <memory>
#include <string>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/prompt_frame.hpp"

namespace ui {

enum class not_enough_cash_result { RESULT_CANCEL = 0, RESULT_VAULT = 1 };

class not_enough_cash : public core::dialog<not_enough_cash_result> {
public:
    static constexpr core::view_type kind_name = "ui.not_enough_cash";

    using result_code = not_enough_cash_result;
    using enum result_code;

    static std::shared_ptr<not_enough_cash> show(double cash_missing);

    // The amount is shown as a whole number.
    engine::widget_ptr build_ui(double cash_missing);

    void back() override;

    struct ui_record {
        prompt_frame prompt;
        std::shared_ptr<engine::text_label> amount;
    } ui;

    // The mode word of the two amount messages.
    static constexpr const char* mode_word = "fill";
};

}  // namespace ui
