#pragma once
// `ui.inbox`: the inbox modal. `show_news()` opens it on its news tab, `show_chat(profile id)`
// on its messages page with the private chat of that player when the profile database knows
// the profile; either is shown as a modal view and closed when it finishes.
//
// This form shows the title, the tab it was opened on and, for a chat, the partner's nickname
// as a line of its own (plain text); news, chat and contacts come with the messaging screens.

#include <cstdint>
#include <memory>
#include <string>

#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class inbox : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.inbox";

    static std::shared_ptr<inbox> show_news();
    static std::shared_ptr<inbox> show_chat(const std::string& profile_id);

    engine::widget_ptr build_ui(std::string tab, std::string chat_partner = {});

    std::string tab;           // "news", "messages"
    std::string chat_partner;  // the profile id of the open private chat, or empty
};

}  // namespace ui
