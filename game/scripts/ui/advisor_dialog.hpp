#pragma once
// The advisor dialog layout: the one look of nearly every dialog of the game. A character
// stands on a wide frame holding a title row (backlit icon, title, optional close button), a
// gold separator, a light box with the speaker's name and the text, and optionally a second
// separator and a row of buttons.
//
//   root (whole screen)
//     [backdrop (whole screen)]  when asked for: what the dialog puts behind the character
//     character picture          drawn first, so the frame lies over its feet
//     frame "ui/modal_wide_window:filtered"
//       column: title row | separator | text box (speaker, text) | [separator | button row]
//
// A dialog fills in its look, builds the tree, adds its buttons to `button_row`, and then calls
// `place`: the placement needs the frame's complete preferred height.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"

namespace ui {

// The advisor, who speaks in every dialog that names no one else.
inline constexpr std::string_view advisor_character = "ui/characters/ch_advisor_modal:filtered";
// The sound of the close button in a dialog's title row.
inline constexpr std::string_view dialog_close_sound = "ui/UI_Back.wav";

enum class advisor_placement {
    centred,  // character and frame touch, the pair centred on the screen
    bottom,   // frame just above the bottom; the character above it, shrunk to fit if need be
};

// The wide frame "ui/modal_wide_window:filtered" of the dialogs, with its margins; the caller
// gives it its column and its width.
std::shared_ptr<engine::frame> build_wide_frame();
// A column for the wide frame: rows spaced by one `vspacing`.
std::shared_ptr<engine::vertical_layout> build_dialog_column();

// The title row of the dialogs on the wide frame: backlit icon, title (left and vertically
// centred, taking the free width), and a close button when asked for.
struct dialog_title_look {
    std::string icon;  // none: a title row without an icon
    std::string backlight;
    std::string title;  // a finished text
    std::string style = "modal_window_title";
    // A small line above the title (the two then form a column), in its own style.
    std::optional<std::string> overline;
    std::string overline_style = "modal_window_title_small";
    bool close_button = false;
    bool icon_between_spacers = false;  // icon centred vertically in a column of flexible spacers
    // A row under the title: the title and it then form a column between icon and close button.
    engine::layout_ptr below_title;
};

struct dialog_title_row {
    std::shared_ptr<engine::horizontal_layout> row;
    std::shared_ptr<engine::picture> icon;  // the backlight, the icon being its child; null without one
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::text_label> overline;        // null without one
    std::shared_ptr<engine::image_button> close_button;  // null without one
};

dialog_title_row build_dialog_title_row(const dialog_title_look& look);

struct advisor_dialog_look {
    std::string character = std::string(advisor_character);
    std::string icon;
    std::string backlight;
    std::string title;  // a finished text
    std::string title_style = "modal_window_title";
    engine::layout_ptr below_title;  // a row under the title (`dialog_title_look`)
    bool close_button = false;
    std::string speaker;  // a finished text: the name on the speaker line
    std::string text;     // a finished text
    int text_rows = 4;
    bool buttons = false;  // a second separator and a button row under the text box
    bool backdrop = false;  // a whole-screen widget drawn behind the character
    advisor_placement placement = advisor_placement::centred;

    // Variations of the title row and the button row.
    bool icon_between_spacers = false;  // icon centred vertically in a column of flexible spacers
    std::optional<int> title_rows;      // a fixed number of rows for the title
    double button_row_padding = 0;  // fixed-height spacers above and below the button row
};

struct advisor_dialog {
    engine::widget_ptr root;
    engine::widget_ptr backdrop;  // null unless asked for
    std::shared_ptr<engine::picture> character;
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::vertical_layout> column;
    std::shared_ptr<engine::horizontal_layout> title_row;
    std::shared_ptr<engine::picture> icon;  // the backlight, the icon being its child
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::image_button> close_button;  // null without one
    std::shared_ptr<engine::picture> separator;
    std::shared_ptr<engine::frame> text_box;
    std::shared_ptr<engine::text_label> speaker;
    std::shared_ptr<engine::text_label> text;
    std::shared_ptr<engine::picture> button_separator;       // null without buttons
    std::shared_ptr<engine::horizontal_layout> button_row;  // null without buttons
    advisor_placement placement = advisor_placement::centred;

    // Places character and frame from their preferred sizes. Call it once the column is
    // complete (after the buttons were added).
    void place();
};

advisor_dialog build_advisor_dialog(const advisor_dialog_look& look);

// The centred placement: character and frame at their preferred heights, touching, the pair
// centred on the screen; the character at its preferred width, the frame across the screen.
void place_centred(engine::picture& character, engine::frame& frame);

}  // namespace ui
