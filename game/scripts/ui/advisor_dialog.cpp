/*
 * Builds the widget trees of dialogs and computes where character and frame go, in fractions of
 * the screen from 0 to 1. `build_advisor_dialog` assembles its tree from the frame, column and
 * title row builders, which other dialogs can call on their own, and answers a record of shared
 * pointers into that tree. Nothing is positioned while building: the caller first fills the button
 * row, then `place` measures the preferred sizes and sets the final rectangles. Text styles and
 * spacings are looked up at build time.
 */
#include "game/scripts/ui/advisor_dialog.hpp"

#include <algorithm>
#include <utility>

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
// Space between the frame's lower edge and the bottom of the screen in the bottom placement.
constexpr double bottom_gap = 0.05;

}  // namespace

std::shared_ptr<engine::frame> build_wide_frame() {
    const auto& cfg = config();
    auto frame = std::make_shared<engine::frame>();
    frame->set_id("frame");
    frame->set_texture(std::string(frame_texture));
    // Twice the configured spacing on each side, so the margins scale with the same settings as
    // the gaps between rows.
    frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing});
    return frame;
}

std::shared_ptr<engine::vertical_layout> build_dialog_column() {
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(config().vspacing);
    return column;
}

// Fills the row from left to right: icon, title or title column, close button. Parts that the look
// doesn't ask for stay null in the answered record, so callers must test them before use.
dialog_title_row build_dialog_title_row(const dialog_title_look& look) {
    dialog_title_row t;
    t.row = std::make_shared<engine::horizontal_layout>();
    t.row->set_spacing(config().hspacing);
    if (!look.icon.empty()) {
        t.icon = widgets::picture_with_backlight::create(look.icon, look.backlight);
        t.icon->set_id("icon");
        // Flexible spacers above and below share the spare height equally, which keeps the icon in
        // the middle when the title column beside it is taller.
        if (look.icon_between_spacers) {
            auto icon_column = std::make_shared<engine::vertical_layout>();
            icon_column->set_size_policy(engine::size_policy::minimum);
            icon_column->add_widget(parts::vspacer());
            icon_column->add_widget(t.icon);
            icon_column->add_widget(parts::vspacer());
            t.row->add_layout(icon_column);
        } else {
            t.row->add_widget(t.icon);
        }
    }
    t.title = std::make_shared<engine::text_label>();
    t.title->set_id("title");
    t.title->set_text_style(text_styles().get(look.style).build());
    t.title->set_text(look.title);
    t.title->set_text_alignment(engine::align::left | engine::align::vcenter);
    // The title claims the free width; this is what pushes a close button to the far end of the
    // row.
    t.title->set_hsize_policy(engine::size_policy::maximum);
    // The column exists only when something shares the title's place. Its order is overline,
    // title, then the extra row. The overline test asks whether the optional is set, so an
    // overline with an empty text still makes a label.
    if (look.overline || look.below_title) {
        auto column = std::make_shared<engine::vertical_layout>();
        if (look.overline) {
            t.overline = std::make_shared<engine::text_label>();
            t.overline->set_id("overline");
            t.overline->set_text_style(text_styles().get(look.overline_style).build());
            t.overline->set_text(*look.overline);
            t.overline->set_text_alignment(engine::align::left | engine::align::vcenter);
            column->add_widget(t.overline);
        }
        column->add_widget(t.title);
        if (look.below_title) column->add_layout(look.below_title);
        t.row->add_layout(column);
    } else {
        t.row->add_widget(t.title);
    }
    // The button gets its look and sound here but no click handler; connecting one is up to the
    // caller.
    if (look.close_button) {
        t.close_button = std::make_shared<engine::image_button>();
        t.close_button->set_id("close");
        t.close_button->set_texture(std::string(close_texture));
        t.close_button->set_click_sound(std::string(dialog_close_sound));
        t.close_button->set_hsize_policy(engine::size_policy::minimum);
        t.row->add_widget(t.close_button);
    }
    return t;
}

// The order of the `add_child` calls matters, since later children are drawn over earlier ones:
// backdrop, character, frame.
advisor_dialog build_advisor_dialog(const advisor_dialog_look& look) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    advisor_dialog d;
    // Kept in the record because `place` runs later, when the look may no longer exist.
    d.placement = look.placement;

    d.root = std::make_shared<engine::widget>();
    d.root->set_origin(0, 0);
    d.root->set_size(1, 1);

    if (look.backdrop) {
        d.backdrop = std::make_shared<engine::widget>();
        d.backdrop->set_origin(0, 0);
        d.backdrop->set_size(1, 1);
        d.root->add_child(d.backdrop);
    }

    d.character = std::make_shared<engine::picture>();
    d.character->set_id("character");
    d.character->set_texture(look.character);
    d.root->add_child(d.character);

    d.frame = build_wide_frame();
    // Only the width is fixed at this point. The height stays open until `place`, since it depends
    // on the rows still to come.
    d.frame->set_width(1);
    d.column = build_dialog_column();
    d.frame->set_layout(d.column);
    d.root->add_child(d.frame);

    // Passes on the title settings of the dialog's look. No overline is among them, so the title
    // row of an advisor dialog has none.
    dialog_title_look title;
    title.icon = look.icon;
    title.backlight = look.backlight;
    title.title = look.title;
    title.style = look.title_style;
    title.below_title = look.below_title;
    title.close_button = look.close_button;
    title.icon_between_spacers = look.icon_between_spacers;
    auto title_row = build_dialog_title_row(title);
    d.title_row = title_row.row;
    d.icon = title_row.icon;
    d.title = title_row.title;
    d.close_button = title_row.close_button;
    if (look.title_rows) d.title->set_rows(*look.title_rows);
    d.column->add_layout(d.title_row);

    d.separator = parts::separator("separator");
    d.column->add_widget(d.separator);

    // Text box: speaker line and text.
    auto text_column = std::make_shared<engine::vertical_layout>();
    d.speaker = std::make_shared<engine::text_label>();
    d.speaker->set_id("speaker");
    d.speaker->set_text_style(styles.get("modal_character_name").build());
    d.speaker->set_text(look.speaker);
    text_column->add_widget(d.speaker);
    d.text = std::make_shared<engine::text_label>();
    d.text->set_id("text");
    d.text->set_text_style(styles.get("small_hl").build());
    d.text->set_word_wrap(true);
    d.text->set_rows(look.text_rows);
    d.text->set_text(look.text);
    text_column->add_widget(d.text);
    d.text_box = parts::text_box("text_box", text_column);
    d.column->add_widget(d.text_box);

    // The row is added empty and the caller puts the buttons in. Without this branch both
    // `button_separator` and `button_row` stay null.
    if (look.buttons) {
        d.button_separator = parts::separator("button_separator");
        d.column->add_widget(d.button_separator);
        // The same padding goes above and below the row, so a value of 0.02 adds 0.04 to the
        // column besides its normal spacing. Zero or less adds no spacers.
        if (look.button_row_padding > 0) d.column->add_widget(parts::vspacer(look.button_row_padding));
        d.button_row = std::make_shared<engine::horizontal_layout>();
        d.button_row->set_spacing(cfg.hspacing);
        d.column->add_layout(d.button_row);
        if (look.button_row_padding > 0) d.column->add_widget(parts::vspacer(look.button_row_padding));
    }
    return d;
}

// Halves the height left over by the pair. With a character 0.4 high and a frame 0.3 high, `top`
// is 0.15: the character covers 0.15 to 0.55 and the frame 0.55 to 0.85. Unlike the bottom
// placement, it never shrinks the character.
void place_centred(engine::picture& character, engine::frame& frame) {
    const engine::vec2 pc = character.preferred_size();
    const double hf = frame.preferred_size().y;
    const double top = (1 - pc.y - hf) / 2;
    character.set_origin((1 - pc.x) / 2, top);
    character.set_size(pc.x, pc.y);
    frame.set_origin(0, top + pc.y);
    frame.set_size(1, hf);
}

void advisor_dialog::place() {
    // Both placements set an explicit height on the frame. Clearing it first makes a repeated call
    // measure the current content instead of the height from the last call.
    frame->clear_height();
    if (placement == advisor_placement::centred) {
        place_centred(*character, *frame);
        return;
    }

    const engine::vec2 pc = character->preferred_size();
    const double wc = pc.x, hc = pc.y;
    const double hf = frame->preferred_size().y;
    frame->set_origin(0, 1 - hf - bottom_gap);
    frame->set_size(1, hf);
    // Never above the top of the screen; the aspect is kept. A frame that fills the whole
    // height leaves the character no room at all rather than a negative one.
    const double h = std::max(0.0, std::min(1 - hf - bottom_gap, hc));
    // The width shrinks by the same factor as the height. With a frame of 0.5 and a character of
    // 0.3 by 0.6, the room is 0.45, so `h` is 0.45 and `w` is 0.3 x 0.45 / 0.6 = 0.225. A
    // character of zero height would divide by zero and gets zero width instead.
    const double w = hc > 0 ? wc * h / hc : 0;
    // The character's lower edge lands on the frame's upper edge; in the example above its top is
    // at 0.
    character->set_origin((1 - w) / 2, 1 - h - hf - bottom_gap);
    character->set_size(w, h);
    // The picture must fill the computed box rather than its preferred size. Stretching doesn't
    // distort it, because the box has kept the aspect.
    character->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    character->set_mode(engine::picture_mode::stretch);
}

}  // namespace ui
