/*
 * Shows an error message in the advisor dialog with a row of buttons made from the caller's list.
 * `build_ui` fills the look, builds the frame, then turns each entry into a button through
 * `make_list_button`, whose callback passes a button id on to `done`.
 */
#include "game/scripts/ui/modal/custom_error_view.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"

namespace ui {

namespace {
constexpr std::string_view icon_texture = "ui/ico_warning_modal:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
// The thin spacers above and below the button row, as fractions of the screen height.
constexpr double button_row_padding = 0.002;
}  // namespace

std::shared_ptr<custom_error_view> custom_error_view::create(std::string message, std::vector<button_entry> buttons) {
    return core::view::builder<custom_error_view>().build(std::move(message), std::move(buttons));
}

engine::widget_ptr custom_error_view::build_ui(std::string message, std::vector<button_entry> buttons) {
    advisor_dialog_look look;
    look.icon = icon_texture;
    look.backlight = backlight_texture;
    look.icon_between_spacers = true;
    look.title = engine::messages().lookup("KEY_SERVER_ERROR_MODAL_TITLE");
    look.title_rows = 1;
    look.close_button = false;
    look.speaker = engine::messages().lookup("KEY_ADVISOR_FULL");
    look.text = std::move(message);
    look.text_rows = 3;
    look.buttons = true;
    look.button_row_padding = button_row_padding;
    look.placement = advisor_placement::bottom;
    ui.dialog = build_advisor_dialog(look);

    std::weak_ptr<custom_error_view> weak = std::static_pointer_cast<custom_error_view>(shared_from_this());
    // Buttons enter the row and `ui.buttons` in the same order, so an index in the list matches
    // one in the record; an empty list leaves both without buttons.
    for (const auto& entry : buttons) {
        auto b = make_list_button(entry, *this, [weak](message_box_button id) {
            if (auto self = weak.lock()) self->done(id);
        });
        ui.dialog.button_row->add_widget(b);
        // The move empties `b`, so it has to follow `add_widget`.
        ui.buttons.push_back(std::move(b));
    }
    ui.dialog.place();
    return ui.dialog.root;
}

}  // namespace ui
