/*
 * Builds the common skeleton of a dialog: a full-size root holding a wide frame, whose column
 * opens with a title row and a separator. The caller fills the column, may then add a button row
 * and put buttons in it, and calls `place` last, because the height is measured from what the
 * column holds by then.
 */
#include "game/scripts/ui/modal/avatar_frame.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

std::shared_ptr<engine::text_button> avatar_button(std::string id, std::string_view texture, std::string_view key) {
    auto b = std::make_shared<engine::text_button>();
    b->set_id(std::move(id));
    b->set_texture(std::string(texture));
    b->set_text_style(text_styles().get("button_regular").build());
    b->set_text(engine::messages().lookup(key));
    return b;
}

avatar_frame build_avatar_frame(std::string title) {
    avatar_frame f;
    f.root = std::make_shared<engine::widget>();
    f.root->set_id("root");
    f.root->set_origin(0, 0);
    f.root->set_size(1, 1);
    f.frame = build_wide_frame();
    f.column = build_dialog_column();
    f.frame->set_layout(f.column);
    f.root->add_child(f.frame);

    dialog_title_look look;
    look.title = std::move(title);
    look.style = "modal_window_title_big";
    look.close_button = true;
    auto row = build_dialog_title_row(look);
    f.title = row.title;
    f.close_button = row.close_button;
    f.column->add_layout(row.row);
    f.column->add_widget(parts::separator("separator"));
    return f;
}

// The leading spacer goes in here and its counterpart in `place`, so buttons added between the two
// calls end up centred.
void avatar_frame::add_button_row() {
    column->add_widget(parts::separator("button_separator"));
    button_row = std::make_shared<engine::horizontal_layout>();
    button_row->set_spacing(config().hspacing);
    button_row->add_widget(parts::hspacer());
    column->add_layout(button_row);
}

void avatar_frame::place() {
    // Each call adds another trailing spacer, so `place` is meant to run once per frame.
    if (button_row) button_row->add_widget(parts::hspacer());
    frame->clear_height();
    const double h = frame->preferred_size().y;
    // Centres the frame vertically: a height of 0.6 gives a top of 0.2, and one above 1 overflows
    // equally at both ends.
    frame->set_origin(0, (1 - h) / 2);
    frame->set_size(1, h);
}

}  // namespace ui
