#pragma once
// The layout of the small prompts (funds prompts, ditch confirmation): a wide frame
// "ui/modal_wide_window:filtered", centred on the screen, holding
//   title row (backlit icon, title in `large_hl`, close button) | gold separator |
//   content row | gold separator | one button.
// The prompt adds its content to `content_row` and its button with `set_button`, then the
// frame takes its preferred height.

#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"

namespace ui {

struct prompt_frame {
    std::shared_ptr<engine::frame> frame;  // also the root widget
    std::shared_ptr<engine::vertical_layout> column;
    std::shared_ptr<engine::picture> icon;  // the backlight; the icon is its child
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::image_button> close_button;
    std::shared_ptr<engine::horizontal_layout> content_row;
    std::shared_ptr<engine::button> button;

    // Adds the button under the second separator and places the frame.
    void set_button(std::shared_ptr<engine::button> b);
};

// `icon` and `backlight` are texture ids; `title` a finished text.
prompt_frame build_prompt_frame(std::string icon, std::string backlight, std::string title);

// A label of the content row in the given text style, one line.
std::shared_ptr<engine::text_label> prompt_label(std::string id, std::string style, std::string text);

}  // namespace ui
