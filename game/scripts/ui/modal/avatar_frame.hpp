#pragma once
// The frame of the avatar change's three views (the explainer, the confirmation and the
// avatar-updated notice): the wide frame "ui/modal_wide_window:filtered" across the screen
// with margins of two layout units, centred vertically, holding
//   title row (title in `modal_window_title_big`, left; close button with "ui/UI_Back.wav") |
//   gold separator | the view's rows | [gold separator | button row]
// The view appends its rows to `column`, then adds the button row when it has buttons, and
// places the frame last (the placement takes the frame's complete preferred height).
//
// Also the buttons of the flow and its crop view: a text button in `button_regular` on the
// green texture (confirming) or the sort texture (Choose Another).

#include <memory>
#include <string>
#include <string_view>

#include "engine/widgets/widgets.hpp"

namespace ui {

inline constexpr std::string_view avatar_green_button = "ui/settings/btn_green_normal:filtered";
inline constexpr std::string_view avatar_choose_another_button = "ui/Buttons/btn_sort:filtered";

// A text button of the flow: its texture, the text of the message key.
std::shared_ptr<engine::text_button> avatar_button(std::string id, std::string_view texture, std::string_view key);

struct avatar_frame {
    engine::widget_ptr root;  // the whole screen
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::vertical_layout> column;
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::image_button> close_button;
    std::shared_ptr<engine::horizontal_layout> button_row;  // null until added

    // A second separator and a centred row of buttons, spaced by one layout unit.
    void add_button_row();
    // The frame across the screen at its preferred height, centred vertically.
    void place();
};

// `title` is a finished text.
avatar_frame build_avatar_frame(std::string title);

}  // namespace ui
