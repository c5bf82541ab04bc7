/*
 * Builds and shows a dialog that tells the player how much fame was lost and over what time.
 * `show` passes both numbers through the view builder to `build_ui`, which fills an advisor dialog
 * with texts, then adds a loss row and an OK button to its column. A tap on the button ends the
 * dialog through `done`.
 */
#include "game/scripts/ui/fame_drop_view.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

namespace {
// The spacers on either side of the button, as shares of the width.
constexpr double button_indent = 0.25;
}  // namespace

// The view is fully built with its two numbers before `show_dialog` receives it along with the
// handler.
std::shared_ptr<fame_drop_view> fame_drop_view::show(std::int64_t fame, std::int64_t time_passed,
                                                     core::result_handler<fame_drop_view> handler) {
    return core::show_dialog(core::view::builder<fame_drop_view>().build(fame, time_passed), std::move(handler));
}

engine::widget_ptr fame_drop_view::build_ui(std::int64_t fame_lost, std::int64_t seconds) {
    // Stored first because the loss row below reads the fields, not the parameters.
    fame = fame_lost;
    time_passed = seconds;
    const auto& cfg = config();
    const auto& msg = engine::messages();

    advisor_dialog_look look;
    look.icon = std::string(icon_texture);
    look.backlight = std::string(backlight_texture);
    look.title = msg.lookup("KEY_FAME_DROP_MODAL_TITLE");
    look.speaker = msg.lookup("KEY_ADVISOR_FULL");
    look.text = msg.lookup("KEY_FAME_DROP_MODAL_TEXT");
    look.text_rows = 3;
    ui.dialog = build_advisor_dialog(look);
    auto& column = *ui.dialog.column;

    ui.loss_box = parts::light_box("loss_box");
    auto loss_row = std::make_shared<engine::horizontal_layout>();
    loss_row->set_spacing(cfg.hspacing);
    // Gives the row's three texts the same left alignment and vertical centring, whatever their
    // style.
    auto left_label = [](std::string id, std::string style, std::string text) {
        auto l = parts::label(std::move(id), std::move(style), std::move(text));
        l->set_text_alignment(engine::align::left | engine::align::vcenter);
        return l;
    };
    loss_row->add_widget(left_label("time_hint", "large_hl", msg.lookup("KEY_FAME_DROP_MODAL_TIME")));
    loss_row->add_widget(parts::icon("timer", std::string(parts::timer_icon)));
    ui.time = left_label("time", "large_hl", format::duration_string(static_cast<double>(time_passed), true));
    // This label takes the spare width of the row, which pushes the fame icon and the loss to the
    // right end.
    ui.time->set_hsize_policy(engine::size_policy::maximum);
    loss_row->add_widget(ui.time);
    loss_row->add_widget(parts::icon("fame_icon", std::string(fame_icon)));
    // The minus sign is added here, so the fame lost is expected as a positive amount: 120 shows
    // as "-120".
    ui.loss = left_label("loss", "large", "-" + std::to_string(fame));
    loss_row->add_widget(ui.loss);
    ui.loss_box->set_layout(loss_row);
    column.add_widget(ui.loss_box);

    column.add_widget(parts::separator("button_separator"));
    auto button_row = std::make_shared<engine::horizontal_layout>();
    // A quarter of the width on either side leaves the button about half of it, less any spacing.
    button_row->add_widget(parts::hspacer(button_indent));
    ui.ok = std::make_shared<engine::text_button>();
    ui.ok->set_id("ok");
    ui.ok->set_texture(std::string(button_texture));
    ui.ok->set_text_style(text_styles().get("button_regular").build());
    ui.ok->set_text(msg.lookup("KEY_FAME_DROP_BTN_OK_TEXT"));
    button_row->add_widget(ui.ok);
    button_row->add_widget(parts::hspacer(button_indent));
    column.add_layout(button_row);
    // Comes after the last row has gone into the column; add new rows above this call.
    ui.dialog.place();

    // Weak, because the view holds the button and the button's signal holds the callback.
    std::weak_ptr<fame_drop_view> weak = std::static_pointer_cast<fame_drop_view>(shared_from_this());
    keep(ui.ok->clicked.connect_scoped(
        util::bind_weak(weak, [](fame_drop_view& self, engine::button&) { self.done(RESULT_OK); })));
    return ui.dialog.root;
}

}  // namespace ui
