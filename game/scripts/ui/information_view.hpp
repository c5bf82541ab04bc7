#pragma once
// `ui.information_view`: the plain message box. A framed text with one row of buttons, shown
// as a modal view by its caller:
//
//     auto box = ui::information_view::create(text, {ui::information_view::BUTTON_YES,
//                                                    ui::information_view::BUTTON_CANCEL});
//     ui::core::show_dialog(box, [](std::optional<ui::message_box_button> result) {
//         if (result == ui::information_view::BUTTON_YES) ...
//     });
//
// A standard button ends the box with its id as the result (`done`); a custom button only calls
// its own handler. The box has no Back action of its own: Back goes to the delegate's
// `on_back`, if the caller gives one.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/core/text_style_builder.hpp"
#include "game/scripts/ui/core/dialog.hpp"

namespace ui {

// The message box's button ids: the standard buttons, and the two tags kept for a caller's own
// buttons. A box's (and the custom error view's) result is the id of the standard button pressed.
enum class message_box_button {
    BUTTON_OK = 1,
    BUTTON_YES = 2,
    BUTTON_CANCEL = 3,
    BUTTON_NO = 4,
    BUTTON_CONTINUE = 5,
    BUTTON_TRY_AGAIN = 6,
    BUTTON_USER0 = 7,  // only a tag of a caller's own button
    BUTTON_USER1 = 8,  // only a tag of a caller's own button
    BUTTON_RELOGIN = 9,
};

// A caller's own button: its look, its tag and what a click does. The box neither sets a
// result nor finalizes for it.
struct custom_button {
    core::text_style_builder text_style;  // built anew for the button
    std::string text;
    std::string texture;
    message_box_button tag = message_box_button::BUTTON_USER0;  // or BUTTON_USER1
    std::function<void(engine::button&)> handler;
};

// One entry of a button list: a standard button id, or a custom button.
using button_entry = std::variant<message_box_button, custom_button>;

// The look of a standard button.
struct standard_button_look {
    core::text_style_builder text_style;  // `button_regular`, built anew for each button
    std::string texture;
    std::string text;  // looked up when the module loads
};

class information_view : public core::dialog<message_box_button> {
public:
    static constexpr core::view_type kind_name = "ui.information_view";

    // `information_view::BUTTON_OK` and the others.
    using enum message_box_button;

    // The looks of the standard ids that have one (all but the two user tags), by id.
    static const std::map<message_box_button, standard_button_look>& button_config();

    // A box showing the text with the buttons of the list, in list order from left to right;
    // not yet shown. A standard id without a look is a programmer error.
    static std::shared_ptr<information_view> create(std::string text,
                                                    std::vector<button_entry> buttons = {BUTTON_OK});

    engine::widget_ptr build_ui(std::string text, std::vector<button_entry> buttons);

    // Adds one row of buttons built from the list at the bottom of the box.
    void set_buttons(const std::vector<button_entry>& buttons);

    struct ui_record {
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::text_label> info_label;
        std::shared_ptr<engine::vertical_layout> vlayout;
    } ui;
};

// The module "ui/information_view". Its step looks the standard button texts up in the message
// catalogue, so they follow the catalogue registered at that moment.
extern const util::module_definition information_view_module;
// Requires the module: its step runs once, later calls do nothing.
void load_information_view();

// Builds one text button of a button list. A standard id takes its look from `button_config`
// and the id as its tag; `on_standard` runs with the id on its click. A custom button takes its
// own look and tag, and its click runs its handler alone. The click subscriptions are kept by
// `owner`, the view the button belongs to. Shared with the custom error view.
std::shared_ptr<engine::text_button> make_list_button(const button_entry& entry, core::view& owner,
                                                      std::function<void(message_box_button)> on_standard);

// The game's message box (`velmora2.ui.show_message`): "ui/SFX_Notice.wav", a box with the text
// and OK; when it finishes it is closed and then `handler` runs. The shell's message routine
// and the screens that show a message without a navigator share it.
inline constexpr std::string_view message_box_sound = "ui/SFX_Notice.wav";
std::shared_ptr<information_view> show_message_box(std::string text, std::function<void()> handler = {});

// The synchronisation error of a request the server refused after the client had already
// changed the player locally: "ui/UI_Error.wav" and a box with "KEY_NETWORK_STATE_ERROR_SYNC"
// and OK. The shop screens show it as the game's message box (`show_message_box`), whose own
// notice sound follows the error sound (`error_and_notice`); the crew screen's hire and boost
// show the message box first and play the error sound after its notice (`notice_and_error`).
enum class sync_error_sounds { error, error_and_notice, notice_and_error };
std::shared_ptr<information_view> show_sync_error_box(sync_error_sounds sounds = sync_error_sounds::error);

}  // namespace ui
