#pragma once
// `ui.fame_drop_view`: the fame drop notice, in outline until the quests and rank screens are
// built: a modal with the title, the fame lost, the time away and an OK button. Back and OK
// finish it; `show` closes it as a modal view when it finishes and then calls the handler.

#include <cstdint>
#include <functional>
#include <memory>

#include "game/scripts/ui/core/view.hpp"

namespace ui {

class fame_drop_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.fame_drop_view";

    static std::shared_ptr<fame_drop_view> show(std::int64_t fame, std::int64_t time_passed,
                                                std::function<void()> handler = {});

    engine::widget_ptr build_ui(std::int64_t fame, std::int64_t time_passed);
    void back() override;

    std::int64_t fame = 0;
    std::int64_t time_passed = 0;
};

}  // namespace ui
