#pragma once
// `ui.notice_window`: a notice from a character in the advisor dialog layout, closed by its
// close button or Back (RESULT_CANCEL). `show` builds it, shows it over a blurred background
// and installs its own delegate, which closes it when it is finalized; nothing is reported
// back to the caller.

#include <memory>
#include <optional>
#include <string>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class notice_window : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.notice_window";

    enum class result_code { RESULT_CANCEL = 0 };
    using enum result_code;

    // `text` and the optional `title` and `c_name` are finished texts; `c_img` a texture id.
    // Defaults: the title "KEY_NOTICE_WINDOW_TITLE", the advisor's picture and the speaker
    // "KEY_ADVISOR_FULL".
    static void show(std::string text, std::optional<std::string> title = std::nullopt,
                     std::optional<std::string> c_img = std::nullopt, std::optional<std::string> c_name = std::nullopt);

    engine::widget_ptr build_ui(std::string text, std::optional<std::string> title, std::optional<std::string> c_img,
                                std::optional<std::string> c_name);

    void back() override;

    struct ui_record {
        advisor_dialog dialog;
    } ui;

    // RESULT_CANCEL once closed by the player; none before, or when the full reset closed it.
    std::optional<result_code> result;

private:
    void finish();
};

}  // namespace ui
