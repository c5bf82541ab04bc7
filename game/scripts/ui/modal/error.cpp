/*
 * Shows a short centred text in a frame without buttons. `build_ui` creates the frame and an empty
 * label, and `set_text` fills the label afterwards; of the code here, only Back ends the view, and
 * only when it is closable.
 */
#include "game/scripts/ui/modal/error.hpp"

#include <utility>

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui {

namespace {
constexpr std::string_view frame_texture = "ui/window_modal_large:filtered";
}

std::shared_ptr<error> error::create(std::optional<std::string> text) {
    auto v = core::view::builder<error>().build();
    // The label exists only once `build` has run `build_ui`, so the text is set afterwards;
    // without a text the label stays empty.
    if (text) v->set_text(std::move(*text));
    return v;
}

std::shared_ptr<error> error::show(std::string text, core::result_handler<error> on_result) {
    return core::show_dialog(create(std::move(text)), std::move(on_result));
}

engine::widget_ptr error::build_ui() {
    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("error");
    ui.frame->set_texture(std::string(frame_texture));
    // Centred both ways: 0.15 + 0.7 + 0.15 = 1 across and 0.4 + 0.2 + 0.4 = 1 down.
    ui.frame->set_origin(0.15, 0.4);
    ui.frame->set_size(0.7, 0.2);
    auto column = std::make_shared<engine::vertical_layout>();
    ui.frame->set_layout(column);
    ui.label = std::make_shared<engine::text_label>();
    ui.label->set_id("text");
    ui.label->set_text_style(text_styles().get("small_hl").build());
    ui.label->set_text_alignment(engine::align::center);
    ui.label->set_word_wrap(true);
    ui.label->set_vsize_policy(engine::size_policy::maximum);
    column->add_widget(ui.label);
    return ui.frame;
}

void error::set_text(std::string text) { ui.label->set_text(std::move(text)); }

void error::back() {
    // While `closable_` is false, Back is ignored and the view stays open.
    if (closable_) done(RESULT_CANCEL);
}

}  // namespace ui
