#pragma once
// `ui.ditch_confirm`: asks once more before goods or cash are thrown away. It shows what would
// be lost (an icon and the amount, digits without groups) and one red button "Ditch!"; it
// changes no game state and tells its caller only whether the player confirmed.
//
// `show(amount, icon, handler)` builds it, shows it as a dialog over a blurred background and
// plays nothing. When it ends it is closed first; then the handler (when one is given) receives
// RESULT_DITCH after the Ditch button, or nothing after the close button or Back, and the caller
// stays open at its choice. Dismissed by the full reset the handler is not called at all: the
// caller is going too.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/scripts/ui/core/dialog.hpp"
#include "game/scripts/ui/modal/prompt_frame.hpp"

namespace ui {

enum class ditch_confirm_result { RESULT_DITCH = 0 };

class ditch_confirm : public core::dialog<ditch_confirm_result> {
public:
    static constexpr core::view_type kind_name = "ui.ditch_confirm";

    // The icon shown without one of the caller's.
    static constexpr const char* default_icon = "ui/ico_cash_small:filtered";
    static constexpr const char* button_label = "Ditch!";

    using result_code = ditch_confirm_result;
    using enum result_code;

    static void show(double amount, std::optional<std::string> icon, core::result_handler<ditch_confirm> handler = {});

    engine::widget_ptr build_ui(double amount, std::optional<std::string> icon);

    // Finalizes without a result.
    void back() override;

    struct ui_record {
        prompt_frame prompt;
        std::shared_ptr<engine::picture> loss_icon;
        std::shared_ptr<engine::text_label> amount;
    } ui;
};

}  // namespace ui
