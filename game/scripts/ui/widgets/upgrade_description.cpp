/*
 * Shows one skill level as a panel and keeps it in step with the player's profile. The factory
 * copies the level's data from the skill descriptions, builds the widgets once, registers a
 * delegate and then calls the profile handler itself, so the first state appears without waiting
 * for a change. After that, profile updates choose the state and restyle the price line, while
 * frame updates advance the clock of the tier pulse. Both paths end in the same pulse step, which
 * reads the owned level and the time they share.
 */
#include "game/scripts/ui/widgets/upgrade_description.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/l10n/messages.hpp"
#include "game/scripts/ui/format.hpp"
#include "game/scripts/ui/text_styles.hpp"

namespace ui::widgets {

namespace {

constexpr std::string_view panel_texture = "ui/upgrades/details_background";
constexpr std::string_view tier_on_texture = "ui/upgrades/indicator_tier_large_on";
constexpr std::string_view tier_off_texture = "ui/upgrades/indicator_tier_large";
constexpr std::string_view arrow_texture = "ui/arrow_result";
constexpr std::string_view cash_icon = "ui/ico_cash_small";
constexpr std::string_view buy_texture = "ui/btn_lower_normal:filtered";

// The kinds whose panel shows what the level changes, with their icon.
std::string_view effect_icon(std::string_view type) {
    // The comparison is exact and case-sensitive. Any other type gets an empty view, which build
    // reads as "no effect row".
    if (type == "STORAGE") return "ui/ico_box_small";
    if (type == "NETWORK_SIZE") return "ui/ico_world_view";
    if (type == "COURIERS") return "ui/ico_courier";
    return {};
}

engine::text_style_ptr style(std::string_view name) { return text_styles().get(name).build(); }

std::shared_ptr<engine::text_label> label(std::string id, std::string text, std::string_view style_name) {
    auto l = std::make_shared<engine::text_label>();
    l->set_id(std::move(id));
    l->set_text(std::move(text));
    l->set_text_style(style(style_name));
    return l;
}

std::shared_ptr<engine::picture> picture(std::string id, std::string_view texture) {
    auto p = std::make_shared<engine::picture>();
    p->set_id(std::move(id));
    p->set_texture(std::string(texture));
    p->set_size_policy(engine::size_policy::fixed, engine::size_policy::fixed);
    return p;
}

std::shared_ptr<engine::widget> row(std::string id) {
    auto w = std::make_shared<engine::widget>();
    w->set_id(std::move(id));
    w->set_layout(std::make_shared<engine::horizontal_layout>());
    return w;
}

}  // namespace

std::shared_ptr<upgrade_description> upgrade_description::create(int skill_id, int level) {
    // The constructor is private, so make_shared cannot reach it and the panel is created with new
    // inside the class.
    std::shared_ptr<upgrade_description> panel(new upgrade_description());
    panel->skill_id = skill_id;
    panel->level = level;
    bool known = false;
    double previous = 0;  // the value of the level below, 0 for none
    if (auto skill = velmora2::find_skill_description(skill_id)) {
        panel->type = skill->type;
        panel->max_level = skill->levels.max_level;
        if (const auto* l = skill->levels.find(level)) {
            panel->description = *l;
            known = true;
        }
        // Level 3 reads level 2 here. Level 1 looks for level 0, and if there is no such entry the
        // effect row starts from 0.
        if (const auto* below = skill->levels.find(level - 1)) previous = below->value;
    }
    if (!known)
        engine::logs().error("upgrade description: no level " + std::to_string(level) + " of skill " +
                             std::to_string(skill_id));
    // Must run before the first profile_updated: that handler writes to the widgets made here and
    // takes a null price_title to mean an unknown level.
    panel->build(known, previous);

    // The registration is a member: the delegate leaves the profile when the panel goes.
    panel->delegate_.profile_updated = [p = panel.get()](velmora2::profile_state& profile) { p->profile_updated(profile); };
    panel->delegate_.profile_stats_updated = [](velmora2::profile_state&) {};
    panel->delegate_.deal_completed = [](velmora2::profile_state&) {};
    auto& profile = velmora2::profile();
    // The profile gets the address of a member, and the callback holds a plain pointer to the
    // panel, so neither keeps the panel alive. The registration is declared after the delegate and
    // is therefore destroyed first, while the delegate still exists. Keep that order of members.
    panel->registration_ = profile.add_delegate(&panel->delegate_);
    panel->profile_updated(profile);
    return panel;
}

void upgrade_description::build(bool known, double previous) {
    widget = std::make_shared<engine::frame>();
    widget->set_id("upgrade_description");
    widget->set_texture(std::string(panel_texture));
    auto column = std::make_shared<engine::vertical_layout>();
    widget->set_layout(column);
    // Leaving here keeps the child pointers null and the tier list empty. Later calls rely on
    // this: profile_updated stops at the null price_title and the pulse loop has nothing to visit.
    if (!known) return;

    title = label("title", description.title, "normal_hl");
    column->add_widget(title);

    auto marks = row("tiers");
    // Marks are added in tier order, which the pulse needs to turn an index back into a tier. The
    // texture depends on the panel's own level, not the owned one, and is not changed later: for
    // level 3 of 5, marks 1 to 3 are "on" and 4 and 5 are off.
    for (int tier = 1; tier <= max_level; ++tier) {
        auto mark = picture("tier_" + std::to_string(tier), tier <= level ? tier_on_texture : tier_off_texture);
        tiers.push_back(mark);
        marks->layout()->add_widget(mark);
    }
    if (auto icon = effect_icon(type); !icon.empty()) {
        effect_row = row("effect");
        auto* l = effect_row->layout().get();
        l->add_widget(picture("icon", icon));
        l->add_widget(label("previous", format::digit(previous), "small_hl"));
        l->add_widget(picture("arrow", arrow_texture));
        l->add_widget(picture("icon", icon));
        l->add_widget(label("value", format::digit(description.value), "small_hl"));
        marks->layout()->add_widget(effect_row);
    }
    column->add_widget(marks);

    description_label = label("description", description.description, "xsmall");
    description_label->set_word_wrap(true);
    column->add_widget(description_label);

    auto price = row("price");
    // The price line starts in its buyable wording; the profile_updated call in create then sets
    // the text and style for the real state.
    price_title = label("price_title", engine::messages().lookup("KEY_UPGRADE_PRICE"), "upgrade_state_available");
    price->layout()->add_widget(price_title);
    price_icon = picture("price_icon", cash_icon);
    price->layout()->add_widget(price_icon);
    price_value = label("price_value", format::digit(static_cast<double>(description.cost)), "upgrade_state_available");
    price->layout()->add_widget(price_value);
    column->add_widget(price);

    buy_button = std::make_shared<engine::text_button>();
    buy_button->set_id("buy_upgrade");
    buy_button->set_texture(std::string(buy_texture));
    buy_button->set_text(engine::messages().lookup("KEY_UPGRADE_BUY_UPGRADE"));
    buy_button->set_text_style(style("button_regular"));
    column->add_widget(buy_button);
}

void upgrade_description::profile_updated(velmora2::profile_state& profile) {
    owned_level = profile.get_skill_level(skill_id);
    // With skill level 2 owned, a panel for level 2 or lower is owned, level 3 is buyable once the
    // player's level meets the requirement, and level 4 is not available however high the player's
    // level is, because levels are bought one at a time.
    if (owned_level >= level)
        state = panel_state::owned;
    else if (profile.level() >= description.player_level_requirement && level == owned_level + 1)
        state = panel_state::buyable;
    else
        state = panel_state::not_available;
    // The owned level may just have changed, so the marks are recoloured now instead of at the
    // next frame.
    apply_pulse();
    if (!price_title) return;  // an unknown level shows nothing to update

    const auto& msg = engine::messages();
    const bool buyable = state == panel_state::buyable;
    switch (state) {
        case panel_state::owned:
            price_title->set_text(msg.lookup("KEY_UPGRADE_OWNED"));
            price_title->set_text_style(style("upgrade_state_owned"));
            break;
        case panel_state::buyable:
            price_title->set_text(msg.lookup("KEY_UPGRADE_PRICE"));
            price_title->set_text_style(style("upgrade_state_available"));
            // Only this state styles the value, since the other two hide it below.
            price_value->set_text_style(style("upgrade_state_available"));
            break;
        case panel_state::not_available:
            price_title->set_text(msg.lookup("KEY_UPGRADE_LEVEL_REQUIRED", {description.player_level_requirement}));
            price_title->set_text_style(style("upgrade_state_not_available"));
            break;
    }
    price_icon->set_hidden(!buyable);
    price_value->set_hidden(!buyable);
    buy_button->set_hidden(!buyable);
}

void upgrade_description::update(double dt) {
    time += dt;
    apply_pulse();
}

void upgrade_description::apply_pulse() {
    // The pulse repeats every second. At time 0 alpha is 0.5 x 2 x 0.8 + 0.2 = 1.0, at 0.25 it is
    // 0.6, at 0.5 it reaches its lowest, 0.2, and then it climbs back to 1.0, so there is no jump
    // when the second wraps.
    const double alpha = std::abs(std::fmod(time, 1.0) - 0.5) * 2 * 0.8 + 0.2;
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        const int tier = static_cast<int>(i) + 1;
        // Owned tiers are set to full alpha each time, not skipped, so a mark caught half faded
        // when its tier becomes owned turns opaque again. The others share one alpha and pulse
        // together.
        tiers[i]->set_color({1, 1, 1, tier > owned_level ? alpha : 1.0});
    }
}

// Ends the profile's updates while the panel object may live on; its widgets stay and keep the
// last state shown.
void upgrade_description::destroy() { registration_.release(); }

}  // namespace ui::widgets
