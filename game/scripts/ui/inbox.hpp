#pragma once
// `ui.inbox`: the inbox modal. `show_news()` opens it on its news tab, shown as a modal view
// and closed when it finishes.
//
// This form shows the title and the tab it was opened on; news, chat and contacts come with
// the messaging screens.

#include <memory>
#include <string>

#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class inbox : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.inbox";

    static std::shared_ptr<inbox> show_news();

    engine::widget_ptr build_ui(std::string tab);

    std::string tab;  // "news"
};

}  // namespace ui
