#pragma once
// `ui.fade_view`: a full-screen darkening layer over a window. Showing and hiding are
// immediate. A touch anywhere on the layer calls `dismiss`, which does nothing here: derived
// layers decide what a touch outside their content means.

#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class fade_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.fade_view";
    // Builds the layer and adds it at once as a subview of the window.
    static std::shared_ptr<fade_view> create(const std::shared_ptr<core::window>& parent);

    engine::widget_ptr build_ui();

    // Takes the layer off its window and finalizes it.
    void hide();
    virtual void dismiss() {}

    // The window the layer lies over (not kept alive by the layer).
    std::weak_ptr<core::window> parent_window;

    struct ui_record {
        std::shared_ptr<engine::picture> fade;
        std::shared_ptr<engine::image_button> button;
    } ui;
};

}  // namespace ui
