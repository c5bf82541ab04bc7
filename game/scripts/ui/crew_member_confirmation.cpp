/*
 * Builds the new crew member notice from a skill id and a level. The skills database gives the
 * skill's type, and that type selects a table of label, speeches and pictures which the level then
 * indexes. Data that is not found leaves its part of the notice empty instead of stopping the
 * build. The ids and the type are kept in the view because the share handler reads them long after
 * `build_ui` has returned.
 */
#include "game/scripts/ui/crew_member_confirmation.hpp"

#include <cstdio>
#include <utility>

#include "engine/l10n/messages.hpp"
#include "engine/sound/sound_pool.hpp"
#include "game/scripts/util/bind_weak.hpp"
#include "game/scripts/velmora2/equipment_view_state.hpp"
#include "game/scripts/social/facebook_sharing.hpp"
#include "game/scripts/ui/text_styles.hpp"
#include "native/db/databases.hpp"

namespace ui {

namespace {

constexpr std::string_view add_texture = "ui/btn_lower_normal:filtered";
constexpr std::string_view close_sound = "ui/UI_Back.wav";
constexpr std::string_view purchase_sound = "ui/SFX_Premium_Purchase.wav";

// Both ends are included, so 1 to 7 gives seven names. The pattern must hold exactly one integer
// conversion, and a result over 127 characters is cut to fit the buffer.
std::vector<std::string> numbered(const char* pattern, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf, pattern, i);
        out.emplace_back(buf);
    }
    return out;
}

}  // namespace

const std::map<std::string, crew_member_confirmation::kind_table, std::less<>>& crew_member_confirmation::kinds() {
    // The table is built once, on the first call, and callers share it by reference from then on.
    static const std::map<std::string, kind_table, std::less<>> table = [] {
        std::map<std::string, kind_table, std::less<>> t;
        t["COURIERS"] = {"KEY_CREW_COURIER", {637, 638, 639, 640, 641, 642, 712},
                         numbered("ui/characters/ch_runner_modal_%d:filtered", 1, 7)};
        // Levels 1 and 2 are drawn together in one name, but the list is still read by level minus
        // 1. With the joined name put in front of 3 to 8 there are seven entries: level 1 takes
        // "1_2", level 2 takes "3" and level 7 takes "8".
        auto suppliers = numbered("ui/characters/ch_supplier_modal_%d:filtered", 3, 8);
        suppliers.insert(suppliers.begin(), "ui/characters/ch_supplier_modal_1_2:filtered");
        t["ITEM"] = {"KEY_CREW_SUPPLIER", {643, 644, 645, 646, 647, 648}, suppliers};
        t["WALLET"] = {"KEY_CREW_ACCOUNTANT", {649, 650, 651, 652, 653, 654, 655, 656},
                       numbered("ui/characters/ch_accountant_modal_%d:filtered", 1, 9)};
        return t;
    }();
    return table;
}

engine::widget_ptr crew_member_confirmation::build_ui(int skill, int level, bool show_add_to_crew) {
    skill_id = skill;
    level_id = level;
    const auto& msg = engine::messages();
    // Each lookup depends on the one before: without the group there is no skill, and without the
    // skill no level record and an empty type. An empty type matches no table, so `kind` stays
    // null and is tested before each use.
    velmora2::SkillPtr s;
    if (auto group = velmora2::SkillsDatabase().getGroup("SMUGGLERSHIP")) s = group->getSkillById(skill);
    auto record = s ? s->getLevel(level) : nullptr;
    type = s ? s->getType() : std::string();
    const kind_table* kind = nullptr;
    if (auto it = kinds().find(type); it != kinds().end()) kind = &it->second;

    if (type == "ITEM" && record) velmora2::equipment_view_state::session::unlock_skill_level(static_cast<int>(record->getValue()));

    // Levels past the picture list show no character.
    std::string character;
    // The range is tested before the level becomes an index: an "ITEM" level 7 reads entry 6, the
    // last of seven, while level 0 or 8 leaves the texture empty.
    if (kind && level >= 1 && level <= static_cast<int>(kind->characters.size()))
        character = kind->characters[static_cast<std::size_t>(level - 1)];
    // An empty sound tells the frame to leave out the close button, so in the "Add to Crew" form
    // `close_button` is null and must not be touched.
    ui.notice = build_crew_notice_frame(character, msg.lookup("KEY_CREW_NEW_MEMBER"),
                                        show_add_to_crew ? std::string() : std::string(close_sound));
    std::string name = (kind ? msg.lookup(kind->label_key) : std::string()) + ", " +
                       (record ? velmora2::StringsDatabase().get(record->getTitleKey()) : std::string());
    ui.name = crew_notice_label("name", name, "modal_character_name");
    ui.notice.light_layout->add_widget(ui.name);
    std::string speech;
    // Speeches start at level 2, so the index is the level minus 2. For "ITEM", level 2 reads text
    // 643 and level 7 reads 648; level 8 would be index 6 of six entries and gives an empty
    // speech.
    if (kind && level >= 2 && level - 2 < static_cast<int>(kind->texts.size()))
        speech = velmora2::StringsDatabase().get(kind->texts[static_cast<std::size_t>(level - 2)]);
    ui.speech = crew_notice_label("speech", speech, "small_hl", true);
    ui.notice.light_layout->add_widget(ui.speech);

    // The click handlers hold the view weakly, since a strong pointer stored in the view's own
    // buttons would keep it alive in a cycle.
    std::weak_ptr<crew_member_confirmation> weak =
        std::static_pointer_cast<crew_member_confirmation>(shared_from_this());
    if (show_add_to_crew) {
        auto add = std::make_shared<engine::text_button>();
        add->set_id("add_to_crew");
        add->set_texture(std::string(add_texture));
        add->set_text(msg.lookup("KEY_CREW_ADD_TO_CREW"));
        add->set_text_style(text_styles().get("button_regular").build());
        add->set_tag(static_cast<int>(RESULT_GOTO_UPGRADES));
        keep(add->clicked.connect_scoped(
            util::bind_weak(weak, [](crew_member_confirmation& self, engine::button&) {
                self.done(RESULT_GOTO_UPGRADES);
            })));
        ui.add_button = add;
        ui.notice.button_layout->add_widget(add);
    } else {
        keep(ui.notice.close_button->clicked.connect_scoped(
            util::bind_weak(weak, [](crew_member_confirmation& self, engine::button&) { self.done(RESULT_CANCEL); })));
        auto share = velmora2::facebook_sharing::create_button(
            msg.lookup("KEY_FB_SHARING_SHARE"), velmora2::facebook_sharing::member_arrived_bonus(type, level),
            util::bind_weak(weak, [](crew_member_confirmation& self, engine::button&) {
                // The completion callback captures nothing from the view, so it can still run
                // after the notice is gone. That is what allows `finalize` to follow at once
                // without waiting for the share to end.
                velmora2::facebook_sharing::member_arrived(std::to_string(self.skill_id), self.type, self.level_id,
                                                           [](bool ok) {
                                                               if (ok) engine::sounds().play(purchase_sound);
                                                           });
                self.finalize();
            }));
        share.button->set_id("share");
        ui.share_button = share.button;
        ui.notice.button_layout->add_widget(share.button);
    }
    return ui.notice.root;
}

// Back gives the same result in both forms, so the "Add to Crew" form can be cancelled although it
// has no close button.
void crew_member_confirmation::back() { done(RESULT_CANCEL); }

}  // namespace ui
