#include "game/scripts/ui/modal/prompt_frame.hpp"

#include <utility>

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/modal_wide_window:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";

}  // namespace

prompt_frame build_prompt_frame(std::string icon, std::string backlight, std::string title) {
    const auto& cfg = config();
    prompt_frame p;
    p.frame = std::make_shared<engine::frame>();
    p.frame->set_id("frame");
    p.frame->set_texture(std::string(frame_texture));
    p.frame->set_margins({2 * cfg.hspacing, 2 * cfg.hspacing, 2 * cfg.vspacing, 2 * cfg.vspacing});
    p.column = std::make_shared<engine::vertical_layout>();
    p.column->set_spacing(cfg.vspacing);
    p.frame->set_layout(p.column);

    auto title_row = std::make_shared<engine::horizontal_layout>();
    title_row->set_spacing(cfg.hspacing);
    p.icon = widgets::picture_with_backlight::create(std::move(icon), std::move(backlight));
    p.icon->set_id("icon");
    title_row->add_widget(p.icon);
    p.title = prompt_label("title", "large_hl", std::move(title));
    p.title->set_text_alignment(engine::align::left | engine::align::vcenter);
    p.title->set_hsize_policy(engine::size_policy::maximum);
    title_row->add_widget(p.title);
    p.close_button = std::make_shared<engine::image_button>();
    p.close_button->set_id("close");
    p.close_button->set_texture(std::string(close_texture));
    p.close_button->set_click_sound(std::string(dialog_close_sound));
    p.close_button->set_hsize_policy(engine::size_policy::minimum);
    title_row->add_widget(p.close_button);
    p.column->add_layout(title_row);

    p.column->add_widget(parts::separator("separator"));
    p.content_row = std::make_shared<engine::horizontal_layout>();
    p.content_row->set_spacing(cfg.hspacing);
    p.content_row->set_alignment(engine::align::center);
    p.column->add_layout(p.content_row);
    p.column->add_widget(parts::separator("button_separator"));
    return p;
}

void prompt_frame::set_button(std::shared_ptr<engine::button> b) {
    button = std::move(b);
    column->add_widget(button);
    const double h = frame->preferred_size().y;
    frame->set_origin(0, (1 - h) / 2);
    frame->set_size(1, h);
}

std::shared_ptr<engine::text_label> prompt_label(std::string id, std::string style, std::string text) {
    auto label = std::make_shared<engine::text_label>();
    label->set_id(std::move(id));
    label->set_text_style(text_styles().get(style).build());
    label->set_word_wrap(false);
    label->set_hsize_policy(engine::size_policy::minimum);
    label->set_text(std::move(text));
    return label;
}

}  // namespace ui
