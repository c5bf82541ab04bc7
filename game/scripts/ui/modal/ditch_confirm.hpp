#pragma once
// `ui.ditch_confirm`: asks once more before goods or cash are thrown away. It shows what would
// be lost (an icon and the amount, digits without groups) and one red button "Ditch!"; it
// changes no game state and tells its caller only whether the player confirmed.
//
// `show(amount, icon, handler)` builds it, shows it as a modal view over a blurred background
// and plays nothing. When it finishes it is closed first; then the handler (when one is given)
// receives `true` after the Ditch button, or nothing after the close button or Back, and the
// caller stays open at its choice. Finalized from outside (the full reset) the handler is not
// called at all: the caller is going too.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/scripts/ui/core/view.hpp"
#include "game/scripts/ui/modal/prompt_frame.hpp"

namespace ui {

class ditch_confirm : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.ditch_confirm";

    // The icon shown without one of the caller's.
    static constexpr const char* default_icon = "ui/ico_cash_small:filtered";
    static constexpr const char* button_label = "Ditch!";

    using handler_type = std::function<void(std::optional<bool>)>;

    static void show(double amount, std::optional<std::string> icon, handler_type handler = nullptr);

    engine::widget_ptr build_ui(double amount, std::optional<std::string> icon);

    // Finalizes without a result.
    void back() override;

    struct ui_record {
        prompt_frame prompt;
        std::shared_ptr<engine::picture> loss_icon;
        std::shared_ptr<engine::text_label> amount;
    } ui;

    // True once the Ditch button was pressed; never set otherwise.
    std::optional<bool> result;
    // Whether the player closed it (any button or Back), as against a finalize from outside.
    bool answered = false;

private:
    void finish(std::optional<bool> choice);
};

}  // namespace ui
