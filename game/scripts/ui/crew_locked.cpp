/*
 * Decides whether the crew is closed to a player and shows the notice that says so. The lock test
 * compares the player's level with a balance value read on each call, so no threshold is cached
 * here. The opener builds the dialog through the view builder, `build_ui` fills the shared crew
 * notice frame with labels, and both ways out go through `done`.
 */
#include "game/scripts/ui/crew_locked.hpp"

#include "engine/l10n/messages.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {
constexpr std::string_view advisor_texture = "ui/characters/ch_advisor_modal:filtered";
constexpr std::string_view close_sound = "ui/UI_Back.wav";
}  // namespace

int crew_unlock_level() {
    return static_cast<int>(velmora2::BalanceValuesDatabase().get(crew_unlock_key, crew_unlock_default));
}

bool crew_locked_for(int player_level) {
    // The lock opens at the unlock level itself: with the default 4, level 3 is locked and level 4
    // is not.
    return player_level < crew_unlock_level() && !velmora2::tutorial().runs(crew_tutorial_name);
}

engine::widget_ptr crew_locked::build_ui() {
    const auto& msg = engine::messages();
    // The sound must not be empty: the frame makes `close_button` only for a non-empty sound, and
    // the connection below dereferences it.
    ui.notice = build_crew_notice_frame(std::string(advisor_texture), msg.lookup("KEY_CREW_LOCKED_TITLE"),
                                        std::string(close_sound));
    auto& l = *ui.notice.light_layout;
    l.add_widget(crew_notice_label("speaker", msg.lookup("KEY_ADVISOR_FULL"), "modal_character_name"));
    l.add_widget(crew_notice_label("text", msg.lookup("KEY_CREW_LOCKED_TEXT"), "small_hl", true));
    auto footer = crew_notice_label("footer", msg.lookup("KEY_CREW_LOCKED_FOOTER"), "modal_character_name");
    footer->set_text_alignment(engine::align::hcenter);
    l.add_widget(footer);
    // The frame comes with a button row, which has nothing to hold in this notice.
    ui.notice.button_row->hide();
    std::weak_ptr<crew_locked> weak = std::static_pointer_cast<crew_locked>(shared_from_this());
    keep(ui.notice.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](crew_locked& self, engine::button&) { self.done(RESULT_CANCEL); })));
    return ui.notice.root;
}

void crew_locked::back() { done(RESULT_CANCEL); }

std::shared_ptr<crew_locked> show_crew_locked() {
    return core::show_dialog(core::view::builder<crew_locked>().build());
}

}  // namespace ui
