/*
 * Tells the player that the runners are busy, in an advisor dialog whose picture and speaker
 * follow the player's "COURIERS" crew level. `build_ui` gets that level once and passes it to
 * `runner_picture` and `speaker_line`, so both show the same runner. The buttons carry their
 * result as a tag, and one shared handler ends the dialog with it. Managing the runners is left to
 * whoever receives RESULT_MANAGE.
 */
#include "game/scripts/ui/runners_busy.hpp"

#include <utility>

#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/crew_skill.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/core/player.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {
constexpr std::string_view runner_picture_head = "ui/characters/ch_runner_modal_";
constexpr std::string_view picture_suffix = ":filtered";

}  // namespace

// Level 1 stands in both for a missing player and for a crew level of 0 or less, so the result is
// at least 1 and can go straight into the picture name.
int runners_busy::player_couriers_level() {
    auto player = velmora2::Player_GetInstance();
    if (!player) return 1;
    int level = owned_crew_level(*player, "COURIERS");
    return level > 0 ? level : 1;
}

// Level 3 gives "ui/characters/ch_runner_modal_3:filtered". The level is not checked against the
// textures that exist, so a new crew level needs a picture of its own.
std::string runners_busy::runner_picture(int level_id) {
    return std::string(runner_picture_head) + std::to_string(level_id) + std::string(picture_suffix);
}

// A missing skill or level leaves the name empty, and the line is then just the runner word
// followed by ", ".
std::string runners_busy::speaker_line(int level_id) {
    auto skill = crew_skill("COURIERS");
    auto level = skill ? skill->getLevel(level_id) : velmora2::SkillLevelPtr();
    std::string name = level ? velmora2::StringsDatabase().get(level->getTitleKey()) : std::string();
    return engine::messages().lookup("KEY_RUNNER") + ", " + name;
}

std::shared_ptr<runners_busy> runners_busy::create() { return core::view::builder<runners_busy>().build(); }

// Shows the dialog with no result handler, so its buttons only close it.
std::shared_ptr<runners_busy> runners_busy::test() {
    return core::show_dialog(create());
}

engine::widget_ptr runners_busy::build_ui() {
    const auto& msg = engine::messages();
    const int level = player_couriers_level();

    advisor_dialog_look look;
    look.character = runner_picture(level);
    look.icon = std::string(icon_texture);
    look.backlight = std::string(backlight_texture);
    look.title = msg.lookup("KEY_RUNNERS_BUSY");
    look.close_button = true;
    look.speaker = speaker_line(level);
    look.text = msg.lookup("KEY_RUNNERS_BUSY_TEXT");
    look.text_rows = 4;
    look.buttons = true;
    ui.dialog = build_advisor_dialog(look);
    // The tag is the result that a press ends the dialog with, read back by the shared handler
    // below.
    ui.dialog.close_button->set_tag(static_cast<int>(RESULT_CANCEL));

    ui.manage = std::make_shared<engine::text_button>();
    ui.manage->set_id("manage");
    ui.manage->set_texture(std::string(manage_texture));
    ui.manage->set_text_style(text_styles().get("button_regular").build());
    ui.manage->set_text(msg.lookup("KEY_RUNNERS_BUSY_MANAGE"));
    ui.manage->set_tag(static_cast<int>(RESULT_MANAGE));
    ui.manage->set_hsize_policy(engine::size_policy::minimum);
    ui.dialog.button_row->set_alignment(engine::align::hcenter);
    ui.dialog.button_row->add_widget(ui.manage);
    ui.dialog.place();

    std::weak_ptr<runners_busy> weak = std::static_pointer_cast<runners_busy>(shared_from_this());
    // Casts the tag straight to a result without checking it, so any button connected to this
    // handler must first be given the value of a `result_code` as its tag.
    auto on_tag =
        util::bind_weak(weak, [](runners_busy& self, engine::button& b) { self.done(static_cast<result_code>(b.tag())); });
    keep(ui.dialog.close_button->clicked.connect_scoped(on_tag));
    keep(ui.manage->clicked.connect_scoped(on_tag));
    return ui.dialog.root;
}

// Back gives the same result as the close button, so the opener cannot tell the two apart.
void runners_busy::back() { done(RESULT_CANCEL); }

}  // namespace ui
