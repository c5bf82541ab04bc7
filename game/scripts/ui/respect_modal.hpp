#pragma once
// `ui.respect_modal`: the player's respect and rank. `show()` builds it and shows it as a
// dialog that ends when it is closed. It shows the title and the name of the player's rank,
// read from the levels database (nothing when there is no player or the level is unknown).

#include <memory>

#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class respect_modal : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.respect_modal";

    static std::shared_ptr<respect_modal> show(core::result_handler<respect_modal> on_result = {});

    engine::widget_ptr build_ui();
};

}  // namespace ui
