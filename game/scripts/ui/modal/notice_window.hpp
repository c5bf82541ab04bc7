#pragma once
// `ui.notice_window`: a notice from a character in the advisor dialog layout, closed by its
// close button or Back (RESULT_CANCEL). `show` builds it and shows it over a blurred background
// as a dialog; its handler, when one is given, hears the result after it is closed.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class notice_window_result { RESULT_CANCEL = 0 };

class notice_window : public core::dialog<notice_window_result> {
public:
    static constexpr core::view_type kind_name = "ui.notice_window";

    using result_code = notice_window_result;
    using enum result_code;

    // `text` and the optional `title` and `c_name` are finished texts; `c_img` a texture id.
    // Defaults: the title "KEY_NOTICE_WINDOW_TITLE", the advisor's picture and the speaker
    // "KEY_ADVISOR_FULL".
    static void show(std::string text, std::optional<std::string> title = std::nullopt,
                     std::optional<std::string> c_img = std::nullopt, std::optional<std::string> c_name = std::nullopt,
                     core::result_handler<notice_window> on_result = {});

    engine::widget_ptr build_ui(std::string text, std::optional<std::string> title, std::optional<std::string> c_img,
                                std::optional<std::string> c_name);

    void back() override;

    struct ui_record {
        advisor_dialog dialog;
    } ui;
};

}  // namespace ui
