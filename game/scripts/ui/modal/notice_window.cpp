/*
 * Fills in the advisor dialog layout for a plain notice and shows it. `show` moves its texts
 * through the builder into `build_ui`, which puts defaults where an optional is missing, builds
 * the dialog and connects the close button. `show` returns nothing, so a caller learns of the end
 * through `on_result` alone.
 */
#include "game/scripts/ui/modal/notice_window.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {
constexpr std::string_view icon_texture = "ui/ico_news:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_storagefull:filtered";
}  // namespace

void notice_window::show(std::string text, std::optional<std::string> title, std::optional<std::string> c_img,
                         std::optional<std::string> c_name, core::result_handler<notice_window> on_result) {
    auto v = core::view::builder<notice_window>().build(std::move(text), std::move(title), std::move(c_img),
                                                        std::move(c_name));
    core::show_dialog(v, std::move(on_result));
}

engine::widget_ptr notice_window::build_ui(std::string text, std::optional<std::string> title,
                                           std::optional<std::string> c_img, std::optional<std::string> c_name) {
    advisor_dialog_look look;
    // Assigned only when given, so that otherwise the character preset in `advisor_dialog_look`
    // stays.
    if (c_img) look.character = std::move(*c_img);
    look.icon = icon_texture;
    look.backlight = backlight_texture;
    // Tests whether a title was passed, not whether it has text: a title passed as an empty string
    // is used as it is and doesn't bring back the default. The speaker below follows the same
    // rule.
    look.title = title ? std::move(*title) : engine::messages().lookup("KEY_NOTICE_WINDOW_TITLE");
    look.close_button = true;
    look.speaker = c_name ? std::move(*c_name) : engine::messages().lookup("KEY_ADVISOR_FULL");
    look.text = std::move(text);
    look.text_rows = 4;
    // Without a button row, the close button and Back are the ways for the player to end the
    // notice.
    look.buttons = false;
    look.placement = advisor_placement::centred;
    ui.dialog = build_advisor_dialog(look);

    std::weak_ptr<notice_window> weak = std::static_pointer_cast<notice_window>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](notice_window& self, engine::button&) { self.done(RESULT_CANCEL); })));
    // Placed once the look is complete and the dialog built, before the root is handed over.
    ui.dialog.place();
    return ui.dialog.root;
}

void notice_window::back() { done(RESULT_CANCEL); }

}  // namespace ui
