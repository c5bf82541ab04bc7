#pragma once
// `ui.error`: a plain framed message without picture, title or button. Back is the only way
// out: it ends the dialog with RESULT_CANCEL, and `show_dialog` closes it.
//
// A message that must not be left (the refused user: the game stays on it) is made with
// `set_closable(false)`: Back then does nothing, and only the full reset's close takes it down.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

enum class error_result { RESULT_CANCEL = 0 };

class error : public core::dialog<error_result> {
public:
    static constexpr core::view_type kind_name = "ui.error";

    using result_code = error_result;
    using enum result_code;

    // Not yet shown; shows the text when one is given.
    static std::shared_ptr<error> create(std::optional<std::string> text = std::nullopt);
    // Creates an error modal with the text and shows it over a blurred background. Gives the view.
    static std::shared_ptr<error> show(std::string text, core::result_handler<error> on_result = {});

    engine::widget_ptr build_ui();

    // Replaces the shown text.
    void set_text(std::string text);

    void back() override;

    // Whether Back closes the modal; true unless set otherwise.
    void set_closable(bool closable) { closable_ = closable; }
    bool closable() const { return closable_; }

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> label;
    } ui;

private:
    bool closable_ = true;
};

}  // namespace ui
