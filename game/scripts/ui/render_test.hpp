#pragma once
// `ui.render_test`: a developer window that fills the screen with 500 small pictures (10 rows
// of 50 "ui/ico_experience_rew:filtered", centred) to stress the renderer, and on every frame
// reclaims what is no longer referenced. No other module loads it; to open it, `create()` and
// push the window on the window stack.
//
// Reclaiming: the game layer holds no garbage of its own (everything is owned), so what can
// wait for reclamation is the engine's: the native views removed during the frame, which the
// view controller otherwise deletes at the end of the current event. `update` has them
// deleted at once.

#include <cstdint>
#include <memory>

#include "engine/widgets/widgets.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

class render_test : public core::window {
public:
    static constexpr core::view_type kind_name = "ui.render_test";
    static constexpr int rows = 10;
    static constexpr int columns = 50;

    static std::shared_ptr<render_test> create();

    engine::widget_ptr build_ui();
    void update(double dt) override;

    // The root widget.
    engine::widget_ptr widget;
    // Frames that reclaimed memory so far.
    std::uint64_t reclaims = 0;
};

}  // namespace ui
