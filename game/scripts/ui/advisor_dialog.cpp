#include "game/scripts/ui/advisor_dialog.hpp"

#include <algorithm>
#include <utility>

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view separator_texture = "ui/gold_line_large:filtered";
constexpr std::string_view text_box_texture = "ui/frame_modal_light:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
// Space between the frame's lower edge and the bottom of the screen in the bottom placement.
constexpr double bottom_gap = 0.05;

std::shared_ptr<engine::picture> make_separator(std::string id, std::optional<double> height) {
    auto line = std::make_shared<engine::picture>();
    line->set_id(std::move(id));
    line->set_texture(std::string(separator_texture));
    line->set_mode(engine::picture_mode::stretch);
    // Stretched across the column (the default across a vertical layout), fixed in height.
    line->set_height(height.value_or(line->preferred_size().y));
    line->set_vsize_policy(engine::size_policy::fixed);
    return line;
}

engine::widget_ptr make_spacer(std::optional<double> fixed_height) {
    auto spacer = std::make_shared<engine::widget>();
    if (fixed_height) {
        spacer->set_height(*fixed_height);
        spacer->set_vsize_policy(engine::size_policy::fixed);
    } else {
        spacer->set_vsize_policy(engine::size_policy::maximum);
    }
    return spacer;
}

}  // namespace

advisor_dialog build_advisor_dialog(const advisor_dialog_look& look) {
    const auto& cfg = config();
    const auto& styles = text_styles();
    advisor_dialog d;
    d.placement = look.placement;

    d.root = std::make_shared<engine::widget>();
    d.root->set_origin(0, 0);
    d.root->set_size(1, 1);

    d.character = std::make_shared<engine::picture>();
    d.character->set_id("character");
    d.character->set_texture(look.character);
    d.root->add_child(d.character);

    d.frame = std::make_shared<engine::frame>();
    d.frame->set_id("frame");
    d.frame->set_texture(std::string(frame_texture));
    d.frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing});
    d.frame->set_width(1);
    d.column = std::make_shared<engine::vertical_layout>();
    d.column->set_spacing(cfg.vspacing);
    d.frame->set_layout(d.column);
    d.root->add_child(d.frame);

    // Title row.
    d.title_row = std::make_shared<engine::horizontal_layout>();
    d.title_row->set_spacing(cfg.hspacing);
    d.icon = widgets::picture_with_backlight::create(look.icon, look.backlight);
    d.icon->set_id("icon");
    if (look.icon_between_spacers) {
        auto icon_column = std::make_shared<engine::vertical_layout>();
        icon_column->set_size_policy(engine::size_policy::minimum);
        icon_column->add_widget(make_spacer(std::nullopt));
        icon_column->add_widget(d.icon);
        icon_column->add_widget(make_spacer(std::nullopt));
        d.title_row->add_layout(icon_column);
    } else {
        d.title_row->add_widget(d.icon);
    }
    d.title = std::make_shared<engine::text_label>();
    d.title->set_id("title");
    d.title->set_text_style(styles.get("modal_window_title").build());
    d.title->set_text(look.title);
    if (!look.title_default_alignment) d.title->set_text_alignment(engine::align::left | engine::align::vcenter);
    if (look.title_rows) d.title->set_rows(*look.title_rows);
    d.title->set_hsize_policy(engine::size_policy::maximum);
    d.title_row->add_widget(d.title);
    if (look.close_button) {
        d.close_button = std::make_shared<engine::image_button>();
        d.close_button->set_id("close");
        d.close_button->set_texture(std::string(close_texture));
        d.close_button->set_click_sound(std::string(dialog_close_sound));
        d.close_button->set_hsize_policy(engine::size_policy::minimum);
        d.title_row->add_widget(d.close_button);
    }
    d.column->add_layout(d.title_row);

    d.separator = make_separator("separator", std::nullopt);
    d.column->add_widget(d.separator);

    // Text box: speaker line and text.
    d.text_box = std::make_shared<engine::frame>();
    d.text_box->set_id("text_box");
    d.text_box->set_texture(std::string(text_box_texture));
    const engine::edges borders = d.text_box->default_margins();
    d.text_box->set_margins({borders.left / 2, borders.left / 2, borders.top, borders.top});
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
    d.text_box->set_layout(text_column);
    d.column->add_widget(d.text_box);

    if (look.buttons) {
        d.button_separator = make_separator("button_separator", d.separator->requested_height());
        d.column->add_widget(d.button_separator);
        if (look.button_row_padding > 0) d.column->add_widget(make_spacer(look.button_row_padding));
        d.button_row = std::make_shared<engine::horizontal_layout>();
        d.button_row->set_spacing(cfg.hspacing);
        d.column->add_layout(d.button_row);
        if (look.button_row_padding > 0) d.column->add_widget(make_spacer(look.button_row_padding));
    }
    return d;
}

void advisor_dialog::place() {
    const engine::vec2 pc = character->preferred_size();
    const double wc = pc.x, hc = pc.y;
    frame->clear_height();
    const double hf = frame->preferred_size().y;

    if (placement == advisor_placement::centred) {
        const double t = hc + hf;
        character->set_origin((1 - wc) / 2, (1 - t) / 2);
        character->set_size(wc, hc);
        frame->set_origin(0, (1 - t) / 2 + hc);
        frame->set_size(1, hf);
        return;
    }

    frame->set_origin(0, 1 - hf - bottom_gap);
    frame->set_size(1, hf);
    // Never above the top of the screen; the aspect is kept. A frame that fills the whole
    // height leaves the character no room at all rather than a negative one.
    const double h = std::max(0.0, std::min(1 - hf - bottom_gap, hc));
    const double w = hc > 0 ? wc * h / hc : 0;
    character->set_origin((1 - w) / 2, 1 - h - hf - bottom_gap);
    character->set_size(w, h);
    character->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    character->set_mode(engine::picture_mode::stretch);
}

}  // namespace ui
