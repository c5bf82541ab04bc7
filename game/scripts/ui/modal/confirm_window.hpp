#pragma once
// `ui.confirm_window`: a question in the advisor dialog layout, with a confirm button (red,
// left) and a cancel button (green, right). The confirm button reports RESULT_CONFIRM; the
// cancel button, the close button and Back report RESULT_CANCEL; each ends the window with it:
//
//     ui::core::show_dialog(window, [](std::optional<ui::confirm_window::result_code> result) {
//         if (result == ui::confirm_window::RESULT_CONFIRM) ...
//     });
//
// A window finalized without a choice (the full reset) has no result.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class confirm_window_result { RESULT_CANCEL = 0, RESULT_CONFIRM = 1 };

class confirm_window : public core::dialog<confirm_window_result> {
public:
    static constexpr core::view_type kind_name = "ui.confirm_window";

    using result_code = confirm_window_result;
    using enum result_code;

    // All texts are finished ones. Without labels the buttons show the texts of "KEY_CONFIRM"
    // and "KEY_CANCEL". Not yet shown.
    static std::shared_ptr<confirm_window> create(std::string title, std::string text,
                                                  std::optional<std::string> confirm_btn_lbl = std::nullopt,
                                                  std::optional<std::string> cancel_btn_lbl = std::nullopt);

    engine::widget_ptr build_ui(std::string title, std::string text, std::optional<std::string> confirm_btn_lbl,
                                std::optional<std::string> cancel_btn_lbl);

    void back() override;

    struct ui_record {
        advisor_dialog dialog;
        std::shared_ptr<engine::text_button> confirm;
        std::shared_ptr<engine::text_button> cancel;
    } ui;
};

}  // namespace ui
