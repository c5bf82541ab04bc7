#pragma once
// `ui.tutorial_check`: a developer's walk through the tutorial machine and its overlays over the
// real main screen, so that the machine can be seen at work before the scripted tutorials are
// there. No control of the game starts it; the console's `tutorial check` does. Its texts are
// fixed English texts. It runs as the tutorial "TUTORIAL_CHECK", started as every tutorial is:
// through the main screen's TUTORIAL game event (which waits for the main screen on top with no
// modal view, and sets up and takes back the location lock, the pin's rings and silent retry),
// and it reports its steps like any other, so the server records it as finished.
//
//   1 "speech"       a brief view of the advisor; dismissed (a tap once 2/3 s are over): next
//   2 "tap_market"   map mode at once, touches limited to the footer's market button, a tap
//                    view at its centre (angle pi) on the root window; on the button's click
//                    the filter becomes the empty rectangle, the finger goes, and the stage
//                    moves on 0.5 s later (the button's own click opens the market); clean-up:
//                    the finger taken off should it still be there, the timer dropped
//   3 "police"       a police brief view of the detective; dismissed at any time: next
//
// Each speech is shown with its own delegate, whose `finished` closes the modal view before it
// moves the machine on. A reset in the middle leaves nothing behind (the machine removes the
// filter; the clean-ups take off what the stage added).

#include <string_view>

#include "game/scripts/velmora2/tutorial.hpp"

namespace ui::tutorial_check {

inline constexpr std::string_view name = "TUTORIAL_CHECK";
// The delay between the market button's click and the next stage.
inline constexpr double tap_delay = 0.5;

// The three stages (a new list, with stages of its own, at each call).
velmora2::stage_list stages();
// Queues the check through the main screen's tutorial start; false (logged) when there is no
// main screen or a tutorial runs.
bool start();

}  // namespace ui::tutorial_check
