/*
 * Asks for confirmation before something is thrown away, showing an icon and an amount on a prompt
 * frame. `show` builds the view and hands it to `core::show_dialog` with the handler; as nothing
 * is returned, the handler is the caller's only way to hear the answer. The Ditch button ends the
 * view through `done`, while the close button and Back use `finalize` and leave no result.
 */
#include "game/scripts/ui/modal/ditch_confirm.hpp"

#include <cmath>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {
constexpr std::string_view icon_texture = "ui/ico_warning_modal:filtered";
constexpr std::string_view backlight_texture = "ui/backlight_busted:filtered";
constexpr std::string_view loss_backlight_texture = "ui/vault/backlight_vault:filtered";

// A plain decimal number without digit groups; fractions are dropped.
std::string plain_number(double amount) {
    // Truncation goes toward zero, so 1234567.9 gives "1234567" and -2.5 gives "-2".
    return std::to_string(static_cast<long long>(std::trunc(amount)));
}
}  // namespace

void ditch_confirm::show(double amount, std::optional<std::string> icon, core::result_handler<ditch_confirm> handler) {
    core::show_dialog(core::view::builder<ditch_confirm>().build(amount, std::move(icon)), std::move(handler));
}

engine::widget_ptr ditch_confirm::build_ui(double amount, std::optional<std::string> icon) {
    const auto& msg = engine::messages();
    ui.prompt = build_prompt_frame(std::string(icon_texture), std::string(backlight_texture),
                                   msg.lookup("KEY_VAULT_CONFIRM_QUESTION"));
    // The loss line stands on a backlight stretched across the row.
    auto line = std::make_shared<engine::picture>();
    line->set_id("loss_line");
    line->set_texture(std::string(loss_backlight_texture));
    line->set_mode(engine::picture_mode::stretch);
    line->set_hsize_policy(engine::size_policy::maximum);
    auto row = std::make_shared<engine::horizontal_layout>();
    row->set_spacing(0.01);
    row->set_alignment(engine::align::center);
    row->add_widget(prompt_label("ditch", "large", msg.lookup("KEY_VAULT_DITCH")));
    ui.loss_icon = std::make_shared<engine::picture>();
    ui.loss_icon->set_id("loss_icon");
    // Only a missing icon falls back to the default; an empty name is passed on unchanged.
    ui.loss_icon->set_texture(icon ? std::move(*icon) : std::string(default_icon));
    ui.loss_icon->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    row->add_widget(ui.loss_icon);
    ui.amount = prompt_label("amount", "large", plain_number(amount));
    row->add_widget(ui.amount);
    // The row becomes the layout of the backlight picture, so the words, icon and amount are drawn
    // on it and only the picture is added to the content row.
    line->set_layout(row);
    ui.prompt.content_row->add_widget(line);

    auto ditch = widgets::item_widget::create_btn(button_label, button_colors.red);
    ditch->set_id("ditch_button");
    std::weak_ptr<ditch_confirm> weak = std::static_pointer_cast<ditch_confirm>(shared_from_this());
    keep(ditch->clicked.connect_scoped(
        util::bind_weak(weak, [](ditch_confirm& self, engine::button&) { self.done(RESULT_DITCH); })));
    // Finalizing instead of calling `done` is what makes the handler receive an empty result,
    // which callers read as "not confirmed".
    keep(ui.prompt.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](ditch_confirm& self, engine::button&) { self.finalize(); })));
    ui.prompt.set_button(ditch);
    return ui.prompt.frame;
}

void ditch_confirm::back() { finalize(); }

}  // namespace ui
