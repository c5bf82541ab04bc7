/*
 * Assembles the widget tree that the crew notices fill in, and returns the parts a caller needs as
 * shared pointers. The tree is built from the top down, because the order of the `add_widget`
 * calls is the order on screen. The light layout and the button layout are returned empty but
 * already attached, so whatever a caller adds later lands in its proper place between or below the
 * separators.
 */
#include "game/scripts/ui/crew_notice_frame.hpp"

#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"

namespace ui {

namespace {
constexpr std::string_view crew_icon = "ui/ico_crew_modal:filtered";
constexpr std::string_view backlight = "ui/vault/backlight_vault:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
constexpr std::string_view separator_texture = "ui/gold_line_large:filtered";

// Makes a new picture on each call, because the frame places two separators and each needs its own
// widget in the layout.
std::shared_ptr<engine::picture> separator() {
    auto p = std::make_shared<engine::picture>();
    p->set_id("separator");
    p->set_texture(std::string(separator_texture));
    p->set_size_policy(engine::size_policy::expanding, engine::size_policy::fixed);
    return p;
}
}  // namespace

// The style is looked up by name and built for each label, so labels do not share a style object
// through this function.
std::shared_ptr<engine::text_label> crew_notice_label(std::string id, std::string text, std::string_view style, bool wrap) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text(std::move(text));
    l->set_text_style(text_styles().get(style).build());
    l->set_word_wrap(wrap);
    return l;
}

crew_notice_frame build_crew_notice_frame(std::string character_texture, std::string title, std::string close_sound) {
    crew_notice_frame n;
    n.root = std::make_shared<engine::widget>();
    n.root->set_size(1, 1);
    auto root_layout = std::make_shared<engine::vertical_layout>();
    n.root->set_layout(root_layout);
    // The picture is added even when the texture name is empty, so `character` is set in every
    // frame this function returns.
    n.character = std::make_shared<engine::picture>();
    n.character->set_id("character");
    n.character->set_texture(std::move(character_texture));
    n.character->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    root_layout->add_widget(n.character);

    n.frame = build_wide_frame();
    auto fl = std::make_shared<engine::vertical_layout>();
    n.frame->set_layout(fl);
    root_layout->add_widget(n.frame);

    auto header = std::make_shared<engine::widget>();
    header->set_id("header");
    auto hl = std::make_shared<engine::horizontal_layout>();
    header->set_layout(hl);
    hl->add_widget(widgets::picture_with_backlight::create(std::string(crew_icon), std::string(backlight)));
    n.title = crew_notice_label("title", std::move(title), "modal_window_title");
    hl->add_widget(n.title);
    // The sound doubles as the switch for the button. It is tested here before it is moved into
    // the button, and `close_button` stays null when it is empty.
    if (!close_sound.empty()) {
        n.close_button = std::make_shared<engine::image_button>();
        n.close_button->set_id("close");
        n.close_button->set_texture(std::string(close_texture));
        n.close_button->set_click_sound(std::move(close_sound));
        n.close_button->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
        hl->add_widget(n.close_button);
    }
    fl->add_widget(header);
    fl->add_widget(separator());

    // The layout is created first and handed to the text box, so adding to `light_layout`
    // afterwards fills the inside of the light frame.
    n.light_layout = std::make_shared<engine::vertical_layout>();
    n.light_frame = parts::text_box("light_frame", n.light_layout);
    fl->add_widget(n.light_frame);
    fl->add_widget(separator());

    // The row is part of the frame even when it holds no buttons; a notice without buttons has to
    // hide it.
    n.button_row = std::make_shared<engine::widget>();
    n.button_row->set_id("buttons");
    n.button_layout = std::make_shared<engine::horizontal_layout>();
    n.button_row->set_layout(n.button_layout);
    fl->add_widget(n.button_row);
    return n;
}

}  // namespace ui
