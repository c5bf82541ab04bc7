/*
 * Builds the notice from one pass over the level record and its id: the advisor dialog comes
 * first, then the cash bar, label and separator go into its column, and only then is the dialog
 * placed. The level and the id are kept in fields, and the id alone picks the picture and the
 * spoken line. After the build nothing is refreshed; the close button and Back both end in `done`.
 */
#include "game/scripts/ui/vault_full.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

// The record is moved into `level` first, so everything below reads the field; the parameter is
// empty by then. The object must already be owned by a shared_ptr, because `shared_from_this`
// throws otherwise.
engine::widget_ptr vault_full::build_ui(velmora2::SkillLevelPtr wallet_level, int id) {
    level = std::move(wallet_level);
    level_id = id;
    record_opened(std::string(kind_name) + " level " + std::to_string(id));
    const auto& msg = engine::messages();
    advisor_dialog_look look;
    look.character = parts::accountant_picture(id);
    look.icon = std::string(parts::vault_icon);
    look.backlight = std::string(parts::vault_backlight);
    look.title = msg.lookup("KEY_VAULT");
    look.close_button = true;
    look.speaker = parts::accountant_speaker(level);
    look.text = parts::accountant_text(id);
    ui.dialog = build_advisor_dialog(look);
    ui.dialog.text->set_rows(0);  // as many rows as the text needs

    // The fill is a constant 1.0, not a figure read from the player, and the number is the level's
    // value, or 0 without a level record.
    auto bar = parts::cash_bar(1.0, format::digit(level ? level->getValue() : 0));
    ui.cash_bar = bar.bar;
    ui.dialog.column->add_layout(bar.row);
    ui.full = parts::label("full", "normal_hl", msg.lookup("KEY_VAULT_FULL"));
    ui.full->set_text_alignment(engine::align::center);
    ui.full->set_hsize_policy(engine::size_policy::maximum);
    ui.dialog.column->add_widget(ui.full);
    ui.dialog.column->add_widget(parts::separator("button_separator"));
    ui.dialog.place();

    // The handler holds the dialog weakly: the connection is kept by the dialog itself, so a
    // shared pointer here would make it own itself and never be freed.
    std::weak_ptr<vault_full> weak = std::static_pointer_cast<vault_full>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](vault_full& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return ui.dialog.root;
}

void vault_full::back() { done(RESULT_CANCEL); }

}  // namespace ui
