#pragma once
// `ui.custom_error_view`: an error text in the advisor dialog layout, placed at the bottom of
// the screen, with the buttons its caller gives. A standard button (a message box id, see
// `ui::information_view`) ends the view with its id as the result; a custom button only calls
// its handler, and the view stays open. The view has no Back action of its own: Back goes to the
// delegate's `on_back`, so without one the player leaves only by a standard button.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/information_view.hpp"

namespace ui {

class custom_error_view : public core::dialog<message_box_button> {
public:
    static constexpr core::view_type kind_name = "ui.custom_error_view";

    // The message box's button ids (`custom_error_view::BUTTON_TRY_AGAIN`).
    using enum message_box_button;

    // `message` is a finished text. Not yet shown.
    static std::shared_ptr<custom_error_view> create(std::string message, std::vector<button_entry> buttons);

    engine::widget_ptr build_ui(std::string message, std::vector<button_entry> buttons);

    struct ui_record {
        advisor_dialog dialog;
        std::vector<std::shared_ptr<engine::text_button>> buttons;  // in list order
    } ui;
};

}  // namespace ui
