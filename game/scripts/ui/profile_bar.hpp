#pragma once
// `ui.profile_bar`: the side menu that the status panel opens in the side-menu window. A new
// one is built (`create`, the player object must exist) at each opening and finalized at each
// close.
//
// This form is 0.8 of the screen wide and shows the player's nickname; the profile head and
// the menu entries come with the side menu's own screen.

#include <memory>

#include "engine/widgets/text_label.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class profile_bar : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.profile_bar";

    static std::shared_ptr<profile_bar> create();

    engine::widget_ptr build_ui();

    struct ui_record {
        engine::widget_ptr root_widget;
        std::shared_ptr<engine::text_label> nickname;
    } ui;
};

}  // namespace ui
