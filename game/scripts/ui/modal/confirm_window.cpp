/*
 * Asks a yes-or-no question by filling an advisor dialog look, letting `build_advisor_dialog` make
 * the frame, and adding two buttons to its row. The buttons, the close button and Back all end the
 * window through `done` with one of two codes, so a player's choice always carries a result.
 * `create` only builds the window; the caller shows it.
 */
#include "game/scripts/ui/modal/confirm_window.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

namespace {
constexpr std::string_view icon_texture = "ui/ico_warning_modal:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
constexpr std::string_view confirm_texture = "ui/settings/btn_red_normal:filtered";
constexpr std::string_view cancel_texture = "ui/settings/btn_green_normal:filtered";
}  // namespace

std::shared_ptr<confirm_window> confirm_window::create(std::string title, std::string text,
                                                       std::optional<std::string> confirm_btn_lbl,
                                                       std::optional<std::string> cancel_btn_lbl) {
    return core::view::builder<confirm_window>().build(std::move(title), std::move(text), std::move(confirm_btn_lbl),
                                                       std::move(cancel_btn_lbl));
}

engine::widget_ptr confirm_window::build_ui(std::string title, std::string text,
                                            std::optional<std::string> confirm_btn_lbl,
                                            std::optional<std::string> cancel_btn_lbl) {
    advisor_dialog_look look;
    look.icon = icon_texture;
    look.backlight = backlight_texture;
    look.title = std::move(title);
    look.close_button = true;
    look.speaker = engine::messages().lookup("KEY_ADVISOR_FULL");
    look.text = std::move(text);
    look.text_rows = 4;
    look.buttons = true;
    look.placement = advisor_placement::centred;
    ui.dialog = build_advisor_dialog(look);

    std::weak_ptr<confirm_window> weak = std::static_pointer_cast<confirm_window>(shared_from_this());
    // Makes a click handler bound to one result code. It holds the window weakly, since the window
    // keeps the connections and a shared capture would keep it alive through its own handlers.
    auto on = [weak](result_code code) {
        return [weak, code](engine::button&) {
            if (auto self = weak.lock()) self->done(code);
        };
    };

    const auto& style = text_styles().get("button_regular");
    ui.confirm = std::make_shared<engine::text_button>();
    ui.confirm->set_id("confirm");
    ui.confirm->set_text_style(style.build());
    ui.confirm->set_texture(std::string(confirm_texture));
    // The message is looked up only when no label was passed; a label that is present but empty is
    // used as it is.
    ui.confirm->set_text(confirm_btn_lbl ? std::move(*confirm_btn_lbl) : engine::messages().lookup("KEY_CONFIRM"));
    keep(ui.confirm->clicked.connect_scoped(on(RESULT_CONFIRM)));
    // The order of adding sets the order in the row, so confirm goes in before cancel.
    ui.dialog.button_row->add_widget(ui.confirm);

    ui.cancel = std::make_shared<engine::text_button>();
    ui.cancel->set_id("cancel");
    ui.cancel->set_text_style(style.build());
    ui.cancel->set_texture(std::string(cancel_texture));
    ui.cancel->set_text(cancel_btn_lbl ? std::move(*cancel_btn_lbl) : engine::messages().lookup("KEY_CANCEL"));
    keep(ui.cancel->clicked.connect_scoped(on(RESULT_CANCEL)));
    ui.dialog.button_row->add_widget(ui.cancel);

    keep(ui.dialog.close_button->clicked.connect_scoped(on(RESULT_CANCEL)));
    // Placed last, when the row already holds both buttons.
    ui.dialog.place();
    return ui.dialog.root;
}

// Back counts as a refusal with a result, so the caller need not tell it from the cancel button.
void confirm_window::back() { done(RESULT_CANCEL); }

}  // namespace ui
