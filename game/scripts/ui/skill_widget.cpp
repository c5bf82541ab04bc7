/*
 * Builds one skill tile: a button with a title row, a new-item badge, a character picture, a
 * footer that depends on the skill's type, and a darkening overlay. `create` makes the widgets
 * once and ends the body by calling `refresh`, which sets what depends on the player's level and
 * can be called again later without rebuilding. The two share the split by `kind`: `create` makes
 * only the footer parts of that kind, and `refresh` touches only those.
 */
#include "game/scripts/ui/skill_widget.hpp"

#include "game/scripts/ui/config.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/screen_parts.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "game/scripts/velmora2/upgrades_tracker.hpp"

namespace ui {

namespace {

constexpr std::string_view tile_texture = "ui/equipment/frame_item_slot:filtered";
constexpr std::string_view tile_sound = "ui/UI_Click_05_Light.wav";
constexpr std::string_view overlay_texture = "ui/equipment/frame_nav_darken:filtered";
constexpr std::string_view badge_texture = "ui/equipment/ico_item_notification:filtered";
constexpr std::string_view courier_icon = "ui/ico_courier:filtered";
constexpr std::string_view cash_icon = "ui/ico_cash_small:filtered";

using screen_parts::fixed_picture;
using screen_parts::numbered;

}  // namespace

// Updates the body alone; title, badge and overlay stay as they are. `kind` must not change after
// `create`, because the labels of the other kinds are null.
void skill_body::refresh(const velmora2::player& p) {
    int owned = p.getSkillLevel(skill->getId());
    // May come back empty for the owned level; the amount or value text is then left blank, while
    // the picture is still chosen by the level number.
    auto level = skill->getLevel(owned);
    if (kind == "COURIERS") {
        character->set_texture(numbered("ui/crew/nav/ch_runner_nav_%d:filtered", owned));
        // The cast drops the fraction and with it the decimals `std::to_string` prints for a
        // floating-point value: 3.0 gives "3", not "3.000000".
        amount_label->set_text(level ? std::to_string(static_cast<long long>(level->getValue())) : std::string());
    } else if (kind == "ITEM") {
        character->set_texture(numbered("ui/crew/nav/ch_supplier_nav_%d:filtered", owned));
        // With level 2 the indexes 0, 1 and 2 stay visible and 3 to 7 are hidden, so three icons
        // show; level 0 already shows one. The index is cast to int to keep the comparison signed.
        for (std::size_t i = 0; i < levels.size(); ++i)  // icon i + 1 shows while i <= owned
            levels[i]->set_hidden(static_cast<int>(i) > owned);
    } else {
        // Reached by every type other than the two named above, so a new skill type gets the
        // accountant picture and a currency value unless it has its own branch here and in
        // `create`.
        character->set_texture(numbered("ui/crew/nav/ch_accountant_nav_%d:filtered", owned));
        value_label->set_text(level ? format::currency_string(level->getValue()) : std::string());
    }
}

// The tag serves twice: in the widget's id, "skill_3" for tag 3, and as the button's own tag.
// Callers should keep it distinct among the tiles they show together.
std::shared_ptr<skill_widget> skill_widget::create(const velmora2::player& p, velmora2::SkillPtr skill, int tag) {
    auto tile = std::make_shared<skill_widget>();
    tile->skill = skill;
    tile->widget = std::make_shared<engine::widget>();
    tile->widget->set_id("skill_" + std::to_string(tag));

    tile->button = std::make_shared<engine::container_button>();
    tile->button->set_id("tab");
    tile->button->set_tag(tag);
    tile->button->set_texture(std::string(tile_texture));
    tile->button->set_click_sound(std::string(tile_sound));
    auto m = tile->button->default_margins();
    tile->button->set_margins({m.left / 2, m.left / 2, m.top / 2, m.top / 2});
    auto column = std::make_shared<engine::vertical_layout>();
    tile->button->set_layout(column);
    tile->widget->add_child(tile->button);

    auto header = std::make_shared<engine::widget>();
    auto hl = std::make_shared<engine::horizontal_layout>();
    header->set_layout(hl);
    auto title = std::make_shared<engine::text_label>();
    title->set_id("title");
    title->set_text(velmora2::StringsDatabase().get(skill->getTitleKey()));
    title->set_text_style(text_styles().get("xsmall_hl").build());
    title->set_word_wrap(false);
    title->set_alignment(engine::align::top);
    hl->add_widget(title);
    // Takes up the free width between the title and the badge, which pushes the badge to the far
    // end of the row.
    auto spacer = std::make_shared<engine::widget>();
    spacer->set_hsize_policy(engine::size_policy::expanding);
    hl->add_widget(spacer);
    tile->notification_badge = std::make_shared<engine::count_badge>();
    tile->notification_badge->set_id("badge");
    tile->notification_badge->set_texture(std::string(badge_texture));
    tile->notification_badge->set_text_style(text_styles().get("badge_large").build());
    // The badge is a plain mark: its number is switched off, and the count below is only 1 or 0.
    tile->notification_badge->set_number_display(false);
    // Asked once, while the tile is built, for this skill at the player's current level. As
    // `refresh` does not ask again, a change in the tracker has to be put on the badge by other
    // means.
    bool fresh = velmora2::upgrades_tracker::has_new_items({p.getLevel(), "skills", skill->getId()});
    tile->notification_badge->set_count(fresh ? 1 : 0);
    hl->add_widget(tile->notification_badge);
    column->add_widget(header);

    // A reference into the tile, so what is filled in here is the state that later `refresh` calls
    // work on.
    auto& body = tile->state;
    body.kind = skill->getType();
    body.skill = skill;
    body.widget = std::make_shared<engine::widget>();
    body.widget->set_id("body");
    auto bl = std::make_shared<engine::vertical_layout>();
    body.widget->set_layout(bl);
    body.character = std::make_shared<engine::picture>();
    body.character->set_id("character");
    bl->add_widget(body.character);
    auto foot = std::make_shared<engine::widget>();
    auto fl = std::make_shared<engine::horizontal_layout>();
    foot->set_layout(fl);
    bl->add_widget(foot);
    auto small_label = [] {
        auto l = std::make_shared<engine::text_label>();
        l->set_text_style(text_styles().get("small_hl").build());
        return l;
    };
    // These branches must match those in `refresh`, which uses `amount_label`, `levels` or
    // `value_label` without a null check.
    if (body.kind == "COURIERS") {
        fl->add_widget(fixed_picture(std::string(courier_icon)));
        body.amount_label = small_label();
        body.amount_label->set_id("amount");
        fl->add_widget(body.amount_label);
    } else if (body.kind == "ITEM") {
        const auto& icons = config().commodity_small_icons;
        // Eight icons are made whatever the length of the configured list; a position past its end
        // gets an empty texture name instead of an out-of-range read. Ids count from 1, so index 0
        // is "commodity_1".
        for (std::size_t i = 0; i < 8; ++i) {
            auto c = fixed_picture(i < icons.size() ? icons[i] : std::string());
            c->set_id("commodity_" + std::to_string(i + 1));
            body.levels.push_back(c);
            fl->add_widget(c);
        }
    } else {
        fl->add_widget(fixed_picture(std::string(cash_icon)));
        body.value_label = small_label();
        body.value_label->set_id("value");
        fl->add_widget(body.value_label);
    }
    column->add_widget(body.widget);
    // Has to follow the branches above, since it writes to the labels and icons they create.
    body.refresh(p);

    tile->overlay = std::make_shared<engine::frame>();
    tile->overlay->set_id("overlay");
    tile->overlay->set_texture(std::string(overlay_texture));
    // Over the button and inside it, so that a tap on a darkened tile still reaches its button.
    tile->button->add_child(tile->overlay);
    return tile;
}

}  // namespace ui
