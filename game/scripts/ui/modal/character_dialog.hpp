#pragma once
// The character dialogs (the runaway screen, the bust screen): a character standing inside a
// clip area on a wide frame, the frame holding a title row (backlit icon, title) and whatever
// rows the dialog adds; and their common entry.
//
//   root (whole screen)
//     backdrop (whole screen)    whatever the dialog puts behind the character
//     clip area                  the character's place; the picture slides up inside it
//       character picture
//     frame "ui/modal_wide_window:filtered"
//       column: title row | rows the dialog appends
//
// `place` puts the frame 0.05 above the bottom of the screen at its preferred height and the
// character above it, its height limited to what is left (proportions kept).
//
// The entry (`character_entry`): while it runs the dialog takes no input and its buttons are not
// drawn. The character slides up inside its clip area from an offset of one tenth of its height
// to 0 in 0.7 s; then the buttons are drawn at scale 0.8, grow to 1.1 in 0.1 s and settle at 1.0
// in 0.2 s; then the dialog takes input. The Back key reaches the view directly and works
// throughout. The dialog advances the entry from its own `update`.

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/anim/tween.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

inline constexpr double character_slide_time = 0.7;
inline constexpr double character_slide_offset = 0.1;  // of the character's height
inline constexpr double button_pop_small = 0.8;
inline constexpr double button_pop_large = 1.1;

struct character_dialog {
    engine::widget_ptr root;
    engine::widget_ptr backdrop;
    std::shared_ptr<engine::clip_area> clip;
    std::shared_ptr<engine::picture> character;
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::vertical_layout> column;
    std::shared_ptr<engine::picture> icon;  // the backlight, the icon its child
    std::shared_ptr<engine::text_label> title;

    // Places clip area, character and frame. Call it once the column is complete.
    void place();
};

// `character`, `icon` and `backlight` are texture ids; `title` a finished text (style
// `modal_window_title`).
character_dialog build_character_dialog(std::string character, std::string icon, std::string backlight,
                                        std::string title);


// The entry tween of a placed dialog: hides the buttons now and answers the sequence that the
// dialog updates. `owner` is disabled by its caller before the first update and enabled by the
// entry's last step; a view gone by then is left alone.
anim::tween_ptr character_entry(std::weak_ptr<core::view> owner, std::shared_ptr<engine::picture> character,
                                std::vector<engine::widget_ptr> buttons);

}  // namespace ui
