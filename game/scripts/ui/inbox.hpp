#pragma once
// `ui.inbox`: the inbox modal. `show_news()` opens it on its news tab, shown as a modal view
// and closed when it finishes. `show_chat(profile id)` opens it the same way on its messages
// tab and, when the profile database knows the profile, with the private chat of that player
// (`chat_partner`; 0 when none).
//
// This form shows the title and the tab it was opened on; news, chat and contacts come with
// the messaging screens.

#include <cstdint>
#include <memory>
#include <string>

#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class inbox : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.inbox";

    static std::shared_ptr<inbox> show_news();
    static std::shared_ptr<inbox> show_chat(std::int64_t profile_id);

    engine::widget_ptr build_ui(std::string tab);

    std::string tab;  // "news" or "messages"
    std::int64_t chat_partner = 0;
};

}  // namespace ui
