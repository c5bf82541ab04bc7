#pragma once
// `ui.not_enough_cash`: tells the player how much cash a purchase lacks and leads to the vault,
// where cash is bought for gold. Its opener has already checked the cash and played
// "ui/SFX_Cash_Out.wav"; it learns nothing of what the player does here (no result, no
// callback).
//
// `show(cash_missing)` builds the prompt, shows it as a modal view over a blurred background,
// writes "not_enough_cash <amount>" and a stack trace to the debug log when there is one, and
// plays "ui/SFX_Notice.wav". The close button and Back close it; the Vault button closes it and
// then opens the vault for the player's current wallet level (whatever the cash in it).
// Closed by the full reset, it opens nothing.
//
// Only the fill form ("You need", the cash icon, the amount, " more.") is offered: the
// contextual form, which would sell the missing cash for gold, has no price rule in this game.

#include <functional>
#include <memory>
#include <string>

#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/modal/prompt_frame.hpp"

namespace ui {

class not_enough_cash : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.not_enough_cash";

    static std::shared_ptr<not_enough_cash> show(double cash_missing);

    // The amount is shown as a whole number.
    engine::widget_ptr build_ui(double cash_missing);

    void back() override;

    // The Vault button opens the status panel's `show_vault`; a test may put another opener in
    // its place (nothing for the panel's own).
    static void set_vault_opener(std::function<void()> opener);

    struct ui_record {
        prompt_frame prompt;
        std::shared_ptr<engine::text_label> amount;
    } ui;

    // The mode word of the two amount messages.
    static constexpr const char* mode_word = "fill";

private:
    void open_vault();
};

}  // namespace ui
