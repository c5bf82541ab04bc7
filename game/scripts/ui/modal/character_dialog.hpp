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
#include <optional>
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


// The speech dialogs (the boost notices): the character at its preferred size standing on the
// wide frame, the two centred on the screen as a pair (`place_centred` of the kit), the frame
// holding a title row (backlit icon, title with an optional small line above it, close
// button), a gold separator, and a speech box: the speaker's line over the speech as rich text
// (style `tutorial_text`), no wider than the screen less the side margins of the frame and of
// the box. The dialog appends its own rows to `column`, then calls `place`.
//
//   root (whole screen)
//     backdrop (whole screen)    whatever the dialog puts behind the character
//     character picture          hidden when the look names none
//     frame "ui/modal_wide_window:filtered"
//       column: title row | separator | speech box | rows the dialog appends
struct speech_dialog_look {
    std::optional<std::string> character;  // texture id; none: no picture
    std::string icon;
    std::string backlight;
    std::string title;  // finished texts
    std::string title_style = "modal_window_title";
    std::optional<std::string> overline;
    std::string overline_style = "modal_window_title_small";
    std::string speaker;
    std::string speech;  // mark-up
};

struct speech_dialog {
    engine::widget_ptr root;
    engine::widget_ptr backdrop;
    std::shared_ptr<engine::picture> character;
    std::shared_ptr<engine::frame> frame;
    std::shared_ptr<engine::vertical_layout> column;
    std::shared_ptr<engine::picture> icon;  // the backlight, the icon its child
    std::shared_ptr<engine::text_label> title;
    std::shared_ptr<engine::text_label> overline;  // null without one
    std::shared_ptr<engine::image_button> close_button;
    std::shared_ptr<engine::frame> speech_box;
    std::shared_ptr<engine::text_label> speaker;
    std::shared_ptr<engine::rich_text_label> speech;

    // Places character and frame. Call it once the column is complete.
    void place();
};

speech_dialog build_speech_dialog(const speech_dialog_look& look);

// The entry tween of a placed dialog: hides the buttons now and answers the sequence that the
// dialog updates. `owner` is disabled by its caller before the first update and enabled by the
// entry's last step; a view gone by then is left alone.
anim::tween_ptr character_entry(std::weak_ptr<core::view> owner, std::shared_ptr<engine::picture> character,
                                std::vector<engine::widget_ptr> buttons);

}  // namespace ui
