#pragma once
// The tutorial machine's pointing overlays in their first form: what the shell's navigator
// answers for `create_tap_view` and `create_swipe_view` until the tutorials bring their own
// (the focus rings and the phase animations come with them).
//
// - `tap_view`: a full-screen transparent widget (origin (0, 0), size (1, 1)) holding the finger
//   ("ui/tutorial/tutorial_finger_ill:filtered" at its sprite size) with its fingertip, (0.288,
//   0.064) of its size, on `point`.
// - `swipe_view`: the same root holding the arrow ("ui/tutorial/tutorial_arrow:filtered") and
//   then the finger, both at the start point of the swipe.
// Both keep the angle they were built with; the pictures are not turned yet. Neither takes
// touches: the caller's touch filter decides what the player can touch. Built, never shown: the
// caller adds the view and takes it away.

#include <memory>

#include "engine/widgets/picture.hpp"
#include "game/scripts/ui/core/view.hpp"

namespace ui {

namespace tutorial_overlay_assets {
inline constexpr std::string_view finger = "ui/tutorial/tutorial_finger_ill:filtered";
inline constexpr std::string_view arrow = "ui/tutorial/tutorial_arrow:filtered";
// The fingertip within the finger picture, in fractions of its size.
inline constexpr engine::vec2 fingertip{0.288, 0.064};
}  // namespace tutorial_overlay_assets

class tap_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.tap_view";

    static std::shared_ptr<tap_view> create(engine::vec2 point, double angle);
    engine::widget_ptr build_ui(engine::vec2 point, double angle);

    engine::vec2 point;
    double angle = 0;
    std::shared_ptr<engine::picture> finger;
};

class swipe_view : public core::view {
public:
    static constexpr core::view_type kind_name = "ui.tutorial_overlays.swipe_view";

    static std::shared_ptr<swipe_view> create(engine::vec2 from, engine::vec2 to, double angle);
    engine::widget_ptr build_ui(engine::vec2 from, engine::vec2 to, double angle);

    engine::vec2 from, to;
    double angle = 0;
    std::shared_ptr<engine::picture> arrow;
    std::shared_ptr<engine::picture> finger;
};

}  // namespace ui
