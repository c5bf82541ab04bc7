/*
 * Builds the prompt for missing cash and turns its answer into a visit to the vault. `show` passes
 * the amount through the builder to `build_ui`, which fills the content row and ties both buttons
 * to `done`. The result then reaches the lambda given to `show_dialog`, where the vault is opened.
 * The view itself thus knows nothing of the navigator.
 */
#include "game/scripts/ui/modal/not_enough_cash.hpp"

#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/lib/bootstrap.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "game/scripts/ui/navigator.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {
constexpr std::string_view icon_texture = "ui/vault/ico_vault:filtered";
constexpr std::string_view backlight_texture = "ui/vault/backlight_vault:filtered";
constexpr std::string_view cash_icon_texture = "ui/ico_cash_small:filtered";
constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";

}  // namespace

std::shared_ptr<not_enough_cash> not_enough_cash::show(double cash_missing) {
    auto v = core::show_dialog(core::view::builder<not_enough_cash>().build(cash_missing),
                                                             [](std::optional<result_code> result) {
        // An empty optional compares unequal to RESULT_VAULT, so a dialog that ended without a
        // result returns here too, just like a cancel.
        if (result != RESULT_VAULT) return;
        // The navigator is read when the answer arrives, not when the prompt is shown.
        if (auto nav = velmora2::window_frame().navigator) nav->show_vault();
        else engine::logs().error("not_enough_cash: no navigator to open the vault with");
    });
    // The check saves building the text and the stack trace when no log would take them.
    if (engine::logs().available())
        engine::logs().debug("not_enough_cash " + std::to_string(static_cast<long long>(std::floor(cash_missing))) +
                             "\n" + util::stack_trace());
    engine::sounds().play(notice_sound);
    return v;
}

engine::widget_ptr not_enough_cash::build_ui(double cash_missing) {
    const auto& msg = engine::messages();
    ui.prompt = build_prompt_frame(std::string(icon_texture), std::string(backlight_texture),
                                   msg.lookup("KEY_NEED_MORE_CASH"));
    ui.prompt.content_row->add_widget(prompt_label("text_1", "large", msg.lookup("KEY_BUY_MISSING_TEXT_1", mode_word)));
    auto cash = std::make_shared<engine::picture>();
    cash->set_id("cash_icon");
    cash->set_texture(std::string(cash_icon_texture));
    cash->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    ui.prompt.content_row->add_widget(cash);
    // Rounded down to match the debug line in `show`: 1250.75 appears as 1250 in both.
    const auto whole = static_cast<std::int64_t>(std::floor(cash_missing));
    ui.amount = prompt_label("text_2", "large", msg.lookup("KEY_BUY_MISSING_TEXT_2", whole, mode_word));
    ui.prompt.content_row->add_widget(ui.amount);

    auto vault = widgets::item_widget::create_btn(msg.lookup("KEY_OPEN_VAULT_BUTTON"), button_colors.green);
    vault->set_id("vault");
    // The click handlers hold the view weakly, since the view keeps their subscriptions and a
    // strong pointer would make a cycle. `shared_from_this` needs a view already owned by a
    // shared_ptr, so this can't run from a constructor.
    std::weak_ptr<not_enough_cash> weak = std::static_pointer_cast<not_enough_cash>(shared_from_this());
    keep(vault->clicked.connect_scoped(
        util::bind_weak(weak, [](not_enough_cash& self, engine::button&) { self.done(RESULT_VAULT); })));
    keep(ui.prompt.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](not_enough_cash& self, engine::button&) { self.done(RESULT_CANCEL); })));
    // Comes after the content row is filled, because `set_button` measures the frame to place it.
    ui.prompt.set_button(vault);
    return ui.prompt.frame;
}

void not_enough_cash::back() { done(RESULT_CANCEL); }

}  // namespace ui
