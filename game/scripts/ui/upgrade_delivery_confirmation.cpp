/*
 * Builds a modal notice for one pending skill and reports how the player left it. The pending
 * skill's ids lead to the crew group's skill and then its level, and the kind table shared with
 * the crew screen's rows turns that level into a picture, icons and a value text. `build_ui`
 * stacks these in one column, top to bottom, and leaves the level's part out when any step of the
 * lookup fails. Each way out that the view offers ends in `done` with a result code. The widgets
 * stay reachable through `ui`.
 */
#include "game/scripts/ui/upgrade_delivery_confirmation.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/ui/upgrade_widget.hpp"
#include "game/scripts/ui/widgets/item_widget.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

constexpr std::string_view frame_texture = "ui/window_modal_large:filtered";
constexpr std::string_view close_texture = "ui/btn_close:filtered";
constexpr std::string_view close_sound = "ui/SFX_Menu_Close.wav";
constexpr std::string_view narrator_texture = "ui/modal_char_tutor:filtered";
constexpr std::string_view bubble_texture = "ui/messaging/frame_chat_message_other:filtered";
constexpr std::string_view bubble_tip_texture = "ui/messaging/frame_chat_message_other_tip:filtered";
constexpr std::string_view separator_texture = "ui/gold_line_large:filtered";
constexpr std::string_view crew_group = "SMUGGLERSHIP";
// The button's key has no entry in the catalogues; the catalogue's own entry for this button,
// under the prefixed key, gives its text until one does.
constexpr std::string_view manage_key = "UPGRADE_DELIVERY_MANAGE_TEAM";
constexpr std::string_view manage_catalogue_key = "KEY_UPGRADE_DELIVERY_MANAGE_TEAM";
constexpr double min_button_width = 0.5;  // of the screen
constexpr engine::vec2 frame_origin{0.1, 0.15};
constexpr engine::vec2 frame_size{0.8, 0.7};

// The style is looked up by name and built anew for each label. Alignment is left at the label's
// default unless `centred` is set.
std::shared_ptr<engine::text_label> label(std::string id, std::string text, std::string_view style, bool centred = false) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text(std::move(text));
    l->set_text_style(text_styles().get(style).build());
    if (centred) l->set_text_alignment(engine::align::hcenter);
    return l;
}

std::shared_ptr<engine::picture> picture(std::string id, std::string texture) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::move(texture));
    p->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    return p;
}

// Overrides the fixed width that `picture` sets, so that the line can grow with the column while
// its height stays fixed.
std::shared_ptr<engine::picture> separator() {
    auto p = picture("separator", std::string(separator_texture));
    p->set_size_policy(engine::size_policy::expanding, engine::size_policy::fixed);
    return p;
}

}  // namespace

engine::widget_ptr upgrade_delivery_confirmation::build_ui(velmora2::PendingSkillPtr pending) {
    pending_skill = pending;
    const auto& msg = engine::messages();
    const double hs = config().hspacing, vs = config().vspacing;

    ui.root = std::make_shared<engine::widget>();
    ui.root->set_id("upgrade_delivery_confirmation");
    ui.root->set_size(1, 1);

    ui.frame = std::make_shared<engine::frame>();
    ui.frame->set_id("frame");
    ui.frame->set_texture(std::string(frame_texture));
    ui.frame->set_origin(frame_origin);
    ui.frame->set_size(frame_size);
    // The first two margins are the horizontal pair and take `hs`, the last two are the vertical
    // pair and take `vs`.
    ui.frame->set_margins({2 * hs, 2 * hs, 2 * vs, 2 * vs});
    auto column = std::make_shared<engine::vertical_layout>();
    column->set_spacing(vs);
    ui.frame->set_layout(column);
    ui.root->add_child(ui.frame);

    ui.title = label("title", msg.lookup("KEY_UPGRADE_DELIVERY_NOTIFICATION"), "large_hl", true);
    column->add_widget(ui.title);

    auto chat = std::make_shared<engine::widget>();
    chat->set_id("chat");
    auto chat_layout = std::make_shared<engine::horizontal_layout>();
    chat->set_layout(chat_layout);
    ui.narrator = picture("narrator", std::string(narrator_texture));
    chat_layout->add_widget(ui.narrator);
    chat_layout->add_widget(picture("bubble_tip", std::string(bubble_tip_texture)));
    ui.bubble = std::make_shared<engine::frame>();
    ui.bubble->set_id("bubble");
    ui.bubble->set_texture(std::string(bubble_texture));
    ui.bubble->disable();  // the bubble is no message of the inbox: it takes no touches
    auto bubble_layout = std::make_shared<engine::vertical_layout>();
    ui.bubble->set_layout(bubble_layout);
    ui.speech = label("speech", msg.lookup("KEY_UPGRADE_DELIVERY_SAMPLE_TEXT"), "xsmall_hl");
    ui.speech->set_word_wrap(true);
    bubble_layout->add_widget(ui.speech);
    ui.speaker = label("speaker", msg.lookup("KEY_UPGRADE_DELIVERY_GUY"), "small");
    bubble_layout->add_widget(ui.speaker);
    chat_layout->add_widget(ui.bubble);
    column->add_widget(chat);
    column->add_widget(separator());

    // Each step may give nothing: no pending skill, no group or no such skill leaves `skill` null,
    // and the level is asked only of a skill that was found.
    velmora2::SkillPtr skill;
    if (pending)
        if (auto group = velmora2::SkillsDatabase().getGroup(crew_group)) skill = group->getSkillById(pending->getSkillId());
    velmora2::SkillLevelPtr level;
    if (skill) level = skill->getLevel(pending->getSkillLevelId());
    // Must come before the table is read: until the first load it is empty, and no kind would be
    // found. Later calls return at once.
    load_upgrade_widget();
    const auto& kinds = upgrade_widget::skill_desc();
    // `find` turns a kind without a description into `end()`, which leads to the logged error
    // instead of an exception. A level that is not null implies a pending skill that is not null,
    // so the branch below reads `pending` without another test.
    auto kind = skill ? kinds.find(skill->getType()) : kinds.end();
    if (level && kind != kinds.end()) {
        const int level_id = pending->getSkillLevelId();
        ui.level_title = label("level_title", velmora2::StringsDatabase().get(level->getTitleKey()), "normal_hl", true);
        column->add_widget(ui.level_title);
        ui.level_picture = picture("level_picture", kind->second.get_image_id(level_id));
        column->add_widget(ui.level_picture);
        ui.effects = std::make_shared<engine::widget>();
        ui.effects->set_id("effects");
        auto effects_layout = std::make_shared<engine::horizontal_layout>();
        ui.effects->set_layout(effects_layout);
        kind->second.add_effect_icons(*effects_layout, level_id);
        // `true` asks for the owned form, so a couriers level worth 12 reads "12" and not "+12".
        // This is the level's whole value, while a crew screen row shows the difference from the
        // level below.
        ui.value = label("value", kind->second.display_value(level->getValue(), true), "small_hl");
        effects_layout->add_widget(ui.value);
        column->add_widget(ui.effects);
    } else {
        // The notice goes on without the level: `level_title`, `level_picture`, `effects` and
        // `value` stay null, so code that reads them must test them first.
        engine::logs().error("upgrade delivery notice: the crew has no such pending level");
    }
    column->add_widget(separator());

    // The view owns its buttons through `ui`, so a strong pointer in a click handler would close a
    // cycle and keep the view alive. `shared_from_this` also needs the view to be held by a shared
    // pointer already, so this cannot run from a constructor.
    std::weak_ptr<upgrade_delivery_confirmation> weak =
        std::static_pointer_cast<upgrade_delivery_confirmation>(shared_from_this());
    ui.manage_button = widgets::item_widget::create_btn(msg.lookup(msg.contains(manage_key) ? manage_key : manage_catalogue_key),
                                                        widgets::item_widget::btn_colors.buy);
    ui.manage_button->set_id("manage_team");
    ui.manage_button->set_hsize_policy(engine::size_policy::fixed);
    // Measured after the text is set: a text that needs 0.3 gets 0.5, one that needs 0.62 keeps
    // 0.62.
    ui.manage_button->set_width(std::max(ui.manage_button->preferred_size().x, min_button_width));
    keep(ui.manage_button->clicked.connect_scoped(
        util::bind_weak(weak, [](upgrade_delivery_confirmation& self, engine::button&) {
            self.done(RESULT_GOTO_UPGRADES);
        })));
    column->add_widget(ui.manage_button);

    // The close button stands over the frame's top right corner: three quarters of its width
    // in from the right edge, a quarter of its height above the top.
    ui.close_button = std::make_shared<engine::image_button>();
    ui.close_button->set_id("close");
    ui.close_button->set_texture(std::string(close_texture));
    ui.close_button->set_click_sound(std::string(close_sound));
    auto size = ui.close_button->preferred_size();
    // With a button 0.08 wide and 0.12 high, x is 0.9 - 0.06 = 0.84 and y is 0.15 - 0.03 = 0.12,
    // so the button reaches 0.02 past the frame's right edge.
    ui.close_button->set_origin(frame_origin.x + frame_size.x - 0.75 * size.x, frame_origin.y - 0.25 * size.y);
    ui.close_button->set_size(size);
    keep(ui.close_button->clicked.connect_scoped(
        util::bind_weak(weak, [](upgrade_delivery_confirmation& self, engine::button&) { self.done(RESULT_CANCEL); })));
    // A child of the root and not of the column: its origin is in the same units as the frame's,
    // and the column does not arrange it.
    ui.root->add_child(ui.close_button);
    return ui.root;
}

void upgrade_delivery_confirmation::back() { done(RESULT_CANCEL); }

}  // namespace ui
