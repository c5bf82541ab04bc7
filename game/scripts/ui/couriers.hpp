#pragma once
// `ui.couriers`: the runners list, a modal view built with the view builder without arguments;
// Back and its close button finalize it. Its opener shows it with `show_modal_view` and closes
// it in its delegate's `finished`.
//
// This form shows the title and the runner count; the runner rows (hire, boost, collect) come
// with the couriers screens.

#include "game/scripts/ui/titled_view.hpp"

namespace ui {

class couriers : public titled_view {
public:
    static constexpr core::view_type kind_name = "ui.couriers";

    engine::widget_ptr build_ui();
};

}  // namespace ui
