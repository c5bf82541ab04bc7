#pragma once
// `ui.upgrade_delivery_confirmation`: the pending-skill notice, a modal view built from a
// pending skill that announces its delivered crew member. Results: RESULT_GOTO_UPGRADES (the
// "manage your team" button) and RESULT_CANCEL (the close button over the frame's top right
// corner, and Back). A notice finalized any other way (the full reset) has no result.
//
// A large frame ("ui/window_modal_large:filtered") holds, from top to bottom: the title
// "KEY_UPGRADE_DELIVERY_NOTIFICATION"; the narrator "ui/modal_char_tutor:filtered" beside an
// untouchable chat bubble with "KEY_UPGRADE_DELIVERY_SAMPLE_TEXT" and the speaker
// "KEY_UPGRADE_DELIVERY_GUY"; a separator; the level's title; the kind's level picture, effect
// icons and the level's whole value in its owned form (`skill_desc` of `ui.upgrade_widget`); the
// separator again; and the green button "UPGRADE_DELIVERY_MANAGE_TEAM" (the catalogue text of
// "KEY_UPGRADE_DELIVERY_MANAGE_TEAM" while no catalogue has that key), at least half the
// screen wide. The notice itself sends nothing: what follows a result is its opener's.
//
// A pending skill whose skill or level the crew group lacks gives the frame without the level's
// part and a logged error.

#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/dialog.hpp"
#include "native/core/player.hpp"

namespace ui {

enum class upgrade_delivery_confirmation_result { RESULT_GOTO_UPGRADES = 0, RESULT_CANCEL = 1 };

class upgrade_delivery_confirmation : public core::dialog<upgrade_delivery_confirmation_result> {
public:
    static constexpr core::view_type kind_name = "ui.upgrade_delivery_confirmation";

    using result_code = upgrade_delivery_confirmation_result;
    using enum result_code;

    engine::widget_ptr build_ui(velmora2::PendingSkillPtr pending_skill);
    void back() override;

    struct ui_record {
        std::shared_ptr<engine::widget> root;
        std::shared_ptr<engine::frame> frame;
        std::shared_ptr<engine::image_button> close_button;
        std::shared_ptr<engine::text_label> title;
        std::shared_ptr<engine::picture> narrator;
        std::shared_ptr<engine::frame> bubble;
        std::shared_ptr<engine::text_label> speech, speaker;
        std::shared_ptr<engine::text_label> level_title;  // null for an unknown level
        std::shared_ptr<engine::picture> level_picture;
        std::shared_ptr<engine::widget> effects;
        std::shared_ptr<engine::text_label> value;
        std::shared_ptr<engine::container_button> manage_button;
    } ui;

    velmora2::PendingSkillPtr pending_skill;
};

}  // namespace ui
