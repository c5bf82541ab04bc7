#pragma once
// `ui.widgets.fb_share_button`: a Facebook share button built from a style record, beside the
// share button of `velmora2.facebook_sharing` (which always draws the share look and leaves out
// the reward when there is none). This one draws whatever the record names: the button's
// texture, holding one row (item spacing `hspacing`) of the Facebook icon, the share text on
// one line, the reward icon and the reward text on one line, both texts in the record's style.
//
// It connects nothing: the caller connects the click and places the button.

#include <memory>
#include <string>

#include "engine/widgets/button.hpp"
#include "game/scripts/ui/core/text_style_builder.hpp"

namespace ui::widgets {

struct fb_share_button {
    struct style {
        std::string button_texture;
        std::string fb_icon_texture;
        core::text_style_builder text_style;
        std::string share_text;
        std::string reward_icon_texture;
        std::string reward_text;
    };

    // The button; its row's parts are the children "fb_icon", "share_text", "reward_icon" and
    // "reward_text", in this order.
    static std::shared_ptr<engine::container_button> create(const style& s);
};

}  // namespace ui::widgets
