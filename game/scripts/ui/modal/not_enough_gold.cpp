/*
 * Asks the player about buying gold and decides what happens to the caller's restore callback.
 * `build_ui` creates the widgets and maps each button to a result code; `done` ends the dialog
 * with that code. The handler in `show` then either hands the callback on to the store, runs it,
 * or drops it.
 */
#include "game/scripts/ui/modal/not_enough_gold.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/ui/button_colors.hpp"
#include "engine/core/log.hpp"
#include "game/scripts/ui/navigator.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/ui/window_frame.hpp"

namespace ui {

namespace {
constexpr std::string_view icon_texture = "ui/store/ico_gold:filtered";
constexpr std::string_view backlight_texture = "ui/store/backlight_gold:filtered";
constexpr std::string_view notice_sound = "ui/SFX_Notice.wav";

}  // namespace

std::shared_ptr<not_enough_gold> not_enough_gold::show(double gold_missing, std::function<void()> restore_callback) {
    auto v = core::view::builder<not_enough_gold>().build(gold_missing);
    // The handler owns the callback, so the caller's own copy may go away while the prompt is
    // open.
    core::show_dialog(v, [restore_callback = std::move(restore_callback)](std::optional<result_code> result) {
        if (!result) return;  // ended without a choice: no store, no restore
        if (*result == RESULT_STORE) {
            if (auto nav = velmora2::window_frame().navigator) nav->push_store(restore_callback);
            else engine::logs().error("not_enough_gold: no navigator to open the store with");
            // Leaves before the call below: the store has been given the callback, and running it
            // here as well would run it twice.
            return;
        }
        // The callback defaults to nullptr, and calling an empty std::function throws.
        if (restore_callback) restore_callback();
    });
    engine::sounds().play(notice_sound);
    return v;
}

engine::widget_ptr not_enough_gold::build_ui(double missing) {
    // The parameter is called `missing` so that it doesn't hide the field it is stored in.
    gold_missing = missing;
    const auto& msg = engine::messages();
    ui.prompt = build_prompt_frame(std::string(icon_texture), std::string(backlight_texture),
                                   msg.lookup("KEY_MORE_GOLD_TITLE"));
    ui.body = prompt_label("body", "large", msg.lookup("KEY_MORE_GOLD_BODY_1"));
    ui.prompt.content_row->add_widget(ui.body);

    auto bank = widgets::item_widget::create_btn(msg.lookup("KEY_MORE_GOLD_BUTTON"), button_colors.green);
    bank->set_id("bank");
    std::weak_ptr<not_enough_gold> weak = std::static_pointer_cast<not_enough_gold>(shared_from_this());
    // Makes one click handler per result code. The inner lambda copies `weak` and `code` because
    // `on` is a local that is gone by the time of a click; the weak pointer avoids a cycle through
    // the subscriptions the view keeps.
    auto on = [weak](result_code code) {
        return [weak, code](engine::button&) {
            if (auto self = weak.lock()) self->done(code);
        };
    };
    keep(bank->clicked.connect_scoped(on(RESULT_STORE)));
    keep(ui.prompt.close_button->clicked.connect_scoped(on(RESULT_CANCEL)));
    // Needs the body label in place first, as the frame's height is measured here.
    ui.prompt.set_button(bank);
    return ui.prompt.frame;
}

void not_enough_gold::back() { done(RESULT_CANCEL); }

}  // namespace ui
