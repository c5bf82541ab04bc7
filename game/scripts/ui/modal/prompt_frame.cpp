/*
 * Assembles the common skeleton of the small prompts and sizes it once the content is known.
 * `build_prompt_frame` returns a frame with an empty content row and no position; the caller fills
 * the row, often with `prompt_label`, and calls `set_button` last, which adds the button and
 * places the frame.
 */
#include "game/scripts/ui/modal/prompt_frame.hpp"

#include <utility>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

prompt_frame build_prompt_frame(std::string icon, std::string backlight, std::string title) {
    const auto& cfg = config();
    prompt_frame p;
    p.frame = build_wide_frame();
    p.column = build_dialog_column();
    p.frame->set_layout(p.column);

    dialog_title_look look;
    look.icon = std::move(icon);
    look.backlight = std::move(backlight);
    look.title = std::move(title);
    look.style = "large_hl";
    look.close_button = true;
    auto title_row = build_dialog_title_row(look);
    // The row's parts are copied out so that the prompt can reach them, above all the close
    // button, which has no handler yet.
    p.icon = title_row.icon;
    p.title = title_row.title;
    p.close_button = title_row.close_button;
    p.column->add_layout(title_row.row);

    p.column->add_widget(parts::separator("separator"));
    p.content_row = std::make_shared<engine::horizontal_layout>();
    p.content_row->set_spacing(cfg.hspacing);
    p.content_row->set_alignment(engine::align::center);
    p.column->add_layout(p.content_row);
    // Added before the button exists; the column stacks in order of adding, so the later button
    // lands beneath it.
    p.column->add_widget(parts::separator("button_separator"));
    return p;
}

void prompt_frame::set_button(std::shared_ptr<engine::button> b) {
    button = std::move(b);
    column->add_widget(button);
    // Measured after the button is added, so its height counts. A height of 0.4 gives a top of 0.3
    // and equal margins. Content added to the row later wouldn't move the frame until it is placed
    // again.
    const double h = frame->preferred_size().y;
    frame->set_origin(0, (1 - h) / 2);
    frame->set_size(1, h);
}

std::shared_ptr<engine::text_label> prompt_label(std::string id, std::string style, std::string text) {
    auto label = std::make_shared<engine::text_label>();
    label->set_id(std::move(id));
    label->set_text_style(text_styles().get(style).build());
    // No wrapping and the minimum width policy let several pieces share the row, such as a label,
    // an icon and another label.
    label->set_word_wrap(false);
    label->set_hsize_policy(engine::size_policy::minimum);
    label->set_text(std::move(text));
    return label;
}

}  // namespace ui
