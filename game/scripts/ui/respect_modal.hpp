#pragma once
// `ui.respect_modal`: the respect (rank) modal. `show()` builds it and shows it as a dialog.
//
// This form shows the title and the player's rank; the rank ladder and the boost offer come
// with the rank screens.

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
