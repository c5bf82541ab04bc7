/*
 * Builds an information dialog and ends it with a cancel result. `show` passes its texts through
 * the view builder to `build_ui`, which makes the character picture and a frame whose column holds
 * the title row, a separator and the text box, then places the two together. The close button and
 * Back share one way out, `back()`, so both give the caller's result handler the same result.
 */
#include "game/scripts/ui/info_modal.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/advisor_dialog.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/widgets/picture_with_backlight.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

std::shared_ptr<info_modal> info_modal::show(std::string text, std::optional<std::string> title,
                                             std::optional<std::string> c_img, std::optional<std::string> c_name,
                                             core::result_handler<info_modal> on_result) {
    return core::show_dialog(
        core::view::builder<info_modal>().build(std::move(text), std::move(title), std::move(c_img), std::move(c_name)),
        std::move(on_result));
}

// Each optional argument falls back to its default only when it is absent. An empty string counts
// as given, so passing "" as the title shows an empty title, not the notice message.
engine::widget_ptr info_modal::build_ui(std::string text, std::optional<std::string> title,
                                        std::optional<std::string> c_img, std::optional<std::string> c_name) {
    const auto& msg = engine::messages();
    const auto& cfg = config();
    auto root = std::make_shared<engine::widget>();
    root->set_origin(0, 0);
    root->set_size(1, 1);

    ui.character = std::make_shared<engine::picture>();
    ui.character->set_id("character");
    ui.character->set_texture(c_img ? *c_img : std::string(default_character));
    root->add_child(ui.character);

    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("frame");
    ui.frame->set_texture(frame_texture);
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(cfg.vspacing);
    ui.frame->set_layout(column);
    root->add_child(ui.frame);

    auto head = std::make_shared<engine::horizontal_layout>();
    head->set_spacing(cfg.hspacing);
    head->add_widget(widgets::picture_with_backlight::create(icon_texture, backlight_texture));
    ui.title = std::make_shared<engine::text_label>();
    ui.title->set_id("title");
    ui.title->set_text_style(text_styles().get("modal_window_title").build());
    ui.title->set_text(title ? *title : msg.lookup("KEY_NOTICE_WINDOW_TITLE"));
    // The title takes the row's spare width, which keeps the icon at the left end and the close
    // button at the right end however short the title is.
    ui.title->set_hsize_policy(engine::size_policy::expanding);
    head->add_widget(ui.title);
    ui.close_button = std::make_shared<engine::button>();
    ui.close_button->set_id("close_button");
    ui.close_button->set_texture(close_texture);
    ui.close_button->set_click_sound(close_sound);
    head->add_widget(ui.close_button);
    column->add_layout(head);

    auto separator = std::make_shared<engine::picture>();
    separator->set_texture(separator_texture);
    // Stretching, together with the expanding width policy below, lets the line follow the
    // column's width instead of keeping the texture's own.
    separator->set_mode(engine::picture_mode::stretch);
    separator->set_hsize_policy(engine::size_policy::expanding);
    column->add_widget(separator);

    auto box = std::make_shared<engine::frame>();
    box->set_id("text_box");
    box->set_texture(text_frame_texture);
    auto box_column = std::make_shared<engine::vertical_layout>();
    box->set_layout(box_column);
    ui.name = std::make_shared<engine::text_label>();
    ui.name->set_id("name");
    ui.name->set_text_style(text_styles().get("modal_character_name").build());
    ui.name->set_text(c_name ? *c_name : msg.lookup("KEY_ADVISOR_FULL"));
    box_column->add_widget(ui.name);
    ui.text = std::make_shared<engine::rich_text_label>();
    ui.text->set_id("text");
    ui.text->set_text_style(text_styles().get("tutorial_text").build());
    ui.text->set_text(std::move(text));
    ui.text->set_hsize_policy(engine::size_policy::expanding);
    box_column->add_widget(ui.text);
    column->add_widget(box);

    // `shared_from_this()` works only once a shared pointer owns the modal, so `build_ui` cannot
    // be called from a constructor or on a modal created on the stack.
    std::weak_ptr<info_modal> weak = std::static_pointer_cast<info_modal>(shared_from_this());
    // The handler holds the modal weakly: the modal owns the button, and a strong pointer in the
    // button's handler would keep both alive for good.
    keep(ui.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](info_modal& self, engine::button&) { self.back(); })));

    // Comes last, when the frame already holds its complete column, so the placement works with
    // the finished contents.
    place_centred(*ui.character, *ui.frame);
    return root;
}

// RESULT_CANCEL has the value 0 but is still a result. A caller has to tell it apart from a modal
// that ended with none, and not treat zero as "no result".
void info_modal::back() { done(RESULT_CANCEL); }

}  // namespace ui
