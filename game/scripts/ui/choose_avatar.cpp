/*
 * Builds the explainer dialog and, when it ends with RESULT_CONFIRM, starts the gallery pick with
 * the caller's callback. The view's widgets are made once in `build_ui`, which stacks the steps,
 * the explanation box and the button in the frame's column and then places the frame. The buttons
 * end the dialog through `done`, and the handler given in `show` decides from that result whether
 * the flow goes on.
 */
#include "game/scripts/ui/choose_avatar.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/confirm_avatar.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {

constexpr std::string_view arrow_texture = "ui/icons/ico_arrow_transparent:filtered";
constexpr std::string_view upload_texture = "ui/icons/ico_upload_picture:filtered";
constexpr std::string_view tick_texture = "ui/icons/ico_tick_51:filtered";
// The explanation's width, of the screen's.
constexpr double explanation_width = 0.9;

std::shared_ptr<velmora2::native::avatar_widget> empty_large_avatar(std::string id) {
    auto a = std::make_shared<velmora2::native::avatar_widget>();
    a->set_id(std::move(id));
    a->setUrl("");
    a->setAvatarSize(velmora2::Avatar_SizeLarge);
    return a;
}

}  // namespace

std::shared_ptr<choose_avatar> choose_avatar::show(generated_callback cb) {
    // The callback is kept inside the result handler, since `show` returns before the player has
    // answered.
    return core::show_dialog(create(), [cb = std::move(cb)](std::optional<result_code> result) {
        // An empty result compares unequal to RESULT_CONFIRM, so a dialog that ends without a
        // result stops the flow just as a cancel does. The `true` sends the next view to the
        // gallery before it is shown.
        if (result == RESULT_CONFIRM) confirm_avatar::show(cb, true);
    });
}

std::shared_ptr<choose_avatar> choose_avatar::create() { return core::view::builder<choose_avatar>().build(); }

engine::widget_ptr choose_avatar::build_ui() {
    const auto& cfg = config();
    auto& messages = engine::messages();
    ui.frame = build_avatar_frame(messages.lookup("KEY_AVATAR_CHOOSE_TITLE"));

    // The three steps, left to right, arrows between them: a label above a picture each.
    auto steps = std::make_shared<engine::horizontal_layout>();
    steps->set_spacing(cfg.hspacing);
    // This spacer and its twin after the loop take up the free width on both sides, which keeps
    // the steps in the middle.
    steps->add_widget(parts::hspacer());
    const char* keys[3] = {"KEY_AVATAR_CHOOSE_IMAGE", "KEY_AVATAR_PREVIEW_AVATAR", "KEY_AVATAR_CONFIRM_NEW_AVATAR"};
    ui.upload_picture = parts::icon("upload_picture", std::string(upload_texture));
    ui.preview = empty_large_avatar("preview");
    ui.confirmed = empty_large_avatar("confirmed");
    ui.tick = parts::icon("tick", std::string(tick_texture));
    // The tick's {1, 1} point is laid on the avatar's {1, 1} point, so the two line up at that
    // corner.
    ui.tick->set_self_anchor({1, 1});
    ui.tick->set_parent_anchor({1, 1});
    ui.confirmed->add_child(ui.tick);
    // Same order as `keys`: the loop pairs label and picture by index, so a change to one array
    // needs the same change in the other.
    const engine::widget_ptr pictures[3] = {ui.upload_picture, ui.preview, ui.confirmed};
    for (int i = 0; i < 3; ++i) {
        // An arrow goes in front of each step but the first: i = 1 puts "arrow_1" between "step_1"
        // and "step_2", i = 2 puts "arrow_2" before "step_3".
        if (i > 0) {
            auto arrow_column = std::make_shared<engine::vertical_layout>();
            arrow_column->add_widget(parts::vspacer());
            arrow_column->add_widget(parts::icon("arrow_" + std::to_string(i), std::string(arrow_texture)));
            arrow_column->add_widget(parts::vspacer());
            steps->add_layout(arrow_column);
        }
        auto step = std::make_shared<engine::vertical_layout>();
        step->set_spacing(cfg.vspacing);
        ui.step_labels[i] = parts::label("step_" + std::to_string(i + 1), "small_hl", messages.lookup(keys[i]));
        step->add_widget(ui.step_labels[i]);
        step->add_widget(pictures[i]);
        steps->add_layout(step);
    }
    steps->add_widget(parts::hspacer());
    ui.frame.column->add_layout(steps);

    auto box_row = std::make_shared<engine::horizontal_layout>();
    ui.explanation = parts::label("explanation", "small_hl", messages.lookup("KEY_AVATAR_CHOOSE_EXPLANATION"), true);
    // Fixed, so that the label keeps the width set further down while the box around it expands.
    ui.explanation->set_hsize_policy(engine::size_policy::fixed);
    auto box = parts::text_box("explanation_box", box_row);
    box->set_hsize_policy(engine::size_policy::expanding);
    ui.frame.column->add_widget(box);

    ui.choose = avatar_button("choose_image", avatar_green_button, "KEY_AVATAR_CHOOSE_IMAGE_ACTION");
    ui.frame.add_button_row();
    ui.frame.button_row->add_widget(ui.choose);

    // The explanation is 0.9 of the screen's width, in as many rows as it needs.
    ui.explanation->set_width(explanation_width);
    box_row->add_widget(parts::hspacer());
    box_row->add_widget(ui.explanation);
    box_row->add_widget(parts::hspacer());
    ui.frame.place();

    // The view keeps these connections itself, so a handler with a strong pointer would make the
    // view own itself and never be freed.
    std::weak_ptr<choose_avatar> weak = std::static_pointer_cast<choose_avatar>(shared_from_this());
    keep(ui.choose->clicked.connect_scoped(
        util::bind_weak(weak, [](choose_avatar& self, engine::button&) { self.done(RESULT_CONFIRM); })));
    keep(ui.frame.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](choose_avatar& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return ui.frame.root;
}

void choose_avatar::back() { done(RESULT_CANCEL); }

}  // namespace ui
