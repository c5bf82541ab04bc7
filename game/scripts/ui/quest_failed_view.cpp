/*
 * Fills the shared advisor dialog from the quest's story, swaps its plain text for a rich text
 * label and places the result. `show` builds the view and opens it as a dialog with the caller's
 * handler; the close button ends it through `done(RESULT_CANCEL)`.
 */
#include "game/scripts/ui/quest_failed_view.hpp"

#include <string>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/modal_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/titled_view.hpp"
#include "game/scripts/util/bind_weak.hpp"

namespace ui {

std::shared_ptr<quest_failed_view> quest_failed_view::show(velmora2::quests::QuestPtr q,
                                                           core::result_handler<quest_failed_view> handler) {
    return core::show_dialog(core::view::builder<quest_failed_view>().build(std::move(q)), std::move(handler));
}

engine::widget_ptr quest_failed_view::build_ui(velmora2::quests::QuestPtr q) {
    record_opened(std::string(kind_name));
    quest = std::move(q);
    const auto& cfg = config();
    // Null for a missing quest as well as for a quest without a story, so the reads below test
    // this one pointer and fall back to an empty string.
    velmora2::quests::QuestStoryPtr story = quest ? quest->getStory() : nullptr;

    advisor_dialog_look look;
    look.character = cfg.quests.characters.get_resource_id("modal", story ? story->getCharacterId() : std::string());
    look.icon = std::string(parts::vault_icon);
    look.backlight = std::string(parts::vault_backlight);
    look.title = engine::messages().lookup(title_key);
    look.close_button = true;
    look.speaker = story ? story->getCharacterName() : std::string();
    ui.dialog = build_advisor_dialog(look);
    ui.dialog.text_box->set_margins({0.5 * cfg.hspacing, 0.5 * cfg.hspacing, 0.5 * cfg.vspacing, 0.5 * cfg.vspacing});
    // The failed text is the server's mark-up: a rich text in place of the plain one.
    ui.dialog.text->hide();
    ui.text = std::make_shared<engine::rich_text_label>();
    ui.text->set_id("failed_text");
    ui.text->set_text_style(text_styles().get("small_hl").build());
    ui.text->set_hsize_policy(engine::size_policy::maximum);
    // The height is fixed, so the length of the server's text does not decide the size of the
    // label.
    ui.text->set_vsize_policy(engine::size_policy::fixed);
    ui.text->set_height(text_height);
    ui.text->set_text(story ? story->getQuestFailedText() : std::string());
    ui.dialog.text_box->layout()->add_widget(ui.text);
    ui.dialog.place();

    // The view holds the dialog and so the button; a strong pointer in the button's handler would
    // close that circle and keep the view alive for good.
    std::weak_ptr<quest_failed_view> weak = std::static_pointer_cast<quest_failed_view>(shared_from_this());
    keep(ui.dialog.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](quest_failed_view& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return ui.dialog.root;
}

}  // namespace ui
