#pragma once
// The layout the crew notices share (the crew locked notice, the new crew member notice): a
// character picture standing on a wide frame ("ui/modal_wide_window:filtered") whose header row
// holds the crew icon on its backlight, the title and, when asked, a close button; a gold
// separator; a light frame for the speaker, the text and a footer; the separator again and an
// optional button row.

#include <memory>
#include <string>

#include "engine/widgets/widgets.hpp"

namespace ui {

struct crew_notice_frame {
    std::shared_ptr<engine::widget> root;
    std::shared_ptr<engine::picture> character;
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::image_button> close_button;  // null when not asked for
    std::shared_ptr<engine::frame> light_frame;
    std::shared_ptr<engine::vertical_layout> light_layout;
    std::shared_ptr<engine::widget> button_row;
    std::shared_ptr<engine::horizontal_layout> button_layout;
};

// `close_sound` empty: no close button.
crew_notice_frame build_crew_notice_frame(std::string character_texture, std::string title, std::string close_sound);

// A label of the light frame in a named text style.
std::shared_ptr<engine::text_label> crew_notice_label(std::string id, std::string text, std::string_view style,
                                                      bool wrap = false);

}  // namespace ui
